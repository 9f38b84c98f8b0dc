#pragma once
// The program's few settings, the date of its last exit and the skin in force:
// one record in "VAz.dat" in the program directory. On disk, 16 bytes of
// integers in this order, then the skin path as a text.

#include "records/RecordCodec.h"

#include <QString>

// Flags are on when -1; every other value counts as off.
inline constexpr qint16 kFlagOn = -1;
inline constexpr qint16 kFlagOff = 0;

struct SettingsRecord {
    qint16 notifyOnTime = 0;  // shown in the settings menu and kept; reminders run regardless
    qint16 notifyAtStart = 0; // list the start day's entries at start-up
    qint16 deletePrevDay = 0; // delete the previous day's file at start-up
    qint16 compactView = 0;   // compact, calendar-only window
    qint16 lastYear = 0;      // date of the last exit
    qint16 lastMonth = 0;
    qint16 lastDay = 0;
    qint16 useSkin = 0;       // a skin file is in force
    QString skinPath;         // full path of that skin file

    bool operator==(const SettingsRecord&) const = default;
};

template <class Io, class R>
    requires records::RecordOf<R, SettingsRecord>
void fields(Io& io, R& r)
{
    io(r.notifyOnTime);
    io(r.notifyAtStart);
    io(r.deletePrevDay);
    io(r.compactView);
    io(r.lastYear);
    io(r.lastMonth);
    io(r.lastDay);
    io(r.useSkin);
    io(r.skinPath);
}
