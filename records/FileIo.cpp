#include "records/FileIo.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>

#include <algorithm>
#include <mutex>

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
    QSaveFile file(path);
    // Write straight to the temporary file even where the directory is not ours to
    // create files in: a failure must be reported, never turned into an in-place write.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        return Status::failure(path, file.errorString());

    QByteArray toWrite = bytes;
    const bool injectFailure = g_failAfterBytes && *g_failAfterBytes < bytes.size();
    if (injectFailure)
        toWrite.truncate(*g_failAfterBytes);
    if (file.write(toWrite) != toWrite.size()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return Status::failure(path, reason);
    }
    if (injectFailure) {
        file.cancelWriting();
        return Status::failure(path, QStringLiteral("No space left on device"));
    }
    // commit() flushes the temporary file to disk before renaming it over the target.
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
