#pragma once
// The program's disk: whole-file reads, atomic whole-file writes and the few
// operations on whole paths the program needs; every file access of the
// program goes through it. DiskFileStore is the real disk; the tests wrap it
// to inject faults (tests/FaultInjectingFileStore.h). The program, or a
// command, makes one store for the process and hands it to the window and the
// rules; a test makes its own, so that the faults it is told to stand for
// reach no other. A store takes no lock: it is used from one thread, the one
// every read and write of the program is made on.

#include "records/Status.h"

#include <QByteArray>
#include <QString>

#include <limits>
#include <vector>

namespace records {

// What tells one content of a file from another without reading it: its size,
// and where the file system knows it, the file's identity (device and inode:
// an atomic write renames a new file over the old) and the time of its last
// change of any kind (st_ctime, which no program can set back). Two stamps of
// one path that are equal and `identified` name the same content, unless it was
// changed twice within one tick of the file system's clock: what is kept
// against a stamp is to be trusted only for a file that had been unchanged for
// longer than such a tick when it was read.
struct FileStamp {
    qint64 size = -1;        // -1: no file
    bool identified = false; // device, inode and changedNs are known
    quint64 device = 0;
    quint64 inode = 0;
    qint64 changedNs = 0; // nanoseconds since the epoch
    bool exists() const { return size >= 0; }
    bool operator==(const FileStamp&) const = default;
};

// One file of a batch: its path and its whole new content.
struct FileWrite {
    QString path;
    QByteArray bytes;
};

class FileStore {
public:
    virtual ~FileStore() = default;

    // Reads the file at `path` into `bytes`, at most its first `maxBytes` bytes. A
    // missing file is created empty and read as empty; the creation never follows a
    // symbolic link that points nowhere, so nothing is created outside the directory
    // of `path`. Fails when the file can be neither read nor created (missing
    // directory, a directory in the way, no permission) and, without opening it,
    // when `path` is not a regular file (a FIFO, a device, a socket), whose reading
    // could block or never end. The store keeps no memory of a failed read: the
    // record read keeps it (records/KeptRecord.h) and is not written over a file
    // it could not read.
    virtual Status readWholeFile(const QString& path, QByteArray& bytes,
                                 qsizetype maxBytes = std::numeric_limits<qsizetype>::max()) = 0;

    // As readWholeFile, except that a missing file is not created: it fails.
    virtual Status readExistingFile(const QString& path, QByteArray& bytes,
                                    qsizetype maxBytes = std::numeric_limits<qsizetype>::max()) const = 0;

    // Replaces the file at `path` by `bytes`: a temporary file beside it is written,
    // flushed to disk and renamed over the target, so that readers see the old file or
    // the new one, whole. Only once every byte has reached the disk is the temporary
    // file renamed; on failure (a full disk, part-way through or at the flush) the
    // previous file is untouched, the temporary file is removed, and the reason is the
    // system's ("No space left on device"). A symbolic link is never written
    // through, whatever it points to: the reason is
    // "シンボリックリンクには書き込みません", and link and target stay as they are. A
    // directory on the way that is a link is followed as any directory.
    //
    // The temporary file is "NAME.tmp-XXXXXX" (six letters and digits), the
    // one name pattern of every atomic write, so that one left by a killed
    // write is known as the program's own.
    virtual Status writeWholeFileAtomically(const QString& path, const QByteArray& bytes);

    // Replaces many files at once, each as writeWholeFileAtomically would, for the
    // price of one flush to disk instead of one per file. Returns one status per
    // file, in order.
    //
    // Each file's temporary file beside it is written whole, every byte checked,
    // and closed; then the filesystems holding them are flushed (syncfs), once
    // each; only then is each temporary file renamed over its target, and each
    // directory flushed once, so that the renames last. A failure before the
    // renames (a full disk part-way through a temporary file or at the flush)
    // replaces nothing: every temporary file is removed and every file fails with
    // the system's reason. A file refused on its own (a symbolic link, see
    // writeWholeFileAtomically) fails alone and the others go on;
    // so does a rename that fails. A crash at any point leaves each file old or new,
    // whole, and perhaps a temporary file beside it ("NAME.tmp-XXXXXX"); after a
    // crash during the renames some files are new and the others old.
    virtual std::vector<Status> writeFilesAtomically(const std::vector<FileWrite>& files);

    // Whole paths. exists() and isDirectory() follow links, as QFileInfo does;
    // isSymbolicLink() looks at the last component only.
    virtual bool exists(const QString& path) const = 0;
    virtual bool isDirectory(const QString& path) const = 0;
    virtual bool isSymbolicLink(const QString& path) const = 0;
    // The size in bytes of the file at `path` (following links, as exists()
    // does), or -1 when there is none.
    virtual qint64 fileSize(const QString& path) const = 0;
    // The stamp of the file at `path` (following links), size -1 when there is
    // none. This default knows only the size: its stamps are never identified.
    virtual FileStamp fileStamp(const QString& path) const { return {fileSize(path)}; }
    // Makes the directory `path` and those on the way to it that are missing.
    virtual Status makeDirectories(const QString& path) = 0;
    // Whether a new file can be made in `directory`: one is made and removed.
    virtual Status probeWritable(const QString& directory) = 0;
    // Removes the file (or the link) at `path`; fails with the system's reason.
    virtual Status removeFile(const QString& path) = 0;

    // The steps the atomic writes are made of, on descriptors; each returns 0
    // or the system's error number. The writes above run them in one order
    // only (FileStore.cpp), for the single write and the batch alike: write
    // each temporary file whole, check every byte, flush, rename.
    //
    // A new temporary file beside `target` ("NAME.tmp-XXXXXX"), open for
    // writing, with the target's permissions when it is there, else those a
    // new file gets: its name in `temporary`, its descriptor in `fd`.
    virtual int createTemporaryBeside(const QByteArray& target, QByteArray& temporary, int& fd) = 0;
    // Writes all `size` bytes, however many calls it takes.
    virtual int writeAll(int fd, const char* data, qsizetype size) = 0;
    virtual int syncFile(int fd) = 0; // fsync; a descriptor that cannot be synced (EINVAL) counts as synced
    virtual int closeFile(int fd) = 0;
    // Opens the directory for syncing; `device` names its filesystem.
    virtual int openDirectory(const QByteArray& directory, int& fd, quint64& device) = 0;
    virtual int syncFileSystem(int directoryFd) = 0; // syncfs
    virtual int renameFile(const QByteArray& from, const QByteArray& to) = 0;
    virtual void removeTemporary(const QByteArray& temporary) = 0;

private:
    enum class Flush { EachFile, FileSystems };
    // The one write-check-rename path: a single write flushes its file, a
    // batch the filesystems once each and the directories after the renames.
    std::vector<Status> writeAtomically(const std::vector<FileWrite>& files, Flush flush);
};

// The real disk.
class DiskFileStore final : public FileStore {
public:
    Status readWholeFile(const QString& path, QByteArray& bytes,
                         qsizetype maxBytes = std::numeric_limits<qsizetype>::max()) override;
    Status readExistingFile(const QString& path, QByteArray& bytes,
                            qsizetype maxBytes = std::numeric_limits<qsizetype>::max()) const override;
    bool exists(const QString& path) const override;
    bool isDirectory(const QString& path) const override;
    bool isSymbolicLink(const QString& path) const override;
    qint64 fileSize(const QString& path) const override;
    FileStamp fileStamp(const QString& path) const override;
    Status makeDirectories(const QString& path) override;
    Status probeWritable(const QString& directory) override;
    Status removeFile(const QString& path) override;
    int createTemporaryBeside(const QByteArray& target, QByteArray& temporary, int& fd) override;
    int writeAll(int fd, const char* data, qsizetype size) override;
    int syncFile(int fd) override;
    int closeFile(int fd) override;
    int openDirectory(const QByteArray& directory, int& fd, quint64& device) override;
    int syncFileSystem(int directoryFd) override;
    int renameFile(const QByteArray& from, const QByteArray& to) override;
    void removeTemporary(const QByteArray& temporary) override;


};

} // namespace records
