#include "shell/Skins.h"

#include "records/RecordFile.h"

namespace {

const QString kSkinFolder = QStringLiteral("/skin/");
const QString kBitmapSuffix = QStringLiteral(".bmp");

} // namespace

records::Status readSkinFile(const QString& path, SkinRecord& skin)
{
    skin = SkinRecord();
    return records::ReadExistingRecord(path, skin);
}

std::optional<QString> skinBitmapPath(const QString& programDir, const QString& baseName)
{
    if (baseName.isEmpty() || baseName.contains(QLatin1Char('/')) || baseName.contains(QLatin1Char('\\')) ||
        baseName.contains(QLatin1Char(':')) || baseName.contains(QLatin1String("..")))
        return std::nullopt;
    return programDir + kSkinFolder + baseName + kBitmapSuffix;
}

QString normalMainBitmapPath(const QString& programDir)
{
    return programDir + kSkinFolder + QStringLiteral("nomal") + kBitmapSuffix;
}

QString normalDialogBitmapPath(const QString& programDir)
{
    return programDir + kSkinFolder + QStringLiteral("nomal2") + kBitmapSuffix;
}
