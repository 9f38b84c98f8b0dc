#include "records/FileIo.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>

#include <sys/stat.h>
#include <unistd.h>

namespace records {
namespace {

std::optional<qsizetype> g_failAfterBytes;
std::optional<QString> g_failReadsOf;

// Files of the program's that are there and failed to be read: never written over.
std::mutex g_unreadMutex;
QSet<QString> g_unreadFiles;

void rememberRead(const QString& path, const Status& status)
{
    const std::lock_guard lock(g_unreadMutex);
    if (status)
        g_unreadFiles.remove(path);
    else
        g_unreadFiles.insert(path);
}

bool wasUnread(const QString& path)
{
    const std::lock_guard lock(g_unreadMutex);
    return g_unreadFiles.contains(path);
}

// The system's words for `error`, in the user's language where the system has it.
QString systemReason(int error)
{
    char buffer[256];
    return QString::fromLocal8Bit(::strerror_r(error, buffer, sizeof(buffer)));
}

// Only the last component is looked at: a folder on the way that is a link is
// followed as any folder.
bool isSymbolicLink(const QString& path)
{
    struct stat status {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 && S_ISLNK(status.st_mode);
}

// Writes `size` bytes to the descriptor, however many calls it takes; 0 when
// all of them went, else the system's error number.
int writeAll(int fd, const char* data, qsizetype size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, static_cast<size_t>(size));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        data += written;
        size -= written;
    }
    return 0;
}

} // namespace

Status readExistingFile(const QString& path, QByteArray& bytes, qsizetype maxBytes)
{
    const QFileInfo info(path);
    if (info.exists() && !info.isFile() && !info.isDir())
        return Status::failure(path, QStringLiteral("Not a regular file"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Status::failure(path, file.errorString());
    if (g_failReadsOf && *g_failReadsOf == path)
        return Status::failure(path, QStringLiteral("Input/output error"));
    // A value never needs more than its largest encoding: a huge file costs no
    // more than that.
    bytes = file.read(std::min<qint64>(file.size(), maxBytes));
    if (file.error() != QFileDevice::NoError)
        return Status::failure(path, file.errorString());
    return Status::success();
}

Status readWholeFile(const QString& path, QByteArray& bytes, qsizetype maxBytes)
{
    const QFileInfo info(path);
    if (info.exists() || info.isSymLink()) {
        Status status = readExistingFile(path, bytes, maxBytes);
        rememberRead(path, status);
        return status;
    }
    // Missing: leave an empty file of that name, as a first visit always has.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return Status::failure(path, file.errorString());
    bytes.clear();
    return Status::success();
}

Status writeWholeFileAtomically(const QString& path, const QByteArray& bytes)
{
    if (wasUnread(path))
        return Status::failure(path, QStringLiteral("読み込めなかったファイルは上書きしません"));
    // Written through, a link would have its target replaced, wherever it lies.
    if (isSymbolicLink(path))
        return Status::failure(path, QStringLiteral("シンボリックリンクには書き込みません"));
    QSaveFile file(path);
    // Write straight to the temporary file even where the directory is not ours to
    // create files in: a failure must be reported, never turned into an in-place write.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        return Status::failure(path, file.errorString());
    auto fail = [&](const QString& reason) {
        file.cancelWriting();
        return Status::failure(path, reason);
    };

    // Every byte goes to the temporary file's descriptor here, its failure told
    // with the system's reason. Through QFileDevice, a short record would wait in
    // its buffer, reported written, for a flush inside commit() whose failure
    // does not keep the temporary file from being renamed over the target.
    const bool injectFailure = g_failAfterBytes && *g_failAfterBytes < bytes.size();
    const qsizetype length = injectFailure ? *g_failAfterBytes : bytes.size();
    if (const int error = writeAll(file.handle(), bytes.constData(), length))
        return fail(systemReason(error));
    if (injectFailure)
        return fail(systemReason(ENOSPC));
    // Some filesystems tell a full disk only when the data goes out to it.
    // commit() syncs too, but overlooks a failure.
    if (::fsync(file.handle()) != 0 && errno != EINVAL)
        return fail(systemReason(errno));
    if (!file.commit())
        return Status::failure(path, file.errorString());
    return Status::success();
}

void failWritesAfterBytesForTesting(std::optional<qsizetype> bytes)
{
    g_failAfterBytes = bytes;
}

void failReadsOfForTesting(std::optional<QString> path)
{
    g_failReadsOf = std::move(path);
}

} // namespace records
