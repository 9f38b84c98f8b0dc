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
// The lock file is one for every user of the folder: it is made readable by all
// (mode 0644, whatever the umask) and opened read-only, since flock needs no
// write access, and never through a symbolic link. A lock file that is there but
// cannot be opened, is a link or is not a regular file stops a start, which then
// touches nothing: running beside a program it cannot see would let the two
// overwrite each other's files. After the lock is taken the path is looked at
// again, and the lock taken anew if the file was replaced meanwhile; the running
// program watches the folder and takes the lock of a file put in its place.
//
// Only where no lock file can be made (a read-only program directory, one this
// user may not write to) is the lock taken in the runtime directory instead:
// starts of one session still find each other.
//
// A command that must not run beside the program on the same folder (an
// import) takes the same lock without listening, so that no program starts
// while it runs; when a program holds the lock, the command hands its work to
// that program through the socket instead, and prints the program's answer.
//
// The socket is a plain Unix-domain stream socket watched by a QSocketNotifier,
// made reachable by its owner only: Qt Network, with the libraries it brings, is
// not loaded at every start for it. What goes through it, each line ending in
// "\n", numbers in decimal:
//
//   a later start:      "forward"                          (or nothing at all)
//   an import:          "import N", then the N bytes of the iCalendar file
//   a sync round:       "sync N" or "sync N allow-deletions" (past the
//                       mass-deletion guard, this once), then the N bytes (at
//                       most 4096) of the password in UTF-8 (N = 0: none
//                       given, the keyring's)
//     the program:      "accepted"
//     the command:      "go"
//     the program:      "reply STATUS N", then N bytes of UTF-8 text
//
// The program does nothing with a hand-over until "go": a command that gave up
// waiting for "accepted" has closed the connection, and its file is dropped.
// It reads one hand-over at a time: a second one waits, unread, until the first is
// answered, so that hand-overs hold at most one file (of at most 256 MiB) in
// memory however many come at once. A password handed over is kept by the
// program for that round only, in memory. When the process runs out of descriptors
// it stops accepting for a moment and tries again.

#include <QByteArray>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QFileSystemWatcher;
class QLockFile;
class QSocketNotifier;
class QTimer;
struct ImportTurns;

// How long a later start keeps trying to reach the running program, which may
// have taken its lock an instant before it listens, or be a command that ends
// in a moment: the program's own value. Tests hand in shorter ones.
inline constexpr std::chrono::milliseconds kReachTime{3000};

// Why the program directory's lock file cannot serve as the lock.
struct LockFileProblem {
    QString path;   // the lock file
    QString reason; // in words
};

// What the running program answers a command handed to it.
struct InstanceAnswer {
    QString text;     // what the command prints
    int exitCode = 0; // the command's exit status
};

// A sync round a command hands to the running program.
struct SyncHandedOver {
    std::optional<QString> password; // the one the command was given; nullopt: the keyring's
    bool allowDeletions = false;     // past the mass-deletion guard, this once
};

// How handing an import over to the running program went.
struct Handover {
    enum class Outcome {
        Unreachable, // no program answered: nothing was handed over, nothing changed
        Unanswered,  // the program took the file but gave no answer (it ended meanwhile)
        Answered,
    };
    Outcome outcome = Outcome::Unreachable;
    InstanceAnswer answer; // when Answered
};

// The name the lock and the socket of `programDir` bear: the same for every
// spelling of the directory's path (relative, with "..", through a symbolic link).
QString instanceKey(const QString& programDir);

class SingleInstance final : public QObject {
    Q_OBJECT
public:
    // `runtimeDir` holds the socket (and the lock, where the program directory
    // cannot); empty for the user's runtime directory. `reachTime` is how long a
    // later start or a command keeps trying to reach the running program
    // (kReachTime for the program).
    SingleInstance(const QString& programDir, std::chrono::milliseconds reachTime,
                   const QString& runtimeDir = QString(), QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when this process is now the program directory's one instance. False
    // when another instance runs; it has been asked to come forward, unless
    // heldElsewhere(). False too, with nothing asked, when lockFileProblem().
    bool claim();

    // After claim() returned false: the program directory is locked by a running
    // program that could not be reached (another session's or user's).
    bool heldElsewhere() const { return m_heldElsewhere; }

    // After claim() or claimForCommand() returned false: the lock file is there
    // but cannot serve as the lock (it cannot be opened, is a symbolic link or is
    // not a regular file). Nothing was made or changed, in the program directory
    // or the runtime directory.
    const std::optional<LockFileProblem>& lockFileProblem() const { return m_lockFileProblem; }

    // For a command: takes the lock as claim() does, without listening, so that
    // a program started meanwhile finds the directory in use. True when taken;
    // false when a program (or another command) holds it, or lockFileProblem().
    bool claimForCommand();

    // After claimForCommand() returned false: hands the iCalendar file `ics` to
    // the running program and waits for its answer. Gives up, with nothing
    // handed over, when the program cannot be reached or does not take the file
    // within a few seconds; once it has taken it, waits for its answer as long
    // as the program runs.
    Handover handOverImport(const QByteArray& ics);
    // As handOverImport, for a sync round run by the running program.
    Handover handOverSync(const SyncHandedOver& round);

    // The running program's work on an import handed to it; set by the
    // program. It answers through `reply`, at once or later from the event
    // loop (the work may run in another process meanwhile), once; the
    // connection, and the turn of the hand-overs waiting, wait for it. Without
    // a handler, handed-over imports are refused.
    using ImportReply = std::function<void(const InstanceAnswer& answer)>;
    using ImportHandler = std::function<void(const QByteArray& ics, ImportReply reply)>;
    void setImportHandler(ImportHandler handler);
    // The running program's work on a sync round handed to it, answered as an
    // import is. Without a handler, handed-over rounds are refused.
    using SyncHandler = std::function<void(const SyncHandedOver& round, ImportReply reply)>;
    void setSyncHandler(SyncHandler handler);

    // Gives the lock and the socket up, for a process about to end at once
    // without running destructors. Also done on destruction.
    void release();

signals:
    // A later start asked this instance to bring its window forward.
    void activationRequested();

private:
    enum class Lock {
        Taken,         // this process holds the lock (or there is none to take)
        HeldHere,      // held by a process of this session, through the runtime directory
        HeldAnywhere,  // the program directory's lock is held, by any session
        Unusable,      // the lock file cannot serve: m_lockFileProblem
    };
    Lock takeLock();
    void acceptRequests();
    void pauseAccepting();
    void listen();
    // Takes the lock of the file now at the lock file's path, when it is no longer
    // the one this process holds (replaced or removed while the program runs).
    void keepLockFile();
    QString lockFilePath() const;
    QString socketPath() const;

    QString m_programDir;
    QString m_key;
    QString m_runtimeDir;
    std::chrono::milliseconds m_reachTime;
    int m_directoryLock = -1;              // the program directory's lock file, locked
    quint64 m_lockedDevice = 0;            // and the file's device and inode
    quint64 m_lockedInode = 0;
    std::unique_ptr<QLockFile> m_lock;     // the runtime directory's, where the other cannot be had
    bool m_heldElsewhere = false;
    std::optional<LockFileProblem> m_lockFileProblem;
    QFileSystemWatcher* m_lockWatch = nullptr; // on the program directory, while listening
    int m_listener = -1;                   // the socket listening at socketPath(); -1 when none does
    QSocketNotifier* m_requests = nullptr; // tells when a later start connects
    QTimer* m_acceptAgain = nullptr;       // resumes accepting after a shortage of descriptors
    std::shared_ptr<ImportTurns> m_importTurns; // the hand-over being read, and those waiting
    ImportHandler m_importHandler;
    SyncHandler m_syncHandler;

    Handover handOver(const QByteArray& request, const QByteArray& payload);
};
