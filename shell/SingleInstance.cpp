#include "shell/SingleInstance.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// How long a later start keeps trying to reach the running instance, which may
// have taken its lock an instant before it listens.
constexpr int kReachMilliseconds = 3000;
constexpr int kRetryMilliseconds = 50;
constexpr int kHashCharacters = 32;
constexpr char kComeForward[] = "forward\n";
// Connections a running instance lets wait before it accepts them.
constexpr int kPendingConnections = 8;
// The socket's permissions: its owner may connect, nobody else.
constexpr mode_t kOwnerOnly = S_IRWXU;
// The lock file inside the program directory; it holds nothing.
constexpr char kLockFileName[] = "/.lock";
constexpr mode_t kLockFileMode = 0644;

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

// Asks the instance listening at `path` to come forward; false when none
// could be reached just now.
bool askToComeForward(const QString& path)
{
    sockaddr_un address;
    if (!toSocketAddress(path, address))
        return false;
    // Non-blocking: an instance that accepts nothing cannot hold this start up.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const bool reached = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    // The connection is the request; the words only say what it is. A peer that
    // has already closed costs an error here, never a signal.
    if (reached)
        (void)::send(fd, kComeForward, sizeof(kComeForward) - 1, MSG_NOSIGNAL);
    ::close(fd);
    return reached;
}

} // namespace

QString instanceKey(const QString& programDir)
{
    const QByteArray hash =
        QCryptographicHash::hash(canonicalDirectory(programDir).toUtf8(), QCryptographicHash::Sha256).toHex();
    return QStringLiteral("zizidoza-") + QString::fromLatin1(hash.left(kHashCharacters));
}

SingleInstance::SingleInstance(const QString& programDir, const QString& runtimeDir, QObject* parent)
    : QObject(parent), m_programDir(programDir), m_key(instanceKey(programDir)), m_runtimeDir(runtimeDir)
{
    if (m_runtimeDir.isEmpty())
        m_runtimeDir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    // Without a runtime directory the lock still keeps a second start away, from the
    // temporary directory.
    if (m_runtimeDir.isEmpty() || !QDir(m_runtimeDir).exists())
        m_runtimeDir = QDir::tempPath();
}

SingleInstance::~SingleInstance()
{
    release();
}

void SingleInstance::release()
{
    delete m_requests;
    m_requests = nullptr;
    if (m_listener >= 0) {
        ::close(m_listener);
        m_listener = -1;
        QFile::remove(m_socketPath);
        m_socketPath.clear();
    }
    if (m_directoryLock >= 0) {
        ::close(m_directoryLock);
        m_directoryLock = -1;
    }
    if (m_lock)
        m_lock->unlock();
}

std::optional<bool> SingleInstance::lockProgramDirectory()
{
    const QByteArray path = QFile::encodeName(m_programDir + QLatin1String(kLockFileName));
    // A lock file that is there can be locked read-only, on a read-only disk too.
    // A link in its place is not followed: the lock then falls back.
    int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, kLockFileMode);
    if (fd < 0)
        fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return std::nullopt;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        m_directoryLock = fd;
        return true;
    }
    const bool taken = errno == EWOULDBLOCK;
    ::close(fd);
    if (!taken)
        return std::nullopt;
    return false;
}

void SingleInstance::listen(const QString& socketPath)
{
    // Without a socket (a path too long for one, say) the program still runs;
    // a later start then waits its while and ends.
    m_listener = listenAt(socketPath);
    if (m_listener < 0)
        return;
    m_socketPath = socketPath;
    m_requests = new QSocketNotifier(m_listener, QSocketNotifier::Read, this);
    connect(m_requests, &QSocketNotifier::activated, this, &SingleInstance::acceptRequests);
}

bool SingleInstance::claim()
{
    const bool hasRuntimeDir = !m_runtimeDir.isEmpty() && QDir(m_runtimeDir).exists();
    const QString base = m_runtimeDir + QLatin1Char('/') + m_key;
    const QString socketPath = base + QStringLiteral(".socket");

    const std::optional<bool> locked = lockProgramDirectory();
    if (locked == true) {
        if (hasRuntimeDir)
            listen(socketPath);
        return true;
    }
    if (!locked) {
        if (!hasRuntimeDir)
            return true;
        m_lock = std::make_unique<QLockFile>(base + QStringLiteral(".lock"));
        // Held for the whole run, however long: only a lock whose process has gone
        // is stale.
        m_lock->setStaleLockTime(0);
        if (m_lock->tryLock(0)) {
            listen(socketPath);
            return true;
        }
        if (m_lock->error() != QLockFile::LockFailedError)
            return true;
    }

    // The holder may have taken its lock an instant before it listens.
    const QDeadlineTimer deadline(kReachMilliseconds);
    while (hasRuntimeDir && !deadline.hasExpired()) {
        if (askToComeForward(socketPath))
            return false;
        QThread::msleep(kRetryMilliseconds);
    }
    // Only the program directory's lock is seen from other sessions.
    m_heldElsewhere = locked == false;
    return false;
}

// Each connection is one request; nothing is read from it.
void SingleInstance::acceptRequests()
{
    for (;;) {
        const int fd = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0) {
            ::close(fd);
            emit activationRequested();
            continue;
        }
        if (errno == EINTR || errno == ECONNABORTED)
            continue;
        // Nothing more waiting; or a failure (out of descriptors) that would
        // otherwise wake this at once again and again: requests stop coming.
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            m_requests->setEnabled(false);
        return;
    }
}
