#pragma once
// Adding and deleting the entries of a day (DayRecord.h). The entries are the
// slots with a non-empty heading; the list shows them in slot order, so the
// n-th line of the list is the n-th entry.
//
// A day file written elsewhere may hold free slots between entries. Before an
// add or a delete changes anything, the entries are moved up over such gaps,
// keeping their order (free slots move down unchanged, so nothing is dropped):
// the n-th line and slot n then name the same entry, and an add never
// overwrites an entry. For files without gaps this moves nothing.

#include "schedule/DayRecord.h"

#include <QString>

// The four fields of an entry as the user typed them.
struct EntryInput {
    QString hour;    // the text of the hour field
    QString minute;  // the text of the minute field
    QString title;   // the heading, taken as typed (blanks only is a heading)
    QString content; // as edited: line breaks are "\n" or "\r\n"
};

enum class AddResult {
    Added,
    Full,                // kMaxEntries entries or more
    NoHeading,           // the heading is empty
    HeadingTooLong,      // the heading does not fit a stored text
    ContentTooLong,      // the content, with line breaks as "\r\n", does not fit a stored text
    NotATime,            // the hour is no whole number from 0 to 23, or the minute none from 0 to 59
    HeadingOutsideCp932, // the heading holds characters code page 932 cannot hold
    ContentOutsideCp932, // the content holds such characters
};

// Number of entries: slots with a non-empty heading.
int entryCount(const DayRecord& record);

// Adds `input` as the entry after the last one. Checked in this order: the
// number of entries, the heading, the stored sizes (code page 932 bytes, at most
// records::kMaxTextBytes each), the time (the number texts of hour and minute,
// NumberText.h, must name a time of day: an empty field is 0), then the
// characters of the heading and of the content, which the day file must hold as
// typed. When refused, `record` is unchanged. When added, the new entry sits in
// slot entryCount(record) - 1 with the number texts of its hour and minute and
// its content stored with "\r\n" line breaks.
AddResult addEntry(DayRecord& record, const EntryInput& input);

// Adds an entry after the last one with its four texts stored exactly as given:
// no number rule, no line-break or size handling (the caller has made them fit
// a stored text, and `title` is not empty). Entries are moved up over free slots
// first, as addEntry does. Returns false, changing nothing, at kMaxEntries
// entries or more.
bool appendStoredEntry(DayRecord& record, const QString& hour, const QString& minute, const QString& title,
                       const QString& content);

// The message that tells the user why the add of `input` was refused with
// `result`; empty for Added. A refusal for characters names them.
QString addRefusalMessage(AddResult result, const EntryInput& input);

// Deletes the entry of list line `line`: the slots after it move up by one and
// the last slot becomes a cleared slot. Returns false, changing nothing, when
// there is no such entry (no line selected is -1).
bool deleteEntry(DayRecord& record, int line);

// Makes every slot a cleared slot.
void deleteAllEntries(DayRecord& record);

// A cleared slot: hour "0", minute "0", empty heading and content.
void clearSlot(DayRecord& record, int slot);
