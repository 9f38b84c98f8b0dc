#include "schedule/ReminderMinutes.h"

#include "schedule/Reminders.h"

namespace {

constexpr int kMillisecondsPerMinute = 60 * 1000;
constexpr int kMillisecondsPerSecond = 1000;
constexpr int kLandingMarginMilliseconds = 100;

} // namespace

void ReminderMinutes::start(const QDateTime& now)
{
    if (!m_lastChecked.isEmpty())
        return;
    m_lastChecked.insert(now.date(), minuteOfDay(now.time()) - 1);
}

std::optional<MinuteSpan> ReminderMinutes::take(const QDateTime& now)
{
    const QDate date = now.date();
    const int minute = minuteOfDay(now.time());

    int first = minute;
    if (const auto checked = m_lastChecked.constFind(date); checked != m_lastChecked.cend())
        first = checked.value() + 1;
    else if (!m_lastChecked.isEmpty() && date > m_lastChecked.lastKey())
        first = 0;

    if (first > minute)
        return std::nullopt;
    m_lastChecked.insert(date, minute);
    return MinuteSpan{date, first, minute};
}

int millisecondsToNextMinute(QTime time)
{
    const int intoMinute = time.second() * kMillisecondsPerSecond + time.msec();
    return kMillisecondsPerMinute - intoMinute + kLandingMarginMilliseconds;
}
