#include "shellrules/Settings.h"

#include "records/RecordFile.h"

namespace {

const QString kSettingsFileName = QStringLiteral("VAz.dat");

} // namespace

QString settingsFilePath(const QString& programDir)
{
    return programDir + QLatin1Char('/') + kSettingsFileName;
}

records::Status readSettingsFile(records::FileStore& files, const QString& programDir, SettingsRecord& settings)
{
    settings = SettingsRecord();
    return records::ReadRecord(files, settingsFilePath(programDir), settings);
}

records::Status writeSettingsFile(records::FileStore& files, const QString& programDir, const SettingsRecord& settings)
{
    return records::WriteRecord(files, settingsFilePath(programDir), settings);
}

void setLastExitDate(SettingsRecord& settings, QDate today)
{
    settings.lastYear = static_cast<qint16>(today.year());
    settings.lastMonth = static_cast<qint16>(today.month());
    settings.lastDay = static_cast<qint16>(today.day());
}
