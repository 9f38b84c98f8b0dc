#pragma once
// Which entries are due in a span of minutes, and what the reminder says.
//
// Minutes are counted from midnight of the day: 0 is 0:00, 1439 is 23:59.

#include "schedule/DayFile.h"
#include "schedule/DayRecord.h"

#include <QList>
#include <QString>
#include <QTime>

inline constexpr int kMinutesPerDay = 24 * 60;

// The minute of the day that `time` falls in (seconds dropped).
int minuteOfDay(QTime time);

// The slots of `day` due in the minutes firstMinute to lastMinute (both
// included), ordered by minute, then by slot. A slot is due in minute m when its
// heading is not empty and its hour and minute are, as texts, exactly the
// decimal numbers of m / 60 and m % 60: an hour stored as "09" never matches 9.
// An empty span (firstMinute > lastMinute) has nothing due.
QList<int> dueSlots(const DayRecord& day, int firstMinute, int lastMinute);

// The message of a due entry: the notice, a line break, the entry's heading.
QString reminderText(const QString& heading);

// The entries reminders follow on `today`: those of the selected day as they
// stand in memory when today is selected, else today's day file as stored. A
// day without a file has nothing due, and no file is created for it; a file
// that cannot be read counts as holding nothing.
DayRecord remindedEntries(const QString& programDir, DayDate today, DayDate selected, const DayRecord& selectedEntries);
