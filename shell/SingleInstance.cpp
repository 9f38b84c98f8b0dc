#include "shell/SingleInstance.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QThread>

namespace {

// How long a later start keeps trying to reach the running instance, which may
// have taken its lock an instant before it listens.
constexpr int kReachMilliseconds = 3000;
constexpr int kRetryMilliseconds = 50;
constexpr int kHashCharacters = 32;
constexpr char kComeForward[] = "forward\n";

QString canonicalDirectory(const QString& programDir)
{
    const QFileInfo info(programDir);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

} // namespace

QString instanceKey(const QString& programDir)
{
    const QByteArray hash =
        QCryptographicHash::hash(canonicalDirectory(programDir).toUtf8(), QCryptographicHash::Sha256).toHex();
    return QStringLiteral("zizidoza-") + QString::fromLatin1(hash.left(kHashCharacters));
}

SingleInstance::SingleInstance(const QString& programDir, const QString& runtimeDir, QObject* parent)
    : QObject(parent), m_key(instanceKey(programDir)), m_runtimeDir(runtimeDir)
{
    if (m_runtimeDir.isEmpty())
        m_runtimeDir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    // Without a runtime directory the lock still keeps a second start away, from the
    // temporary directory.
    if (m_runtimeDir.isEmpty() || !QDir(m_runtimeDir).exists())
        m_runtimeDir = QDir::tempPath();
}

SingleInstance::~SingleInstance() = default;

void SingleInstance::release()
{
    if (m_server)
        m_server->close();
    if (m_lock)
        m_lock->unlock();
}

bool SingleInstance::claim()
{
    if (m_runtimeDir.isEmpty() || !QDir(m_runtimeDir).exists())
        return true;
    const QString base = m_runtimeDir + QLatin1Char('/') + m_key;
    const QString socketName = base + QStringLiteral(".socket");

    m_lock = std::make_unique<QLockFile>(base + QStringLiteral(".lock"));
    // Held for the whole run, however long: only a lock whose process has gone
    // is stale.
    m_lock->setStaleLockTime(0);
    if (m_lock->tryLock(0)) {
        // A socket left by an instance that ended without removing it.
        QLocalServer::removeServer(socketName);
        m_server = new QLocalServer(this);
        m_server->setSocketOptions(QLocalServer::UserAccessOption);
        connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::acceptRequests);
        m_server->listen(socketName);
        return true;
    }
    if (m_lock->error() != QLockFile::LockFailedError)
        return true;

    const QDeadlineTimer deadline(kReachMilliseconds);
    while (!deadline.hasExpired()) {
        QLocalSocket socket;
        socket.connectToServer(socketName);
        if (socket.waitForConnected(kRetryMilliseconds)) {
            socket.write(kComeForward);
            socket.waitForBytesWritten(kRetryMilliseconds);
            socket.disconnectFromServer();
            return false;
        }
        QThread::msleep(kRetryMilliseconds);
    }
    return false;
}

void SingleInstance::acceptRequests()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        if (socket->state() == QLocalSocket::UnconnectedState)
            socket->deleteLater();
        else
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        emit activationRequested();
    }
}
