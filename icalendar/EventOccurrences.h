#pragma once
// When an event of an iCalendar file starts, in this machine's wall-clock time.
//
// A time with a TZID is read in the zone of that name: the file's own
// VTIMEZONE when it has one, else libical's zone data. A UTC time and a zoned
// one become the process's local time (the system time zone, TZ); a floating
// time stays as written; a date is an all-day start. Recurrences (RRULE, RDATE,
// EXDATE) are expanded: every occurrence of a bounded rule, up to
// kMaxOccurrences; an unbounded rule's up to a given last date.

#include <QDate>
#include <QString>

#include <libical/ical.h>

#include <optional>
#include <vector>

// More occurrences of one event than this are left out: twenty-seven years of
// a daily event.
inline constexpr int kMaxOccurrences = 10000;

struct LocalStart {
    QDate date;
    bool allDay = false;
    int hour = 0;   // 0 to 23; 0 for an all-day start
    int minute = 0; // 0 to 59
    bool operator==(const LocalStart&) const = default;
};

struct EventStarts {
    // Not empty: a date, time or rule of the event that cannot be read, in
    // words; the other fields are then empty.
    QString malformed;
    // Not empty: a TZID for which there is no zone; the event has no starts.
    QString unknownZone;
    std::vector<LocalStart> starts; // in order, each once
    bool unbounded = false;         // a rule without COUNT or UNTIL was cut after the last date
    bool capped = false;            // occurrences after kMaxOccurrences were left out
};

// The starts of `event`, a VEVENT of `calendar`: DTSTART and its recurrences,
// less EXDATE and less `replaced` (the instances that other VEVENTs of the
// same UID override with a RECURRENCE-ID). An unbounded rule's occurrences
// after `lastDate` are left out. A VEVENT without DTSTART is malformed.
EventStarts eventStarts(icalcomponent* calendar, icalcomponent* event, QDate lastDate,
                        const std::vector<LocalStart>& replaced);

// The instance that `event` replaces, from its RECURRENCE-ID; nullopt when it
// has none. `malformed` is set when the value cannot be read.
std::optional<LocalStart> replacedInstance(icalcomponent* calendar, icalcomponent* event, QString& malformed);
