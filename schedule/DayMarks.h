#pragma once
// The highlighted days of the displayed month: one mark per calendar cell, kept
// in one small file per year and month.
//
// Marks file: "user/check/" + year + month in decimal without leading zeros
// (December 2000: user/check/200012; January: user/check/20001). It holds the
// 37 marks in cell order as signed 16-bit integers of the record encoding
// (records/RecordFile.h): 74 bytes, no count.

#include "records/FileStore.h"
#include "records/Status.h"

#include <QString>
#include <QtGlobal>

#include <array>

inline constexpr int kMarkCells = 37;
inline constexpr qint16 kMarked = -1;
inline constexpr qint16 kUnmarked = 0;

// Element i belongs to day cell i. Only kMarked shows; any other value a file
// brings is kept as it is and not shown.
using DayMarks = std::array<qint16, kMarkCells>;

QString marksFileName(int year, int month);
QString marksFilePath(const QString& programDir, int year, int month);

// Clears `marks`, then fills them from the month's file as far as it reaches, so
// a short file leaves the rest unmarked, never another month's marks. A missing
// file is created empty. On failure `marks` stay cleared.
records::Status loadMarks(records::FileStore& files, const QString& programDir, int year, int month, DayMarks& marks);
records::Status saveMarks(records::FileStore& files, const QString& programDir, int year, int month,
                          const DayMarks& marks);

// The right click on cell `cell`: its mark becomes its bitwise complement
// (marked and unmarked swap; 1 becomes -2), unless the cell shows no day, when
// nothing changes. Returns whether the mark changed.
bool toggleMark(DayMarks& marks, int cell, const QString& caption);

// Whether cell `cell` shows its highlight: it shows a day and is marked.
bool isHighlighted(const DayMarks& marks, int cell, const QString& caption);
