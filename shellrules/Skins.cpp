#include "shellrules/Skins.h"

#include "records/RecordFile.h"

#include <QFileInfo>

namespace {

const QString kSkinFolder = QStringLiteral("/skin/");
const QString kBitmapSuffix = QStringLiteral(".bmp");

QString lookUp(const SkinFolders& folders, const QString& baseName)
{
    const QString own = folders.programDir + kSkinFolder + baseName + kBitmapSuffix;
    if (folders.sharedSkinDir.isEmpty() || QFileInfo::exists(own))
        return own;
    const QString shared = folders.sharedSkinDir + QLatin1Char('/') + baseName + kBitmapSuffix;
    return QFileInfo::exists(shared) ? shared : own;
}

} // namespace

records::Status readSkinFile(const records::FileStore& files, const QString& path, SkinRecord& skin)
{
    skin = SkinRecord();
    return records::ReadExistingRecord(files, path, skin);
}

std::optional<QString> skinBitmapPath(const SkinFolders& folders, const QString& baseName)
{
    if (baseName.isEmpty() || baseName.contains(QLatin1Char('/')) || baseName.contains(QLatin1Char('\\')) ||
        baseName.contains(QLatin1Char(':')) || baseName.contains(QLatin1String("..")))
        return std::nullopt;
    return lookUp(folders, baseName);
}

QString normalMainBitmapPath(const SkinFolders& folders)
{
    return lookUp(folders, QStringLiteral("nomal"));
}

QString normalDialogBitmapPath(const SkinFolders& folders)
{
    return lookUp(folders, QStringLiteral("nomal2"));
}
