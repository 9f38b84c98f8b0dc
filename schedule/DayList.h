#pragma once
// How a day's entries appear in the list of the main window.

#include "schedule/DayRecord.h"

#include <QString>
#include <QStringList>

// "9時5分   会議": hour, 時, minute, 分 and three spaces, heading.
QString listLine(const QString& hour, const QString& minute, const QString& title);
QString listLine(const DayRecord& record, int slot);

// The lines of every slot with a non-empty heading, in slot order. The number of
// lines is the day's entry count. Slots with an empty heading are skipped
// whatever else they hold.
QStringList listLines(const DayRecord& record);

// Line breaks are stored as "\r\n", as data files have always held them, and
// edited and shown as "\n".
QString toStoredText(const QString& shown);
QString toShownText(const QString& stored);
