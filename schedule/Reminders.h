#pragma once
// Which entries are due in a span of minutes, and what the reminder says.
//
// Minutes are counted from midnight of the day: 0 is 0:00, 1439 is 23:59.

#include "schedule/DayFile.h"
#include "schedule/DayRecord.h"
#include "schedule/ReminderMinutes.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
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

// One reminder told late, in the list of those whose minutes passed unchecked.
struct LateReminder {
    QDate date;
    int minute = 0; // of the day
    QString heading;
    bool operator==(const LateReminder&) const = default;
};

// The message listing reminders told late: a first line saying why, then one
// line per reminder, in the order given, as "8月1日 23時30分 夜の予定".
QString lateRemindersText(const QList<LateReminder>& late);

// The entries reminders follow on `date`: those of the selected day as they
// stand in memory when `date` is the selected day, else that day's file as
// stored. A day without a file has nothing due, and no file is created for it;
// a file that cannot be read counts as holding nothing. Reading leaves no trace
// in `files`: a file that failed here is not refused a later write, and one that
// failed elsewhere is not cleared by a read here.
DayRecord remindedEntries(const records::FileStore& files, const QString& programDir, DayDate date, DayDate selected,
                          const DayRecord& selectedEntries);

// The reminders due in `minutes`, each day's entries read as remindedEntries
// reads them: those of late minutes, in time order, and the headings of the
// on-time ones, in time order and then slot order.
struct DueReminders {
    QList<LateReminder> late;
    QStringList onTime;
};
DueReminders dueReminders(const MinutesToCheck& minutes, const records::FileStore& files, const QString& programDir,
                          DayDate selected, const DayRecord& selectedEntries);

// The messages to show for `due`, in order: the list of late ones, when there
// are any, then one message per on-time reminder.
QStringList reminderMessages(const DueReminders& due);
