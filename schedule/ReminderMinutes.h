#pragma once
// Which wall-clock minutes the reminder check has still to look at.
//
// The check runs at each minute's start. Every wall-clock minute is checked
// once, in order: minutes the check did not run in (the machine slept, the
// clock jumped ahead) are checked late, at the next check, across midnight too,
// each on its own date. The minutes checked late reach back at most seven days
// from now; an older gap starts from the minute seven days ago and the minutes
// before it are left. A minute already checked is never checked again, however
// the clock is set back (by hand or when daylight saving time ends); the
// minutes before the earliest one checked were never checked, so a clock set
// back to them is checked from the current minute on, as at start-up.
//
// The minutes checked live for the run only.

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QMap>

#include <optional>

// Minutes firstMinute to lastMinute (both included) of `date`, counted from midnight.
struct MinuteSpan {
    QDate date;
    int firstMinute = 0;
    int lastMinute = 0;
    bool operator==(const MinuteSpan&) const = default;
};

// The minutes one check looks at, in time order, one span per date in each list.
// `late` minutes passed before this check without one; `onTime` is the current
// minute, and at the first check after start() every minute from start-up on,
// since those passed while the program was starting, not while it slept.
struct MinutesToCheck {
    QList<MinuteSpan> late;
    QList<MinuteSpan> onTime;
};

// Spans of at most this many minutes before now are checked late.
inline constexpr int kLateCheckLimitMinutes = 7 * 24 * 60;

class ReminderMinutes {
public:
    // Sets the minute of `now` as the first to check: the first check looks at
    // it and every minute after it up to its own, however late it comes. Does
    // nothing once a check has run.
    void start(const QDateTime& now);

    // The minutes to check at `now`, and they count as checked from then on;
    // both lists empty when the minute of `now` has been checked already.
    // Without start() the first call checks the minute of `now` only.
    MinutesToCheck take(const QDateTime& now);

private:
    // Minutes checked, as ranges of minutes counted from the start of the
    // calendar (Julian day times minutes a day, plus the minute of the day):
    // first minute -> last minute, both included, disjoint and never adjacent.
    // Empty until the first check.
    QMap<qint64, qint64> m_checked;
    std::optional<qint64> m_startMinute;
};

// Milliseconds from `time` until the next minute starts, plus a small margin so
// the check lands inside the new minute even when the timer fires early.
int millisecondsToNextMinute(QTime time);
