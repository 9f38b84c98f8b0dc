#include "shell/Settings.h"

#include "records/RecordFile.h"

namespace {

const QString kSettingsFileName = QStringLiteral("VAz.dat");

} // namespace

QString settingsFilePath(const QString& programDir)
{
    return programDir + QLatin1Char('/') + kSettingsFileName;
}

records::Status readSettingsFile(const QString& programDir, SettingsRecord& settings)
{
    settings = SettingsRecord();
    return records::ReadRecord(settingsFilePath(programDir), settings);
}

records::Status writeSettingsFile(const QString& programDir, const SettingsRecord& settings)
{
    return records::WriteRecord(settingsFilePath(programDir), settings);
}

void setLastExitDate(SettingsRecord& settings, QDate today)
{
    settings.lastYear = static_cast<qint16>(today.year());
    settings.lastMonth = static_cast<qint16>(today.month());
    settings.lastDay = static_cast<qint16>(today.day());
}
