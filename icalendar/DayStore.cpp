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
    store.write = [programDir](DayDate date, const DayRecord& record) {
        QDir(programDir).mkdir(QStringLiteral("user"));
        return saveDay(programDir, date, record);
    };
    return store;
}
