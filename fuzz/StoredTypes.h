#pragma once
// The value each stored file holds, as the program declares it. The favourites
// and skin records are stand-ins, field for field, until their own headers exist.

#include "records/RecordCodec.h"
#include "schedule/DayRecord.h"
#include "shell/SettingsRecord.h"

#include <QString>

#include <array>

namespace storedfiles {

// user/check/<year><month>: one flag per calendar cell.
using MarksFile = std::array<qint16, 37>;

struct SiteEntry {
    QString siteName;
    QString siteUrl;
    bool operator==(const SiteEntry&) const = default;
};

template <class Io, class R>
    requires records::RecordOf<R, SiteEntry>
void fields(Io& io, R& r)
{
    io(r.siteName);
    io(r.siteUrl);
}

// user/WedSite.dat: the ten favourite sites.
using FavouritesFile = std::array<SiteEntry, 10>;

// A .skn file: the base names of the two bitmaps.
struct SkinFile {
    QString mainBitmap;
    QString dialogBitmap;
    bool operator==(const SkinFile&) const = default;
};

template <class Io, class R>
    requires records::RecordOf<R, SkinFile>
void fields(Io& io, R& r)
{
    io(r.mainBitmap);
    io(r.dialogBitmap);
}

} // namespace storedfiles
