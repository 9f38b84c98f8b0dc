#pragma once
// The value each stored file holds, as the program declares it.

#include "schedule/DayMarks.h"
#include "schedule/DayRecord.h"
#include "shellrules/Favourites.h"
#include "shellrules/SettingsRecord.h"
#include "shellrules/Skins.h"

namespace storedfiles {

// user/check/<year><month>: one mark per calendar cell.
using MarksFile = DayMarks;
// user/WedSite.dat: the ten favourite sites.
using FavouritesFile = SiteList;
// A .skn file: the base names of the two bitmaps.
using SkinFile = SkinRecord;

} // namespace storedfiles
