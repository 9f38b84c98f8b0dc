#pragma once
// The day file the start-up cleanup deletes.
//
// When the program starts on a later date than it last exited, the file of the
// calendar day before today goes: on 1 March the last day of February, on
// 1 January the 31 December before. The new-form file always; the old-form
// file only when its name is that day's alone, since an old-form name such as
// "2000111" is also the name of another day's entries (11 January and
// 1 November) and deleting it would lose that day.

#include "schedule/DayFile.h"

#include <QDate>
#include <QStringList>

// Names inside "user/" of the files to delete when starting on `today` after an
// exit on `lastExit`; empty unless today comes after the last exit. The last
// exit is compared as year, then month, then day, so an unset date (0, 0, 0)
// lies before every day.
QStringList previousDayFiles(QDate today, DayDate lastExit);

// Whether another day of the calendar's years (1000 to 9999; months 1 to 12,
// days 1 to 31, a day past its month's end included) has the same old-form
// name as `date`.
bool oldDayFileNameShared(DayDate date);
