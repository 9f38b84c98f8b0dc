#pragma once
// The entries of one day: 31 slots, each an hour, a minute, a heading and a
// content. An empty heading marks a free slot. On disk the record is the 31
// hours, then the 31 minutes, the 31 headings and the 31 contents, each a text
// of the record encoding (records/RecordFile.h): at least 248 bytes.

#include "records/RecordCodec.h"

#include <QString>

#include <array>

inline constexpr int kSlotCount = 31;
// Adding stops at this many entries, so the last slot is free unless a file fills it.
inline constexpr int kMaxEntries = 30;
// The clock times an entry can be at: hours 0 to 23, minutes 0 to 59.
inline constexpr int kLastHour = 23;
inline constexpr int kLastMinute = 59;

struct DayRecord {
    std::array<QString, kSlotCount> hour;    // decimal text of the hour
    std::array<QString, kSlotCount> minute;  // decimal text of the minute
    std::array<QString, kSlotCount> title;   // heading; empty for a free slot
    std::array<QString, kSlotCount> content; // free text, line breaks stored as "\r\n"

    bool operator==(const DayRecord&) const = default;
};

// An entry's four texts as one key: two entries are the same entry when their
// keys are equal.
inline QString entryKey(const QString& hour, const QString& minute, const QString& title, const QString& content)
{
    return hour + QChar(0) + minute + QChar(0) + title + QChar(0) + content;
}

template <class Io, class R>
    requires records::RecordOf<R, DayRecord>
void fields(Io& io, R& r)
{
    io(r.hour);
    io(r.minute);
    io(r.title);
    io(r.content);
}
