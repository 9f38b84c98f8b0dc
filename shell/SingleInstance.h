#pragma once
// One running program per program directory, whoever starts it. The first start
// takes a lock (flock) on the file ".lock" inside the program directory, before
// anything there is read or written, and listens on a local socket in the user's
// runtime directory, named after the program directory. A later start finds the
// lock taken and asks the running one through the socket to come forward; when it
// cannot reach it (the program runs in another session, or for another user) it
// tells so. Either way it ends without having touched a file of the program
// directory. The kernel releases the lock when the process ends, however it ends.
//
// Where no lock file can be made or locked (a read-only program directory), the
// lock is taken in the runtime directory instead: starts of one session still
// find each other.
//
// The socket is a plain Unix-domain stream socket watched by a QSocketNotifier,
// made reachable by its owner only: Qt Network, with the libraries it brings, is
// not loaded at every start for it.

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class QLockFile;
class QSocketNotifier;

// The name the lock and the socket of `programDir` bear: the same for every
// spelling of the directory's path (relative, with "..", through a symbolic link).
QString instanceKey(const QString& programDir);

class SingleInstance final : public QObject {
    Q_OBJECT
public:
    // `runtimeDir` holds the lock and the socket; empty for the user's runtime
    // directory.
    explicit SingleInstance(const QString& programDir, const QString& runtimeDir = QString(),
                            QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when this process is now the program directory's one instance. False
    // when another instance runs; it has been asked to come forward, unless
    // heldElsewhere().
    bool claim();

    // After claim() returned false: the program directory is locked by a running
    // program that could not be reached (another session's or user's).
    bool heldElsewhere() const { return m_heldElsewhere; }

    // Gives the lock and the socket up, for a process about to end at once
    // without running destructors. Also done on destruction.
    void release();

signals:
    // A later start asked this instance to bring its window forward.
    void activationRequested();

private:
    void acceptRequests();
    // Locks the program directory's lock file; std::nullopt when there is none to lock.
    std::optional<bool> lockProgramDirectory();
    void listen(const QString& socketPath);

    QString m_programDir;
    QString m_key;
    QString m_runtimeDir;
    int m_directoryLock = -1;              // the program directory's lock file, locked
    std::unique_ptr<QLockFile> m_lock;     // the runtime directory's, where the other cannot be had
    bool m_heldElsewhere = false;
    QString m_socketPath;                  // where this instance listens; empty when it does not
    int m_listener = -1;                   // the listening socket's descriptor
    QSocketNotifier* m_requests = nullptr; // tells when a later start connects
};
