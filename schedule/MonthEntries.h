#pragma once
// How many entries each day of a month holds, for the grid's marks, found
// without creating a file and without decoding the day files that need none.
//
// A day's file is the one its selection reads (schedule/DayFile.h: the new-form
// name, else the old-form one). A missing file, an empty one and one of exactly
// kEmptyDayFileSize bytes (124 texts of length 0, what saving a day with no entry
// writes) hold no entry; only the other files are read, and their entries
// counted as the list shows them (entryCount of schedule/EntryEditing.h) from
// the byte counts of their headings, without converting any text. The program
// writes every day whole, so a file of exactly that size is the empty record; a
// damaged file cut to exactly that length counts as empty too.

#include "records/FileStore.h"
#include "schedule/DayFile.h"
#include "schedule/DayRecord.h"

#include <QString>

#include <array>
#include <functional>
#include <map>

// 4 x 31 texts, each a 2-byte count and no bytes.
inline constexpr qint64 kEmptyDayFileSize = 4 * kSlotCount * 2;

// Element d - 1 is the number of entries of day d (1 to 31) of the month;
// days past the month's end count 0. A file that cannot be read counts 0.
using MonthEntryCounts = std::array<int, 31>;

// The number of entries of one day, by the rule above.
int dayEntryCount(const records::FileStore& files, const QString& programDir, DayDate date);

// Every day of a month, each file looked at anew.
MonthEntryCounts monthEntryCounts(const records::FileStore& files, const QString& programDir, int year, int month);

// The same counts, for a window that shows months again and again: each day's
// count is kept with the stamp of the file it was read from
// (records::FileStamp), and a file whose stamp is unchanged is not read again;
// every name is still looked at, so files written by anyone since, and files
// added or removed, count at once. A count is kept only when its file's stamp
// is identified and the file had been unchanged for kSettledNs when it was
// read: a change after the read then has a later change time, however coarse
// the file system's clock (FAT's is 2 s). A read that failed is not kept. The
// counts of the kMonthsKept months shown last are kept.
class MonthEntryCounter {
public:
    static constexpr qint64 kSettledNs = 3'000'000'000;
    static constexpr int kMonthsKept = 24;

    // `nowNs`: the wall clock, nanoseconds since the epoch (the system's when empty).
    explicit MonthEntryCounter(std::function<qint64()> nowNs = {});

    // As monthEntryCounts.
    MonthEntryCounts counts(const records::FileStore& files, const QString& programDir, int year, int month);

private:
    struct Known {
        bool kept = false;
        bool oldForm = false; // read from the old-form name
        records::FileStamp stamp;
        int count = 0;
    };
    struct Month {
        std::array<Known, 31> days;
        quint64 lastUse = 0;
    };
    std::function<qint64()> m_nowNs;
    std::map<int, Month> m_months; // by year * 100 + month
    quint64 m_uses = 0;
};
