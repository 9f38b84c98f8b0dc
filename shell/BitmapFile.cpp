#include "shell/BitmapFile.h"

#include <QFile>
#include <QImageReader>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Far above any window's bitmap; a larger file is not read.
constexpr off_t kMaxBitmapFileBytes = 64 * 1024 * 1024;

// Opens a bitmap as the data files are opened: a regular file only (through a
// link too), of a bounded size, without ever blocking. A FIFO or a device is
// refused before anything is read: opened non-blocking, a FIFO with no writer
// opens at once, where a plain open would wait for one. Resources (":/") are
// Qt's own and opened as they are.
bool openBitmapFile(const QString& path, QFile& file)
{
    if (path.startsWith(QLatin1Char(':'))) {
        file.setFileName(path);
        return file.open(QIODevice::ReadOnly);
    }
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return false;
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size > kMaxBitmapFileBytes) {
        ::close(fd);
        return false;
    }
    return file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle);
}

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
    QFile file;
    if (!openBitmapFile(path, file))
        return {};
    QImageReader reader(&file);
    readAsBitmap(reader);
    return QPixmap::fromImage(reader.read());
}

bool hasBitmapHeader(const QString& path)
{
    QFile file;
    if (!openBitmapFile(path, file))
        return false;
    QImageReader reader(&file);
    readAsBitmap(reader);
    return reader.canRead() && reader.size().isValid();
}
