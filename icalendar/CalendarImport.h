#pragma once
// Bringing the events of an iCalendar file (RFC 5545) into the day files, in
// two steps: planImport reads and checks the whole file and works out what each
// day gets, writing nothing; applyImport then writes the days. A running
// program plans and applies in one handler, through a DayStore that reads and
// writes its selected day in memory (DayStore.h).
//
// What an event becomes:
// - an entry on the date and at the wall-clock time it starts here
//   (EventOccurrences.h): hour and minute as the number rule writes them; an
//   all-day event is an untimed entry, hour and minute empty;
// - its SUMMARY the heading (on one line; "（見出しなし）" when it has none),
//   its DESCRIPTION the content with line breaks stored as "\r\n";
// - each occurrence of a recurring event an entry of its own; an unbounded rule
//   up to kRecurrenceYears years after today;
// - nothing when the day already holds the same entry (date, hour, minute,
//   heading and content): an entry the file holds n times is added only as far
//   as the day holds it fewer times, so importing a file twice adds nothing and
//   an exported day comes back whole;
// - nothing, reported with its date and heading, when the day already holds
//   kMaxEntries entries; what is there is never overwritten;
// - texts cut to a stored text's size at whole characters, and characters code
//   page 932 cannot hold as "?", each change reported.
// Events that are cancelled (STATUS:CANCELLED), whose TZID names no zone, or
// whose date has no day file (years before 1000 or after 9999) are left out,
// reported. Components other than events and zones (VTODO, VJOURNAL...) are
// counted as left out.
//
// The whole file is refused, and nothing written, when it cannot be read, is not
// UTF-8 text, is not iCalendar, is cut short (it does not end with
// END:VCALENDAR), holds a value libical cannot parse, or holds a malformed
// date, time or recurrence rule.

#include "icalendar/DayStore.h"
#include "records/FileStore.h"
#include "schedule/DayFile.h"
#include "schedule/DayRecord.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>

#include <vector>

// Unbounded recurrences are expanded up to this many years after today.
inline constexpr int kRecurrenceYears = 2;

// One event (or occurrence) that is not, or not as written, among the entries.
struct ImportNote {
    QDate date;    // invalid when the event has no date (a VTODO)
    QString title; // the heading as the file has it
    QString reason;
    QString text() const; // "2024年1月5日「会議」: reason"
};

struct ImportSummary {
    QString refusal;            // not empty: the file was refused whole, nothing changed
    int added = 0;              // entries added
    int alreadyThere = 0;       // events whose entry the day already held
    std::vector<ImportNote> leftOut; // events not added
    std::vector<ImportNote> changed; // events added with their heading or content changed
    QDate recurrenceEnd;        // valid when an unbounded rule was cut after this date
    std::vector<DayDate> writtenDays; // the days applyImport wrote, in date order

    bool refused() const { return !refusal.isEmpty(); }
    // The summary the user reads, in Japanese.
    QString text() const;
    // The command's exit status: 0 everything came in, 1 something was left out
    // or changed, 2 the file was refused.
    int exitCode() const;
};

// A day the import changes: its entries before and after.
struct PlannedDay {
    DayDate date;
    DayRecord before;
    DayRecord after;
    QStringList addedTitles; // the headings added, in order
};

struct ImportPlan {
    // What applying gives when every write succeeds; writtenDays is empty.
    ImportSummary summary;
    std::vector<PlannedDay> days; // in date order; empty when refused
};

// Reads the iCalendar text `ics` and works out what each day gets from `store`'s
// days as they are, with `today` the date the recurrence window counts from.
// Writes nothing. A day that cannot be read leaves its events out, reported.
ImportPlan planImport(const DayStore& store, const QByteArray& ics, QDate today);

// As planImport, reading the file at `icsPath` through `files`; a file that
// cannot be read is refused.
ImportPlan planImportFile(const records::FileStore& files, const DayStore& store, const QString& icsPath, QDate today);

// Writes each planned day through `store`, in date order. A day whose write
// fails keeps what it had; its events are moved to leftOut with the reason.
// A refused plan writes nothing and gives its summary.
ImportSummary applyImport(const ImportPlan& plan, const DayStore& store);
