#pragma once
// Writing the stored entries of a program directory as an iCalendar file
// (RFC 5545), for other calendar programs and as a readable backup.
//
// Each entry with a heading becomes a VEVENT: DTSTART a floating local
// date-time (no zone: entries are wall-clock times, as in a paper calendar)
// from the number texts of its hour and minute; SUMMARY the heading;
// DESCRIPTION the content, its line breaks as newlines; a DISPLAY alarm at the
// start; a UID that depends only on the entry (entryUid), so that the same entry
// has the same UID at every export. An entry whose hour and minute are both
// empty is an all-day event on its date, without an alarm.

#include "records/FileStore.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

struct ExportResult {
    bool ok = false;
    int days = 0;      // stored days with at least one entry written
    int events = 0;    // VEVENTs written
    // Entries written otherwise than they are stored, and day files that no
    // calendar date has, which are left out: one sentence each.
    QStringList notes;
    // What the user is told, in Japanese: what was written and the notes, or
    // why nothing was.
    QString message;

    // The command's exit status: 0 written, 1 not.
    int exitCode() const { return ok ? 0 : 1; }
};

// Writes every stored day (StoredDays.h) from `from` to `to`, each included
// when given, to `icsPath`, through `files`, atomically: the file is whole or not replaced.
// Reads only, so it may run beside the program. A day file that cannot be read
// fails the whole export, since the file would silently lack its entries; so
// does `from` after `to`. `stamp` is the DTSTAMP of every event.
//
// An entry whose hour or minute, by the number rule, is no whole hour 0 to 23
// or minute 0 to 59 (25, 0.5) is written as an all-day event, with a note.
ExportResult exportCalendar(records::FileStore& files, const QString& programDir, const QString& icsPath,
                            std::optional<QDate> from, std::optional<QDate> to,
                            const QDateTime& stamp = QDateTime::currentDateTimeUtc());

// The UID of an entry: the first 128 bits, in hex, of a SHA-256 over its date
// and four stored texts and `repeat`, how many entries before it on that date
// are the same (so that two identical entries of a day still have different
// UIDs), then "@zizidoza". 45 characters with "UID:", so the line is never folded.
QString entryUid(QDate date, const QString& hour, const QString& minute, const QString& title,
                 const QString& content, int repeat);
