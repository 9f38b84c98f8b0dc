#include "shellrules/SingleInstance.h"

#include "records/Messages.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QLockFile>
#include <QPointer>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

constexpr int kRetryMilliseconds = 50;
constexpr int kHashCharacters = 32;
constexpr char kComeForward[] = "forward\n";
// How long a command waits for the running program to take its file: a program
// that is alive takes it at its next event, whatever it is doing.
constexpr int kAcceptMilliseconds = 10000;
// How long a connection may take to say what it wants, and the running program
// to write its answer to a command that stopped reading.
constexpr int kRequestMilliseconds = 30000;
// The largest iCalendar file handed over: twenty years of daily entries are a
// few megabytes.
constexpr qsizetype kMaxHandedOverBytes = qsizetype(256) << 20;
// The longest password a sync round is handed.
constexpr qsizetype kMaxPasswordBytes = 4096;
// Connections a running instance lets wait before it accepts them.
constexpr int kPendingConnections = 8;
// The longest first line a connection may send ("import 268435456").
constexpr qsizetype kLongestRequestLine = 64;
// How long accepting pauses when the process is out of descriptors.
constexpr int kAcceptPauseMilliseconds = 250;
// The socket's permissions: its owner may connect, nobody else.
constexpr mode_t kOwnerOnly = S_IRWXU;
// The lock file inside the program directory; it holds nothing. Everyone who
// may use the folder must be able to open it, for reading.
constexpr char kLockFileName[] = "/.lock";
constexpr mode_t kLockFileMode = 0644;
// How often the lock is taken again when the file is replaced each time, before
// the start gives up.
constexpr int kLockAttempts = 100;

QString systemReason(int error)
{
    return qt_error_string(error);
}

// What trying the program directory's lock file came to.
struct LockFileAttempt {
    enum class Outcome {
        Taken,    // `fd` holds the lock of the file at the path
        Held,     // another process holds it
        Unusable, // the file cannot serve as the lock: `reason`
        NoFile,   // there is none, and none can be made here (a read-only directory)
    };
    Outcome outcome = Outcome::NoFile;
    int fd = -1;
    dev_t device = 0;
    ino_t inode = 0;
    QString reason;
};

bool sameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Failures to make a file that mean the directory cannot hold one: it is on a
// read-only disk, this user may not write there, or there is no room.
bool cannotMakeFilesThere(int error)
{
    return error == EROFS || error == EACCES || error == EPERM || error == ENOENT || error == ENOSPC ||
           error == EDQUOT;
}

// Opens the lock file at `path`, made when missing, and locks it without
// waiting. Makes nothing else and changes nothing but a new lock file's mode
// and that of one of this user's made under a strict umask.
LockFileAttempt lockFileAt(const QByteArray& path)
{
    using Outcome = LockFileAttempt::Outcome;
    for (int attempt = 0; attempt < kLockAttempts; ++attempt) {
        struct stat named {};
        int fd = -1;
        if (::lstat(path.constData(), &named) != 0) {
            if (errno != ENOENT)
                return {Outcome::Unusable, -1, 0, 0, systemReason(errno)};
            fd = ::open(path.constData(), O_RDONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kLockFileMode);
            if (fd < 0) {
                if (errno == EEXIST)
                    continue; // made by another start meanwhile: look again
                if (cannotMakeFilesThere(errno))
                    return {};
                return {Outcome::Unusable, -1, 0, 0, systemReason(errno)};
            }
            // The umask may have taken the others' read permission away.
            (void)::fchmod(fd, kLockFileMode);
        } else {
            if (S_ISLNK(named.st_mode))
                return {Outcome::Unusable, -1, 0, 0, msg::kLockFileIsLink};
            if (!S_ISREG(named.st_mode))
                return {Outcome::Unusable, -1, 0, 0, msg::kLockFileNotRegular};
            fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
            if (fd < 0) {
                if (errno == ENOENT || errno == ELOOP)
                    continue; // replaced meanwhile: look again
                return {Outcome::Unusable, -1, 0, 0, systemReason(errno)};
            }
        }
        struct stat opened {};
        if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode) || (named.st_ino != 0 && !sameFile(named, opened))) {
            ::close(fd);
            continue;
        }
        // A lock file of this user's, made by an older start under a strict umask,
        // becomes one for everyone.
        if (opened.st_uid == ::geteuid() && (opened.st_mode & 07777) != kLockFileMode)
            (void)::fchmod(fd, kLockFileMode);
        int locked = ::flock(fd, LOCK_EX | LOCK_NB);
        if (locked != 0 && errno == EBADF) {
            // NFS lends flock its byte-range locks, whose exclusive kind needs a
            // descriptor open for writing: where this user may write, try that.
            const int writable = ::open(path.constData(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
            struct stat reopened {};
            if (writable >= 0 && ::fstat(writable, &reopened) == 0 && sameFile(reopened, opened)) {
                ::close(fd);
                fd = writable;
                locked = ::flock(fd, LOCK_EX | LOCK_NB);
            } else {
                if (writable >= 0)
                    ::close(writable);
                errno = EBADF;
            }
        }
        if (locked != 0) {
            const int error = errno;
            ::close(fd);
            if (error == EWOULDBLOCK)
                return {Outcome::Held, -1, 0, 0, {}};
            return {Outcome::Unusable, -1, 0, 0, systemReason(error)};
        }
        // The lock is worth something only on the file the path names: one
        // renamed over it or removed meanwhile is locked by nobody.
        struct stat now {};
        if (::lstat(path.constData(), &now) != 0 || !sameFile(now, opened)) {
            ::close(fd);
            continue;
        }
        return {Outcome::Taken, fd, opened.st_dev, opened.st_ino, {}};
    }
    return {Outcome::Unusable, -1, 0, 0, msg::kLockFileKeptReplaced};
}

QString canonicalDirectory(const QString& programDir)
{
    const QFileInfo info(programDir);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

// False when `path` does not fit a socket address (108 bytes on Linux).
bool toSocketAddress(const QString& path, sockaddr_un& address)
{
    const QByteArray encoded = QFile::encodeName(path);
    if (encoded.isEmpty() || encoded.size() >= qsizetype(sizeof(address.sun_path)))
        return false;
    std::memset(&address, 0, sizeof(address));
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, encoded.constData(), encoded.size());
    return true;
}

// A non-blocking listening socket at `path`, or -1. It is bound and made
// owner-only in a private directory beside `path` (its path shorter than
// `path`'s) and only then moved into place, over any socket an ended instance
// left, so that nobody else can connect in between.
int listenAt(const QString& path)
{
    sockaddr_un address;
    if (!toSocketAddress(path, address))
        return -1;
    const QTemporaryDir staging(QFileInfo(path).path() + QStringLiteral("/zizidoza-XXXXXX"));
    if (!staging.isValid() || !toSocketAddress(staging.filePath(QStringLiteral("s")), address))
        return -1;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    const bool listening = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0 &&
                           ::listen(fd, kPendingConnections) == 0 && ::chmod(address.sun_path, kOwnerOnly) == 0 &&
                           ::rename(address.sun_path, QFile::encodeName(path).constData()) == 0;
    if (!listening) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// A stream socket connected to the one at `path`, made with the extra `flags`
// of socket(2); -1 when nobody listens there.
int connectTo(const QString& path, int flags)
{
    sockaddr_un address;
    if (!toSocketAddress(path, address))
        return -1;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | flags, 0);
    if (fd < 0)
        return -1;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Sends on a blocking `fd` give up after kRequestMilliseconds: a peer that
// stopped reading cannot hold this process up for ever.
void limitSendTime(int fd)
{
    const timeval timeout{kRequestMilliseconds / 1000, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof(timeout));
}

// Asks the instance listening at `path` to come forward; false when none
// could be reached just now.
bool askToComeForward(const QString& path)
{
    // Non-blocking: an instance that accepts nothing cannot hold this start up.
    const int fd = connectTo(path, SOCK_NONBLOCK);
    if (fd < 0)
        return false;
    // The connection is the request; the words only say what it is. A peer that
    // has already closed costs an error here, never a signal.
    (void)::send(fd, kComeForward, sizeof(kComeForward) - 1, MSG_NOSIGNAL);
    ::close(fd);
    return true;
}

// Sends every byte, waiting as long as the socket's send timeout; false when
// the peer is gone or time ran out.
bool sendAll(int fd, const QByteArray& bytes)
{
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t sent = ::send(fd, data, static_cast<size_t>(left), MSG_NOSIGNAL);
        if (sent < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += sent;
        left -= sent;
    }
    return true;
}

// Waits until `fd` has bytes and appends them to `buffer`; false when the
// deadline passes or the peer closes first.
bool receiveMore(int fd, QByteArray& buffer, const QDeadlineTimer& deadline)
{
    for (;;) {
        pollfd readable{fd, POLLIN, 0};
        const int ready = ::poll(&readable, 1, static_cast<int>(std::min<qint64>(deadline.remainingTime(), 1 << 30)));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return false;
        char bytes[65536];
        const ssize_t n = ::recv(fd, bytes, sizeof(bytes), 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        buffer.append(bytes, n);
        return true;
    }
}

// Reads from `fd` into `buffer` until it holds a line; takes the line from it,
// without its "\n". std::nullopt when the deadline passes or the peer closes first.
std::optional<QByteArray> receiveLine(int fd, QByteArray& buffer, const QDeadlineTimer& deadline)
{
    qsizetype end;
    while ((end = buffer.indexOf('\n')) < 0)
        if (!receiveMore(fd, buffer, deadline))
            return std::nullopt;
    QByteArray line = buffer.left(end);
    buffer.remove(0, end + 1);
    return line;
}

// Reads from `fd` into `buffer` until it holds `count` bytes; false when the
// deadline passes or the peer closes first.
bool receiveBytes(int fd, QByteArray& buffer, qsizetype count, const QDeadlineTimer& deadline)
{
    while (buffer.size() < count)
        if (!receiveMore(fd, buffer, deadline))
            return false;
    return true;
}

// Reads "N" as a byte count no larger than `limit`; -1 when it is not one.
qsizetype byteCount(const QByteArray& text, qsizetype limit)
{
    bool ok = false;
    const qlonglong count = text.toLongLong(&ok);
    return ok && count >= 0 && count <= limit && text == QByteArray::number(count) ? qsizetype(count) : -1;
}

} // namespace

class InstanceRequest;

// The hand-overs of a running instance: the one being read and answered, and
// those that wait their turn, unread, in order of arrival.
struct ImportTurns {
    InstanceRequest* current = nullptr;
    std::deque<InstanceRequest*> waiting;
};

// One connection to the running instance, from its acceptance until it is
// answered; it deletes itself then.
class InstanceRequest final : public QObject {
public:
    InstanceRequest(int fd, SingleInstance* instance, std::function<void()> comeForward,
                    const SingleInstance::ImportHandler& importHandler, const SingleInstance::SyncHandler& syncHandler,
                    std::shared_ptr<ImportTurns> turns)
        : QObject(instance), m_fd(fd), m_comeForward(std::move(comeForward)), m_importHandler(importHandler),
          m_syncHandler(syncHandler), m_turns(std::move(turns))
    {
        limitSendTime(m_fd);
        m_readable = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
        connect(m_readable, &QSocketNotifier::activated, this, &InstanceRequest::readMore);
        // A connection that says nothing for long is dropped; one that waits for
        // its turn is the command's to give up.
        m_idle = new QTimer(this);
        m_idle->setSingleShot(true);
        connect(m_idle, &QTimer::timeout, this, &InstanceRequest::finish);
        m_idle->start(kRequestMilliseconds);
    }
    ~InstanceRequest() override
    {
        leaveTurns();
        ::close(m_fd);
    }

private:
    enum class Stage { Asking, Waiting, ReadingFile, AwaitingGo, Done };

    // Up to `most` bytes more, appended to `into`; false when the connection is
    // over (closed, or failed), true otherwise, with or without bytes.
    bool receiveInto(QByteArray& into, qsizetype most)
    {
        char bytes[65536];
        const ssize_t n = ::recv(m_fd, bytes, static_cast<size_t>(std::min<qsizetype>(most, sizeof(bytes))), MSG_DONTWAIT);
        if (n < 0)
            return errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK;
        if (n == 0)
            return false;
        into.append(bytes, n);
        return true;
    }

    void readMore()
    {
        bool open = true;
        switch (m_stage) {
        case Stage::Asking:
            open = receiveInto(m_buffer, kLongestRequestLine + 1 - m_buffer.size());
            break;
        case Stage::ReadingFile:
            open = receiveInto(m_file, m_size - m_file.size());
            break;
        case Stage::AwaitingGo:
            open = receiveInto(m_buffer, kLongestRequestLine);
            break;
        case Stage::Waiting:
        case Stage::Done:
            return;
        }
        if (!open) {
            // Closed: a start that only connected (as older ones do) asks to come
            // forward; an import not yet told to go is dropped unapplied.
            if (m_stage == Stage::Asking && m_buffer.isEmpty())
                m_comeForward();
            finish();
            return;
        }
        handle();
    }

    void handle()
    {
        if (m_stage == Stage::Asking) {
            const qsizetype end = m_buffer.indexOf('\n');
            if (end < 0) {
                if (m_buffer.size() > kLongestRequestLine)
                    finish();
                return;
            }
            const QByteArray line = m_buffer.left(end);
            m_buffer.remove(0, end + 1);
            if (line == "forward") {
                m_comeForward();
                finish();
                return;
            }
            const QList<QByteArray> words = line.split(' ');
            m_sync = words[0] == "sync" &&
                     (words.size() == 2 || (words.size() == 3 && words[2] == "allow-deletions"));
            m_allowDeletions = m_sync && words.size() == 3;
            m_size = words.size() == 2 && words[0] == "import" ? byteCount(words[1], kMaxHandedOverBytes)
                     : m_sync                                  ? byteCount(words[1], kMaxPasswordBytes)
                                                               : -1;
            if (m_size < 0) {
                finish();
                return;
            }
            m_stage = Stage::Waiting;
            if (m_turns->current) {
                m_readable->setEnabled(false);
                m_idle->stop();
                m_turns->waiting.push_back(this);
                return;
            }
            startReading();
        }
        if (m_stage == Stage::ReadingFile) {
            if (m_file.size() < m_size)
                return;
            m_idle->start(kRequestMilliseconds);
            if (!sendAll(m_fd, QByteArrayLiteral("accepted\n"))) {
                finish();
                return;
            }
            m_stage = Stage::AwaitingGo;
        }
        if (m_stage == Stage::AwaitingGo) {
            if (!m_buffer.startsWith("go\n")) {
                if (m_buffer.size() >= 3)
                    finish();
                return;
            }
            // The work starts here, once: nothing more is read, the connection
            // waits for its answer however long the work takes (it may run in
            // another process), and the answer ends it.
            m_stage = Stage::Done;
            m_readable->setEnabled(false);
            m_idle->stop();
            const QPointer<InstanceRequest> alive(this);
            if (m_sync) {
                if (!m_syncHandler) {
                    reply({msg::kSyncNotTaken, 2});
                    return;
                }
                const QByteArray password = std::exchange(m_file, QByteArray());
                SyncHandedOver round;
                if (!password.isEmpty())
                    round.password = QString::fromUtf8(password);
                round.allowDeletions = m_allowDeletions;
                m_syncHandler(round, [alive](const InstanceAnswer& answer) {
                                  if (alive)
                                      alive->reply(answer);
                              });
                return;
            }
            if (!m_importHandler) {
                reply({msg::kImportNotTaken, 2});
                return;
            }
            m_importHandler(std::exchange(m_file, QByteArray()), [alive](const InstanceAnswer& answer) {
                if (alive)
                    alive->reply(answer);
            });
        }
    }

    void reply(const InstanceAnswer& answer)
    {
        if (m_replied)
            return;
        m_replied = true;
        const QByteArray text = answer.text.toUtf8();
        (void)sendAll(m_fd, "reply " + QByteArray::number(answer.exitCode) + ' ' + QByteArray::number(text.size()) +
                                '\n' + text);
        finish();
    }

    // This connection's turn to hand its file over: what came after its first
    // line is the file's beginning.
    void startReading()
    {
        m_turns->current = this;
        m_stage = Stage::ReadingFile;
        // Room for the whole file at once, so that it is never copied as it grows;
        // memory the kernel lends only as the bytes arrive.
        m_file.reserve(m_size);
        m_file.append(m_buffer.left(m_size));
        m_buffer.remove(0, std::min(m_size, m_buffer.size()));
        m_readable->setEnabled(true);
        m_idle->start(kRequestMilliseconds);
    }

    // Gives the turn up, if this connection has it, to the first one waiting.
    void leaveTurns()
    {
        auto& waiting = m_turns->waiting;
        waiting.erase(std::remove(waiting.begin(), waiting.end(), this), waiting.end());
        if (m_turns->current != this)
            return;
        m_turns->current = nullptr;
        if (waiting.empty())
            return;
        InstanceRequest* next = waiting.front();
        waiting.pop_front();
        next->m_turns->current = next;
        // Its reading starts from the event loop, not inside this one's handler.
        QMetaObject::invokeMethod(
            next,
            [next] {
                next->startReading();
                next->handle();
            },
            Qt::QueuedConnection);
    }

    void finish()
    {
        m_stage = Stage::Done;
        m_readable->setEnabled(false);
        m_idle->stop();
        m_file = QByteArray();
        leaveTurns();
        deleteLater();
    }

    int m_fd;
    std::function<void()> m_comeForward;
    SingleInstance::ImportHandler m_importHandler;
    SingleInstance::SyncHandler m_syncHandler;
    bool m_sync = false; // a sync round, its payload the password
    bool m_allowDeletions = false;
    bool m_replied = false;
    std::shared_ptr<ImportTurns> m_turns;
    QSocketNotifier* m_readable = nullptr;
    QTimer* m_idle = nullptr;
    Stage m_stage = Stage::Asking;
    QByteArray m_buffer;
    qsizetype m_size = 0;
    QByteArray m_file;
};


QString instanceKey(const QString& programDir)
{
    const QByteArray hash =
        QCryptographicHash::hash(canonicalDirectory(programDir).toUtf8(), QCryptographicHash::Sha256).toHex();
    return QStringLiteral("zizidoza-") + QString::fromLatin1(hash.left(kHashCharacters));
}

SingleInstance::SingleInstance(const QString& programDir, std::chrono::milliseconds reachTime,
                               const QString& runtimeDir, QObject* parent)
    : QObject(parent), m_programDir(programDir), m_key(instanceKey(programDir)), m_runtimeDir(runtimeDir),
      m_reachTime(reachTime), m_importTurns(std::make_shared<ImportTurns>())
{
    if (m_runtimeDir.isEmpty())
        m_runtimeDir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    // Without a runtime directory the lock still keeps a second start away, from the
    // temporary directory: the lock and the socket always have a directory.
    if (m_runtimeDir.isEmpty() || !QDir(m_runtimeDir).exists())
        m_runtimeDir = QDir::tempPath();
}

SingleInstance::~SingleInstance()
{
    release();
}

void SingleInstance::release()
{
    delete m_lockWatch;
    m_lockWatch = nullptr;
    delete m_acceptAgain;
    m_acceptAgain = nullptr;
    delete m_requests;
    m_requests = nullptr;
    if (m_listener >= 0) {
        ::close(m_listener);
        m_listener = -1;
        QFile::remove(socketPath());
    }
    if (m_directoryLock >= 0) {
        ::close(m_directoryLock);
        m_directoryLock = -1;
    }
    if (m_lock)
        m_lock->unlock();
}

QString SingleInstance::lockFilePath() const
{
    return m_programDir + QLatin1String(kLockFileName);
}

void SingleInstance::listen()
{
    if (m_directoryLock >= 0) {
        m_lockWatch = new QFileSystemWatcher(QStringList{m_programDir}, this);
        connect(m_lockWatch, &QFileSystemWatcher::directoryChanged, this, &SingleInstance::keepLockFile);
    }
    // Without a socket (a path too long for one, say) the program still runs;
    // a later start then waits its while and ends.
    m_listener = listenAt(socketPath());
    if (m_listener < 0)
        return;
    m_requests = new QSocketNotifier(m_listener, QSocketNotifier::Read, this);
    connect(m_requests, &QSocketNotifier::activated, this, &SingleInstance::acceptRequests);
}

void SingleInstance::keepLockFile()
{
    const QByteArray path = QFile::encodeName(lockFilePath());
    struct stat named {};
    if (::lstat(path.constData(), &named) == 0 && named.st_dev == m_lockedDevice && named.st_ino == m_lockedInode)
        return;
    // The file locked so far stays locked until another is: a start that finds
    // no usable file at the path is refused anyway.
    const LockFileAttempt attempt = lockFileAt(path);
    if (attempt.outcome != LockFileAttempt::Outcome::Taken)
        return;
    ::close(m_directoryLock);
    m_directoryLock = attempt.fd;
    m_lockedDevice = attempt.device;
    m_lockedInode = attempt.inode;
}

QString SingleInstance::socketPath() const
{
    return m_runtimeDir + QLatin1Char('/') + m_key + QStringLiteral(".socket");
}

SingleInstance::Lock SingleInstance::takeLock()
{
    const LockFileAttempt attempt = lockFileAt(QFile::encodeName(lockFilePath()));
    switch (attempt.outcome) {
    case LockFileAttempt::Outcome::Taken:
        m_directoryLock = attempt.fd;
        m_lockedDevice = attempt.device;
        m_lockedInode = attempt.inode;
        m_lockFileProblem.reset();
        return Lock::Taken;
    case LockFileAttempt::Outcome::Held:
        m_lockFileProblem.reset();
        return Lock::HeldAnywhere;
    case LockFileAttempt::Outcome::Unusable:
        m_lockFileProblem = LockFileProblem{lockFilePath(), attempt.reason};
        return Lock::Unusable;
    case LockFileAttempt::Outcome::NoFile:
        break;
    }
    m_lockFileProblem.reset();
    m_lock = std::make_unique<QLockFile>(m_runtimeDir + QLatin1Char('/') + m_key + QStringLiteral(".lock"));
    // Held for the whole run, however long: only a lock whose process has gone
    // is stale.
    m_lock->setStaleLockTime(0);
    if (m_lock->tryLock(0) || m_lock->error() != QLockFile::LockFailedError)
        return Lock::Taken;
    return Lock::HeldHere;
}

bool SingleInstance::claim()
{
    Lock lock = takeLock();
    // The holder may have taken its lock an instant before it listens; or it is
    // a command that ends in a moment, and the lock is then free.
    const QDeadlineTimer deadline(m_reachTime);
    while (lock != Lock::Taken && lock != Lock::Unusable && !deadline.hasExpired()) {
        if (askToComeForward(socketPath()))
            return false;
        QThread::msleep(kRetryMilliseconds);
        lock = takeLock();
    }
    if (lock == Lock::Taken) {
        listen();
        return true;
    }
    // Only the program directory's lock is seen from other sessions.
    m_heldElsewhere = lock == Lock::HeldAnywhere;
    return false;
}

bool SingleInstance::claimForCommand()
{
    return takeLock() == Lock::Taken;
}

void SingleInstance::setImportHandler(ImportHandler handler)
{
    m_importHandler = std::move(handler);
}

void SingleInstance::setSyncHandler(SyncHandler handler)
{
    m_syncHandler = std::move(handler);
}

Handover SingleInstance::handOverImport(const QByteArray& ics)
{
    if (ics.size() > kMaxHandedOverBytes)
        return {};
    return handOver("import " + QByteArray::number(ics.size()) + '\n', ics);
}

Handover SingleInstance::handOverSync(const SyncHandedOver& round)
{
    const QByteArray bytes = round.password ? round.password->toUtf8() : QByteArray();
    if (bytes.size() > kMaxPasswordBytes)
        return {};
    return handOver("sync " + QByteArray::number(bytes.size()) + (round.allowDeletions ? " allow-deletions" : "") +
                        '\n',
                    bytes);
}

Handover SingleInstance::handOver(const QByteArray& request, const QByteArray& payload)
{
    Handover handover;
    int fd = -1;
    const QDeadlineTimer reach(m_reachTime);
    while ((fd = connectTo(socketPath(), 0)) < 0 && !reach.hasExpired())
        QThread::msleep(kRetryMilliseconds);
    if (fd < 0)
        return handover;
    limitSendTime(fd);

    QByteArray buffer;
    const bool taken = sendAll(fd, request) && sendAll(fd, payload) &&
                       receiveLine(fd, buffer, QDeadlineTimer(kAcceptMilliseconds)) == QByteArray("accepted") &&
                       sendAll(fd, QByteArrayLiteral("go\n"));
    if (!taken) {
        ::close(fd);
        return handover;
    }
    handover.outcome = Handover::Outcome::Unanswered;
    // The program answers once the import is done, however long that takes.
    const std::optional<QByteArray> header = receiveLine(fd, buffer, QDeadlineTimer(QDeadlineTimer::Forever));
    const QList<QByteArray> words = header ? header->split(' ') : QList<QByteArray>();
    bool statusOk = false;
    const int status = words.size() == 3 && words[0] == "reply" ? words[1].toInt(&statusOk) : 0;
    const qsizetype size = statusOk ? byteCount(words[2], kMaxHandedOverBytes) : -1;
    if (size >= 0 && receiveBytes(fd, buffer, size, QDeadlineTimer(kRequestMilliseconds))) {
        handover.outcome = Handover::Outcome::Answered;
        handover.answer = {QString::fromUtf8(buffer.left(size)), status};
    }
    ::close(fd);
    return handover;
}

// Each connection is one request, read as it comes (InstanceRequest).
void SingleInstance::acceptRequests()
{
    for (;;) {
        const int fd = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0) {
            new InstanceRequest(fd, this, [this] { emit activationRequested(); }, m_importHandler, m_syncHandler,
                                m_importTurns);
            continue;
        }
        if (errno == EINTR || errno == ECONNABORTED)
            continue;
        // A failure (out of descriptors, out of memory) that would otherwise wake
        // this at once again and again: the connection waits in the queue until
        // accepting resumes.
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            pauseAccepting();
        return;
    }
}

void SingleInstance::pauseAccepting()
{
    m_requests->setEnabled(false);
    if (!m_acceptAgain) {
        m_acceptAgain = new QTimer(this);
        m_acceptAgain->setSingleShot(true);
        m_acceptAgain->setInterval(kAcceptPauseMilliseconds);
        connect(m_acceptAgain, &QTimer::timeout, this, [this] {
            m_requests->setEnabled(true);
            acceptRequests();
        });
    }
    m_acceptAgain->start();
}
