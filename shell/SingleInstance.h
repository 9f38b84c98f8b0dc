#pragma once
// One running program per program directory. The first start takes a lock named
// after the program directory and listens on a local socket of the same name; a
// later start finds the lock taken, asks the running one through the socket to
// come forward, and ends without having touched a file of the program
// directory. Both live in the user's runtime directory, so the lock and the
// socket are the user's own; the socket is made reachable by its owner only.
//
// The socket is a plain Unix-domain stream socket watched by a QSocketNotifier:
// Qt Network, with the libraries it brings, is not loaded at every start for it.

#include <QObject>
#include <QString>

#include <memory>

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
    // when another instance runs; it has been asked to come forward.
    bool claim();

    // Gives the lock and the socket up, for a process about to end at once
    // without running destructors. Also done on destruction.
    void release();

signals:
    // A later start asked this instance to bring its window forward.
    void activationRequested();

private:
    void acceptRequests();

    QString m_key;
    QString m_runtimeDir;
    std::unique_ptr<QLockFile> m_lock;
    QString m_socketPath;                  // where this instance listens; empty when it does not
    int m_listener = -1;                   // the listening socket's descriptor
    QSocketNotifier* m_requests = nullptr; // tells when a later start connects
};
