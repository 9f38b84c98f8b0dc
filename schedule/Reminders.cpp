#include "schedule/Reminders.h"

#include <QFileInfo>

#include <algorithm>

namespace {

constexpr int kMinutesPerHour = 60;
constexpr int kHoursPerDay = 24;

// The number a text names when it is exactly that number's decimal text, else -1.
int exactDecimal(const QString& text, int limit)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < 0 || value >= limit || QString::number(value) != text)
        return -1;
    return value;
}

// The minute of the day a slot's time names, or -1 when its texts name none.
int slotMinute(const DayRecord& day, int slot)
{
    const int hour = exactDecimal(day.hour[slot], kHoursPerDay);
    const int minute = exactDecimal(day.minute[slot], kMinutesPerHour);
    if (hour < 0 || minute < 0)
        return -1;
    return hour * kMinutesPerHour + minute;
}

} // namespace

int minuteOfDay(QTime time)
{
    return time.hour() * kMinutesPerHour + time.minute();
}

QList<int> dueSlots(const DayRecord& day, int firstMinute, int lastMinute)
{
    struct Due {
        int minute;
        int slot;
    };
    QList<Due> due;
    for (int slot = 0; slot < kSlotCount; ++slot) {
        if (day.title[slot].isEmpty())
            continue;
        const int minute = slotMinute(day, slot);
        if (minute >= 0 && minute >= firstMinute && minute <= lastMinute)
            due.append({minute, slot});
    }
    // Slots were taken in order, so a stable sort by minute keeps slot order within a minute.
    std::stable_sort(due.begin(), due.end(), [](const Due& a, const Due& b) { return a.minute < b.minute; });
    QList<int> inOrder;
    inOrder.reserve(due.size());
    for (const Due& d : due)
        inOrder.append(d.slot);
    return inOrder;
}

QString reminderText(const QString& heading)
{
    return QStringLiteral("予定の時間になりました。\r\n") + heading;
}

DayRecord remindedEntries(const QString& programDir, DayDate today, DayDate selected, const DayRecord& selectedEntries)
{
    if (selected == today)
        return selectedEntries;
    DayRecord stored;
    if (QFileInfo::exists(dayFilePathForReading(programDir, today)))
        loadDay(programDir, today, stored);
    return stored;
}
