#include "records/FileStore.h"

#include "records/Messages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace records {
namespace {

// The system's words for `error`, in the user's language where the system has it.
QString systemReason(int error)
{
    char buffer[256];
    return QString::fromLocal8Bit(::strerror_r(error, buffer, sizeof(buffer)));
}

} // namespace

// ---- the atomic writes, over the store's steps ----

Status FileStore::writeWholeFileAtomically(const QString& path, const QByteArray& bytes)
{
    return writeAtomically({FileWrite{path, bytes}}, Flush::EachFile).front();
}

std::vector<Status> FileStore::writeFilesAtomically(const std::vector<FileWrite>& files)
{
    return writeAtomically(files, Flush::FileSystems);
}

std::vector<Status> FileStore::writeAtomically(const std::vector<FileWrite>& files, Flush flush)
{
    std::vector<Status> statuses(files.size(), Status::success());
    struct Pending {
        std::size_t index;
        QByteArray target;
        QByteArray temporary;
    };
    std::vector<Pending> pending;
    auto removeTemporaries = [&] {
        for (const Pending& file : pending)
            removeTemporary(file.temporary);
    };
    // Every file fails with the reason, and nothing is replaced.
    auto failAll = [&](int error) {
        removeTemporaries();
        const QString reason = systemReason(error);
        for (std::size_t i = 0; i < files.size(); ++i)
            if (statuses[i])
                statuses[i] = Status::failure(files[i].path, reason);
        return statuses;
    };

    // Every byte goes to the temporary file's descriptor, its failure told with
    // the system's reason; a buffered write would report a short record written.
    for (std::size_t i = 0; i < files.size(); ++i) {
        const FileWrite& file = files[i];
        // An empty path names no file: no temporary file in the working directory.
        if (file.path.isEmpty()) {
            statuses[i] = Status::failure(file.path, systemReason(ENOENT));
            continue;
        }
        // Written through, a link would have its target replaced, wherever it lies.
        if (isSymbolicLink(file.path)) {
            statuses[i] = Status::failure(file.path, msg::kNoWriteThroughLink);
            continue;
        }
        Pending written{i, QFile::encodeName(file.path), {}};
        int fd = -1;
        if (const int error = createTemporaryBeside(written.target, written.temporary, fd)) {
            // This file's directory takes no new file: the others may still go.
            statuses[i] = Status::failure(file.path, systemReason(error));
            continue;
        }
        pending.push_back(written);
        int error = writeAll(fd, file.bytes.constData(), file.bytes.size());
        // Some filesystems tell a full disk only when the data goes out to it.
        if (!error && flush == Flush::EachFile)
            error = syncFile(fd);
        if (const int closeError = closeFile(fd); !error && closeError != EINTR)
            error = closeError;
        if (error)
            return failAll(error);
    }

    // Each directory once; each filesystem flushed once, through the first of
    // its directories.
    std::map<QByteArray, int> directories;
    auto closeDirectories = [&] {
        for (const auto& [path, fd] : directories)
            closeFile(fd);
    };
    if (flush == Flush::FileSystems) {
        std::vector<quint64> flushed;
        for (const Pending& file : pending) {
            const QByteArray directory = QFile::encodeName(QFileInfo(QFile::decodeName(file.target)).path());
            if (directories.contains(directory))
                continue;
            int fd = -1;
            quint64 device = 0;
            if (const int error = openDirectory(directory, fd, device)) {
                closeDirectories();
                return failAll(error);
            }
            directories.emplace(directory, fd);
            if (std::find(flushed.begin(), flushed.end(), device) != flushed.end())
                continue;
            flushed.push_back(device);
            if (const int error = syncFileSystem(fd)) {
                closeDirectories();
                return failAll(error);
            }
        }
    }

    for (const Pending& file : pending)
        if (const int error = renameFile(file.temporary, file.target)) {
            statuses[file.index] = Status::failure(files[file.index].path, systemReason(error));
            removeTemporary(file.temporary);
        }
    // The renames are on disk once their directories are.
    for (const auto& [path, fd] : directories)
        (void)syncFile(fd);
    closeDirectories();
    return statuses;
}

// ---- the real disk ----

bool DiskFileStore::isSymbolicLink(const QString& path) const
{
    struct stat status {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 && S_ISLNK(status.st_mode);
}

bool DiskFileStore::exists(const QString& path) const
{
    return QFileInfo::exists(path);
}

// One stat(2): a month's grid asks this of some sixty names at each change.
qint64 DiskFileStore::fileSize(const QString& path) const
{
    struct stat info{};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    return static_cast<qint64>(info.st_size);
}

// One stat(2) as well.
FileStamp DiskFileStore::fileStamp(const QString& path) const
{
    struct stat info{};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return {};
    FileStamp stamp;
    stamp.size = static_cast<qint64>(info.st_size);
    stamp.identified = true;
    stamp.device = static_cast<quint64>(info.st_dev);
    stamp.inode = static_cast<quint64>(info.st_ino);
    stamp.changedNs = static_cast<qint64>(info.st_ctim.tv_sec) * 1000000000 + info.st_ctim.tv_nsec;
    return stamp;
}

bool DiskFileStore::isDirectory(const QString& path) const
{
    return QFileInfo(path).isDir();
}

Status DiskFileStore::makeDirectories(const QString& path)
{
    if (!QDir().mkpath(path))
        return Status::failure(path, msg::kCannotMakeFolder);
    return Status::success();
}

Status DiskFileStore::probeWritable(const QString& directory)
{
    QTemporaryFile probe(directory + QStringLiteral("/probe-XXXXXX"));
    if (!probe.open())
        return Status::failure(directory, probe.errorString());
    return Status::success();
}

Status DiskFileStore::removeFile(const QString& path)
{
    QFile file(path);
    if (!file.remove())
        return Status::failure(path, file.errorString());
    return Status::success();
}

Status DiskFileStore::readExistingFile(const QString& path, QByteArray& bytes, qsizetype maxBytes) const
{
    const QFileInfo info(path);
    if (info.exists() && !info.isFile() && !info.isDir())
        return Status::failure(path, msg::kNotRegularFile);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Status::failure(path, file.errorString());
    // A value never needs more than its largest encoding: a huge file costs no
    // more than that.
    bytes = file.read(std::min<qint64>(file.size(), maxBytes));
    if (file.error() != QFileDevice::NoError)
        return Status::failure(path, file.errorString());
    return Status::success();
}

Status DiskFileStore::readWholeFile(const QString& path, QByteArray& bytes, qsizetype maxBytes)
{
    const QFileInfo info(path);
    if (info.exists() || info.isSymLink())
        return readExistingFile(path, bytes, maxBytes);
    // Missing: leave an empty file of that name, as a first visit always has.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return Status::failure(path, file.errorString());
    bytes.clear();
    return Status::success();
}

int DiskFileStore::createTemporaryBeside(const QByteArray& target, QByteArray& temporary, int& fd)
{
    constexpr int kAttempts = 64;
    constexpr mode_t kNewFileMode = 0666; // less the umask
    constexpr mode_t kPermissionBits = 07777;
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        temporary = target + ".tmp-";
        for (int i = 0; i < 6; ++i)
            temporary += kLetters[QRandomGenerator::global()->bounded(int(sizeof(kLetters) - 1))];
        fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, kNewFileMode);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return errno;
        }
        struct stat existing {};
        if (::stat(target.constData(), &existing) == 0 && S_ISREG(existing.st_mode))
            (void)::fchmod(fd, existing.st_mode & kPermissionBits);
        return 0;
    }
    return EEXIST;
}

int DiskFileStore::writeAll(int fd, const char* data, qsizetype size)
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

int DiskFileStore::syncFile(int fd)
{
    return ::fsync(fd) != 0 && errno != EINVAL ? errno : 0;
}

int DiskFileStore::closeFile(int fd)
{
    return ::close(fd) != 0 ? errno : 0;
}

int DiskFileStore::openDirectory(const QByteArray& directory, int& fd, quint64& device)
{
    fd = ::open(directory.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        const int error = errno;
        ::close(fd);
        fd = -1;
        return error;
    }
    device = status.st_dev;
    return 0;
}

int DiskFileStore::syncFileSystem(int directoryFd)
{
    return ::syncfs(directoryFd) != 0 ? errno : 0;
}

int DiskFileStore::renameFile(const QByteArray& from, const QByteArray& to)
{
    return ::rename(from.constData(), to.constData()) != 0 ? errno : 0;
}

void DiskFileStore::removeTemporary(const QByteArray& temporary)
{
    ::unlink(temporary.constData());
}

} // namespace records
