#include "icalendar/DayStore.h"

#include "records/RecordFile.h"

#include <QDir>
#include <QFileInfo>

DayStore dayFileStore(const QString& programDir)
{
    DayStore store;
    store.read = [programDir](DayDate date, DayRecord& record) {
        const QString path = dayFilePathForReading(programDir, date);
        const QFileInfo info(path);
        if (!info.exists() && !info.isSymLink())
            return records::Status::success();
        return records::ReadExistingRecord(path, record);
    };
    store.write = [programDir](const std::vector<DayWrite>& days) {
        QDir(programDir).mkdir(QStringLiteral("user"));
        std::vector<records::FileWrite> files;
        files.reserve(days.size());
        for (const DayWrite& day : days)
            files.push_back({dayFilePathForWriting(programDir, day.date), records::encode(day.record)});
        return records::writeFilesAtomically(files);
    };
    return store;
}
