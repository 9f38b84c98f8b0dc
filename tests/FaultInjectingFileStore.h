#pragma once
// A store on the real disk that stands, when told, for a disk that fills up or
// a file that cannot be read back: every operation goes to the DiskFileStore
// it wraps, and the faults are injected on the way. The atomic writes run the
// program's own write-check-rename path (records/FileStore.cpp) over the
// wrapped steps, so a fault meets the code that must handle it.

#include "records/FileStore.h"

#include <cerrno>
#include <optional>

class FaultInjectingFileStore final : public records::FileStore {
public:
    // While set, every atomic write of more than this many bytes fails once this
    // many have reached its temporary file, with the system's reason for a full
    // disk; shorter writes succeed. In a batch the count runs over the batch's
    // temporary files together, as a disk fills. std::nullopt restores writing.
    void failWritesAfterBytes(std::optional<qsizetype> bytes) { m_failAfterBytes = bytes; }

    // While set, reading the file at exactly this path fails after it was
    // opened, with the system's reason for an I/O error, as another user's file
    // or a failing disk does. std::nullopt restores reading.
    void failReadsOf(std::optional<QString> path) { m_failReadsOf = std::move(path); }

    records::Status readExistingFile(const QString& path, QByteArray& bytes,
                                     qsizetype maxBytes = std::numeric_limits<qsizetype>::max()) const override
    {
        records::Status status = m_disk.readExistingFile(path, bytes, maxBytes);
        if (status && m_failReadsOf && *m_failReadsOf == path)
            return records::Status::failure(path, QStringLiteral("Input/output error"));
        return status;
    }
    records::Status readWholeFile(const QString& path, QByteArray& bytes,
                                  qsizetype maxBytes = std::numeric_limits<qsizetype>::max()) override
    {
        if (m_failReadsOf && *m_failReadsOf == path && (m_disk.exists(path) || m_disk.isSymbolicLink(path)))
            return readExistingFile(path, bytes, maxBytes);
        return m_disk.readWholeFile(path, bytes, maxBytes);
    }

    records::Status writeWholeFileAtomically(const QString& path, const QByteArray& bytes) override
    {
        m_bytesLeft = m_failAfterBytes;
        return FileStore::writeWholeFileAtomically(path, bytes);
    }
    std::vector<records::Status> writeFilesAtomically(const std::vector<records::FileWrite>& files) override
    {
        m_bytesLeft = m_failAfterBytes;
        return FileStore::writeFilesAtomically(files);
    }

    bool exists(const QString& path) const override { return m_disk.exists(path); }
    bool isDirectory(const QString& path) const override { return m_disk.isDirectory(path); }
    bool isSymbolicLink(const QString& path) const override { return m_disk.isSymbolicLink(path); }
    qint64 fileSize(const QString& path) const override { return m_disk.fileSize(path); }
    records::FileStamp fileStamp(const QString& path) const override { return m_disk.fileStamp(path); }
    records::Status makeDirectories(const QString& path) override { return m_disk.makeDirectories(path); }
    records::Status probeWritable(const QString& directory) override { return m_disk.probeWritable(directory); }
    records::Status removeFile(const QString& path) override { return m_disk.removeFile(path); }

    int createTemporaryBeside(const QByteArray& target, QByteArray& temporary, int& fd) override
    {
        return m_disk.createTemporaryBeside(target, temporary, fd);
    }
    int writeAll(int fd, const char* data, qsizetype size) override
    {
        if (!m_bytesLeft || size <= *m_bytesLeft) {
            if (m_bytesLeft)
                *m_bytesLeft -= size;
            return m_disk.writeAll(fd, data, size);
        }
        const qsizetype fits = *m_bytesLeft;
        *m_bytesLeft = 0;
        if (const int error = m_disk.writeAll(fd, data, fits))
            return error;
        return ENOSPC;
    }
    int syncFile(int fd) override { return m_disk.syncFile(fd); }
    int closeFile(int fd) override { return m_disk.closeFile(fd); }
    int openDirectory(const QByteArray& directory, int& fd, quint64& device) override
    {
        return m_disk.openDirectory(directory, fd, device);
    }
    int syncFileSystem(int directoryFd) override { return m_disk.syncFileSystem(directoryFd); }
    int renameFile(const QByteArray& from, const QByteArray& to) override { return m_disk.renameFile(from, to); }
    void removeTemporary(const QByteArray& temporary) override { m_disk.removeTemporary(temporary); }

private:
    records::DiskFileStore m_disk;
    std::optional<qsizetype> m_failAfterBytes;
    std::optional<qsizetype> m_bytesLeft; // what the write under way may still put on the disk
    std::optional<QString> m_failReadsOf;
};
