#include "schedule/PreviousDay.h"

#include <tuple>

namespace {

// The calendar holds the years of four digits.
constexpr int kFirstHeldYear = 1000;
constexpr int kLastHeldYear = 9999;
constexpr int kYearDigits = 4;
constexpr int kMonthsPerYear = 12;
constexpr int kLongestMonth = 31;
constexpr int kMaxMonthDigits = 2;
constexpr int kMaxDayDigits = 2;

bool isLater(DayDate a, DayDate b)
{
    return std::tie(a.year, a.month, a.day) > std::tie(b.year, b.month, b.day);
}

// The number a run of digits names, or -1 when it has a leading zero or is no
// number (old-form names write numbers without leading zeros).
int plainNumber(QStringView digits)
{
    if (digits.isEmpty() || digits.front() == QLatin1Char('0'))
        return -1;
    bool ok = false;
    const int value = digits.toInt(&ok);
    return ok ? value : -1;
}

} // namespace

bool oldDayFileNameShared(DayDate date)
{
    const QString name = oldDayFileName(date);
    const QStringView digits(name);
    for (int monthDigits = 1; monthDigits <= kMaxMonthDigits; ++monthDigits) {
        const qsizetype dayDigits = digits.size() - kYearDigits - monthDigits;
        if (dayDigits < 1 || dayDigits > kMaxDayDigits)
            continue;
        const DayDate other{plainNumber(digits.mid(0, kYearDigits)), plainNumber(digits.mid(kYearDigits, monthDigits)),
                            plainNumber(digits.mid(kYearDigits + monthDigits))};
        const bool held = other.year >= kFirstHeldYear && other.year <= kLastHeldYear && other.month >= 1 &&
                          other.month <= kMonthsPerYear && other.day >= 1 && other.day <= kLongestMonth;
        if (held && other != date)
            return true;
    }
    return false;
}

QStringList previousDayFiles(QDate today, DayDate lastExit)
{
    if (!isLater({today.year(), today.month(), today.day()}, lastExit))
        return {};
    const QDate yesterday = today.addDays(-1);
    const DayDate day{yesterday.year(), yesterday.month(), yesterday.day()};
    QStringList names{dayFileName(day)};
    const QString old = oldDayFileName(day);
    if (old != names.front() && !oldDayFileNameShared(day))
        names.append(old);
    return names;
}
