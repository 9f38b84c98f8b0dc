#pragma once
// The settings file and the rules of its flags.
//
// The settings live in "VAz.dat" in the program directory, read once at
// start-up and written once at exit (shellrules/SettingsRecord.h has the layout).

#include "records/FileStore.h"
#include "records/Status.h"
#include "shellrules/SettingsRecord.h"

#include <QDate>
#include <QString>

// programDir + "/VAz.dat".
QString settingsFilePath(const QString& programDir);

// Clears `settings` (numbers 0, no skin path), then fills it from the settings
// file. A missing file is created empty; a missing or short file leaves the
// fields it does not hold cleared, so a first run has every flag off and a
// last-exit date of 0, 0, 0. On failure `settings` stays cleared.
records::Status readSettingsFile(records::FileStore& files, const QString& programDir, SettingsRecord& settings);

// Writes `settings` to the settings file, atomically.
records::Status writeSettingsFile(records::FileStore& files, const QString& programDir, const SettingsRecord& settings);

// A flag is on only when it holds kFlagOn; any other value counts as off.
constexpr bool isOn(qint16 flag)
{
    return flag == kFlagOn;
}

// A menu item's click turns its flag into the bitwise complement: on (-1)
// becomes off (0) and back, while an odd stored value such as 1 becomes -2,
// which still counts as off.
constexpr qint16 toggledFlag(qint16 flag)
{
    return static_cast<qint16>(~flag);
}

// The flag a check mark stands for: kFlagOn when checked, kFlagOff when not.
constexpr qint16 flagFromCheck(bool checked)
{
    return checked ? kFlagOn : kFlagOff;
}

// The date of this exit, for the next start's previous-day cleanup.
void setLastExitDate(SettingsRecord& settings, QDate today);
