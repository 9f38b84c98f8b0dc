#include "schedule/ReminderMinutes.h"

#include "schedule/Reminders.h"

#include <algorithm>
#include <optional>

namespace {

constexpr int kMillisecondsPerMinute = 60 * 1000;
constexpr int kMillisecondsPerSecond = 1000;
constexpr int kLandingMarginMilliseconds = 100;

qint64 absoluteMinute(const QDateTime& at)
{
    return at.date().toJulianDay() * kMinutesPerDay + minuteOfDay(at.time());
}

// The minutes first to last (absolute, both included) as one span per date, in order.
QList<MinuteSpan> spansOf(qint64 first, qint64 last)
{
    QList<MinuteSpan> spans;
    while (first <= last) {
        const qint64 day = first / kMinutesPerDay;
        const qint64 dayEnd = std::min(last, day * kMinutesPerDay + kMinutesPerDay - 1);
        spans.append({QDate::fromJulianDay(day), static_cast<int>(first - day * kMinutesPerDay),
                      static_cast<int>(dayEnd - day * kMinutesPerDay)});
        first = dayEnd + 1;
    }
    return spans;
}

} // namespace

void ReminderMinutes::start(const QDateTime& now)
{
    if (m_checked.isEmpty())
        m_startMinute = absoluteMinute(now);
}

MinutesToCheck ReminderMinutes::take(const QDateTime& now)
{
    const qint64 minute = absoluteMinute(now);

    if (m_checked.isEmpty()) {
        const qint64 first = m_startMinute && *m_startMinute <= minute ? *m_startMinute : minute;
        m_checked.insert(first, minute);
        return {{}, spansOf(first, minute)};
    }

    // The range starting at or before `minute`, if any: it holds `minute`, or
    // its end is the last minute checked before it.
    auto after = m_checked.upperBound(minute);
    std::optional<qint64> lastBefore;
    if (after != m_checked.begin()) {
        const qint64 end = std::prev(after).value();
        if (end >= minute)
            return {};
        lastBefore = end;
    }
    const qint64 first = lastBefore ? std::max(*lastBefore + 1, minute - kLateCheckLimitMinutes) : minute;

    // Record first..minute, joining the ranges it touches.
    qint64 rangeFirst = first;
    qint64 rangeLast = minute;
    if (after != m_checked.end() && after.key() == minute + 1) {
        rangeLast = after.value();
        m_checked.erase(after);
    }
    if (lastBefore && *lastBefore + 1 == first) {
        rangeFirst = std::prev(m_checked.upperBound(minute)).key();
        m_checked.remove(rangeFirst);
    }
    m_checked.insert(rangeFirst, rangeLast);

    return {spansOf(first, minute - 1), spansOf(minute, minute)};
}

int millisecondsToNextMinute(QTime time)
{
    const int intoMinute = time.second() * kMillisecondsPerSecond + time.msec();
    return kMillisecondsPerMinute - intoMinute + kLandingMarginMilliseconds;
}
