#include "shell/Skins.h"

#include <QFile>

namespace {

const QString kSkinFolder = QStringLiteral("/skin/");
const QString kBitmapSuffix = QStringLiteral(".bmp");

} // namespace

records::Status readSkinFile(const QString& path, SkinRecord& skin)
{
    skin = SkinRecord();
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return records::Status::failure(path, file.errorString());
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return records::Status::failure(path, file.errorString());
    records::decode(bytes, skin);
    return records::Status::success();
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
