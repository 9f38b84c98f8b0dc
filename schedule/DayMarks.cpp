#include "schedule/DayMarks.h"

#include "records/RecordFile.h"
#include "schedule/DayFile.h"

QString marksFileName(int year, int month)
{
    return QStringLiteral("%1%2").arg(year).arg(month);
}

QString marksFilePath(const QString& programDir, int year, int month)
{
    return userDirectory(programDir) + QStringLiteral("check/") + marksFileName(year, month);
}

records::Status loadMarks(records::FileStore& files, const QString& programDir, int year, int month, DayMarks& marks)
{
    marks.fill(kUnmarked);
    return records::ReadRecord(files, marksFilePath(programDir, year, month), marks);
}

records::Status saveMarks(records::FileStore& files, const QString& programDir, int year, int month,
                          const DayMarks& marks)
{
    return records::WriteRecord(files, marksFilePath(programDir, year, month), marks);
}

bool toggleMark(DayMarks& marks, int cell, const QString& caption)
{
    if (cell < 0 || cell >= kMarkCells || caption.isEmpty())
        return false;
    marks[cell] = static_cast<qint16>(~marks[cell]);
    return true;
}

bool isHighlighted(const DayMarks& marks, int cell, const QString& caption)
{
    return cell >= 0 && cell < kMarkCells && !caption.isEmpty() && marks[cell] == kMarked;
}
