#include "schedule/Navigation.h"

namespace {

constexpr qint16 kJanuary = 1;
constexpr qint16 kDecember = 12;

} // namespace

qint16 stepYear(qint16 year, Step step)
{
    switch (step) {
    case Step::Back:
        return year > kFirstButtonYear ? static_cast<qint16>(year - 1) : year;
    case Step::Forward:
        return year < kLastYear ? static_cast<qint16>(year + 1) : year;
    }
    return year;
}

YearMonth stepMonth(YearMonth at, Step step)
{
    switch (step) {
    case Step::Back:
        if (at.month == kJanuary && (at.year == kFirstButtonYear || at.year <= kFirstYear))
            return at;
        if (at.month == kJanuary)
            return {static_cast<qint16>(at.year - 1), kDecember};
        return {at.year, static_cast<qint16>(at.month - 1)};
    case Step::Forward:
        if (at.month == kDecember && at.year >= kLastYear)
            return at;
        if (at.month == kDecember)
            return {static_cast<qint16>(at.year + 1), kJanuary};
        return {at.year, static_cast<qint16>(at.month + 1)};
    }
    return at;
}

qint16 dayOfCell(const QString& caption, qint16 selected)
{
    if (caption.isEmpty())
        return selected;
    bool ok = false;
    const int day = caption.toInt(&ok);
    return ok ? static_cast<qint16>(day) : selected;
}
