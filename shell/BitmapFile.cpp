#include "shell/BitmapFile.h"

#include <QFile>
#include <QImageReader>

namespace {

// Only the built-in BMP reader is asked.
void readAsBitmap(QImageReader& reader)
{
    reader.setFormat("BMP");
    reader.setAutoDetectImageFormat(false);
}

} // namespace

QPixmap readBitmap(const QString& path)
{
    // Opened here, so that a missing file fails without a word on the console.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QImageReader reader(&file);
    readAsBitmap(reader);
    return QPixmap::fromImage(reader.read());
}

bool hasBitmapHeader(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QImageReader reader(&file);
    readAsBitmap(reader);
    return reader.canRead() && reader.size().isValid();
}
