#pragma once
// Which wall-clock minutes the reminder check has still to look at.
//
// The check runs at each minute's start. Every minute of today is checked once:
// minutes the check did not run in (the machine slept, the clock jumped ahead)
// are checked late, in order, at the next check of the same day; a minute
// already checked is never checked again, however the clock is set back (by
// hand or when daylight saving time ends). When the date moves on, the new
// day's minutes up to now are checked and the rest of the old day is dropped.
// A date set back to one never checked is checked from the current minute on,
// as at start-up.

#include <QDate>
#include <QDateTime>
#include <QMap>

#include <optional>

// Minutes firstMinute to lastMinute (both included) of `date`, counted from midnight.
struct MinuteSpan {
    QDate date;
    int firstMinute = 0;
    int lastMinute = 0;
    bool operator==(const MinuteSpan&) const = default;
};

class ReminderMinutes {
public:
    // Marks the minutes before `now` on its date as not to be checked, so the
    // first check looks at the minute of `now` onwards. Does nothing once a
    // check has run.
    void start(const QDateTime& now);

    // The minutes to check at `now`, and they count as checked from then on;
    // std::nullopt when every minute up to now has been checked already.
    // Without start() the first call checks the minute of `now` only.
    std::optional<MinuteSpan> take(const QDateTime& now);

private:
    // Last checked minute of each date checked in this run: one entry a day.
    QMap<QDate, int> m_lastChecked;
};

// Milliseconds from `time` until the next minute starts, plus a small margin so
// the check lands inside the new minute even when the timer fires early.
int millisecondsToNextMinute(QTime time);
