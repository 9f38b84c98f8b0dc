// One instance per program directory: a later start on the same directory asks
// the running one to come forward and ends without touching a file; one from
// another session (another runtime directory) or another user cannot reach it,
// tells the user and ends, touching nothing either; other directories run side
// by side; a lock left by an instance that died is taken. The lock file is one
// for every user, whatever the umask; one that cannot serve (a link, not a
// regular file) stops a start; one replaced while the program runs is locked
// again. Hand-overs are read one at a time, and accepting survives a shortage
// of descriptors.

#include "PortableProgram.h"
#include "ProgramProcess.h"
#include "ReadOnlyTree.h"
#include "WindowFixture.h"

#include "records/Messages.h"
#include "records/RecordFile.h"
#include "shellrules/SingleInstance.h"
#include "shell/WindowsShim.h"

#include <QDirIterator>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>

#include <atomic>
#include <cerrno>
#include <thread>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

const QDateTime kStart(QDate(2026, 12, 20), QTime(8, 59));
// Long enough for a claim to reach an instance of this process, short enough
// that one which cannot be reached costs little.
constexpr std::chrono::milliseconds kShortReach{300};
const QString kLockFileUnusable = QStringLiteral("このプログラムフォルダーのロックファイルを開けません。");
const QString kDirectoryInUse = QStringLiteral("このプログラムフォルダーは、ほかで動いている ZIzidoza が使用中です。");

// True when a running program holds the lock of the program directory.
bool directoryLocked(const QString& programDir)
{
    const int fd = ::open(QFile::encodeName(programDir + QStringLiteral("/.lock")).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return locked;
}

mode_t modeOf(const QString& path)
{
    struct stat status {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 07777 : mode_t(-1);
}

QStringList entries(const QString& dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden);
}

QString socketOf(const QString& programDir, const QString& runtimeDir)
{
    return runtimeDir + QLatin1Char('/') + instanceKey(programDir) + QStringLiteral(".socket");
}

// The umask of this process (and of the children it starts meanwhile) for the
// life of the guard.
class Umask {
public:
    explicit Umask(mode_t mask) : m_saved(::umask(mask)) {}
    ~Umask() { ::umask(m_saved); }
    Umask(const Umask&) = delete;
    Umask& operator=(const Umask&) = delete;

private:
    mode_t m_saved;
};

// A limit on this process's descriptors for the life of the guard: none above
// those open now can be made.
class NoMoreDescriptors {
public:
    NoMoreDescriptors()
    {
        m_ok = ::getrlimit(RLIMIT_NOFILE, &m_saved) == 0;
        // The lowest free number is the next one a new descriptor would take.
        const int lowestFree = ::dup(STDIN_FILENO);
        if (lowestFree < 0) {
            m_ok = false;
            return;
        }
        ::close(lowestFree);
        const rlimit exhausted{rlim_t(lowestFree), m_saved.rlim_max};
        m_ok = m_ok && ::setrlimit(RLIMIT_NOFILE, &exhausted) == 0;
    }
    ~NoMoreDescriptors() { restore(); }
    NoMoreDescriptors(const NoMoreDescriptors&) = delete;
    NoMoreDescriptors& operator=(const NoMoreDescriptors&) = delete;

    bool ok() const { return m_ok; }
    void restore()
    {
        if (m_ok)
            ::setrlimit(RLIMIT_NOFILE, &m_saved);
        m_ok = false;
    }

private:
    rlimit m_saved{};
    bool m_ok = false;
};

// A group and users of it, made for a test (as root) and removed with the
// guard, whatever the test's outcome.
class SystemUsers {
public:
    SystemUsers()
        : m_group(QStringLiteral("zzlock%1").arg(::getpid()))
    {
        m_ok = runs(QStringLiteral("groupadd"), {m_group});
        m_groupMade = m_ok;
    }
    ~SystemUsers()
    {
        for (const QString& user : m_users)
            runs(QStringLiteral("userdel"), {user});
        if (m_groupMade)
            runs(QStringLiteral("groupdel"), {m_group});
    }
    SystemUsers(const SystemUsers&) = delete;
    SystemUsers& operator=(const SystemUsers&) = delete;

    bool ok() const { return m_ok; }
    QString group() const { return m_group; }
    gid_t groupId() const
    {
        const struct group* entry = ::getgrnam(m_group.toLatin1().constData());
        return entry ? entry->gr_gid : gid_t(-1);
    }

    // A user of the group without a home; its name.
    QString add(const QString& suffix)
    {
        const QString name = m_group + suffix;
        if (m_ok && runs(QStringLiteral("useradd"), {QStringLiteral("--no-create-home"), QStringLiteral("--no-user-group"),
                                                   QStringLiteral("--gid"), m_group, QStringLiteral("--shell"),
                                                   QStringLiteral("/usr/sbin/nologin"), name}))
            m_users.append(name);
        else
            m_ok = false;
        return name;
    }
    static uid_t userId(const QString& name)
    {
        const passwd* entry = ::getpwnam(name.toLatin1().constData());
        return entry ? entry->pw_uid : uid_t(-1);
    }

private:
    static bool runs(const QString& program, const QStringList& arguments)
    {
        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.start(program, arguments);
        return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit &&
               process.exitCode() == 0;
    }

    QString m_group;
    QStringList m_users;
    bool m_ok = false;
    bool m_groupMade = false;
};

// What a process holds in memory at its peak, in bytes; -1 when not known.
qint64 peakMemory(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').constFirst().toLongLong() * 1024;
    return -1;
}

} // namespace

class TestSingleInstance : public QObject {
    Q_OBJECT
private slots:
    void keyNamesTheDirectory();
    void laterClaimAsksTheFirst_data();
    void laterClaimAsksTheFirst();
    void otherDirectoriesRunSideBySide();
    void releaseLeavesNoLockBehind();
    void socketIsReachableByItsOwnerOnly();
    void lockFileIsForEveryone_data();
    void lockFileIsForEveryone();
    void unusableLockFileStopsTheClaim_data();
    void unusableLockFileStopsTheClaim();
    void replacedLockFileIsLockedAgain_data();
    void replacedLockFileIsLockedAgain();
    void acceptingResumesOnceDescriptorsAreBack();
    void firstWindowComesForward();
    void secondStartOfTheProgramExitsTouchingNothing();
    void startFromAnotherSessionIsToldAndWritesNothing();
    void linkedLockFileStopsEveryStart();
    void anotherUserUnderAStrictUmaskFindsTheFolderInUse();
    void parallelHandOversHoldOneFileAtATime();
    void syncRoundHandedOver_data();
    void syncRoundHandedOver();
};

void TestSingleInstance::keyNamesTheDirectory()
{
    QTemporaryDir a;
    QTemporaryDir b;
    QVERIFY(QFile::link(a.path(), b.path() + QStringLiteral("/link")));
    const QString key = instanceKey(a.path());
    QVERIFY(key.startsWith(QStringLiteral("zizidoza-")));
    QCOMPARE(instanceKey(a.path() + QStringLiteral("/.")), key);
    QCOMPARE(instanceKey(a.path() + QStringLiteral("/../") + QFileInfo(a.path()).fileName()), key);
    QCOMPARE(instanceKey(b.path() + QStringLiteral("/link")), key);
    QVERIFY(instanceKey(b.path()) != key);
}

enum class Before { Nothing, EarlierInstanceEnded, SocketLeftBehind, ReadOnlyDirectory };

// A later claim of the same session asks the first to come forward, once; one
// of another session finds the directory held, except where only the session's
// lock can be had (a read-only program directory, where no lock file can be made).
void TestSingleInstance::laterClaimAsksTheFirst_data()
{
    QTest::addColumn<Before>("before");
    QTest::addColumn<bool>("seenFromOtherSessions");
    QTest::newRow("fresh directory") << Before::Nothing << true;
    QTest::newRow("an earlier instance ended") << Before::EarlierInstanceEnded << true;
    QTest::newRow("an ended instance's socket left behind") << Before::SocketLeftBehind << true;
    QTest::newRow("read-only program directory") << Before::ReadOnlyDirectory << false;
}

void TestSingleInstance::laterClaimAsksTheFirst()
{
    QFETCH(Before, before);
    QFETCH(bool, seenFromOtherSessions);
    QTemporaryDir runtime;
    QTemporaryDir otherRuntime;
    ProgramDir dir;
    std::unique_ptr<ReadOnly> readOnly;
    switch (before) {
    case Before::Nothing:
        break;
    case Before::EarlierInstanceEnded: {
        SingleInstance earlier(dir.path(), kShortReach, runtime.path());
        QVERIFY(earlier.claim());
        break;
    }
    case Before::SocketLeftBehind: {
        QFile left(socketOf(dir.path(), runtime.path()));
        QVERIFY(left.open(QIODevice::WriteOnly));
        break;
    }
    case Before::ReadOnlyDirectory:
        readOnly = std::make_unique<ReadOnly>(dir.path());
        if (!readOnly->ok())
            QSKIP("running as root without the right to mount: permissions cannot make a directory read-only");
        break;
    }

    SingleInstance first(dir.path(), kShortReach, runtime.path());
    QVERIFY(first.claim());
    QSignalSpy asked(&first, &SingleInstance::activationRequested);
    SingleInstance second(dir.path(), kShortReach, runtime.path());
    QVERIFY(!second.claim());
    QVERIFY(!second.heldElsewhere());
    QVERIFY(!second.lockFileProblem());
    QVERIFY(asked.wait(5000));
    QCOMPARE(asked.count(), 1);

    SingleInstance otherSession(dir.path(), kShortReach, otherRuntime.path());
    QCOMPARE(otherSession.claim(), !seenFromOtherSessions);
    QCOMPARE(otherSession.heldElsewhere(), seenFromOtherSessions);
    QCOMPARE(asked.count(), 1);
    otherSession.release();

    first.release();
    SingleInstance next(dir.path(), kShortReach, otherRuntime.path());
    QVERIFY(next.claim());
}

void TestSingleInstance::otherDirectoriesRunSideBySide()
{
    QTemporaryDir runtime;
    ProgramDir one;
    ProgramDir two;
    SingleInstance first(one.path(), kShortReach, runtime.path());
    SingleInstance second(two.path(), kShortReach, runtime.path());
    QVERIFY(first.claim());
    QVERIFY(second.claim());
}

// A process that ends at once never runs its destructors: release() must leave
// nothing a next start would have to treat as stale.
void TestSingleInstance::releaseLeavesNoLockBehind()
{
    QTemporaryDir runtime;
    ProgramDir dir;
    SingleInstance first(dir.path(), kShortReach, runtime.path());
    QVERIFY(first.claim());
    QVERIFY(!entries(runtime.path()).isEmpty());
    first.release();
    QVERIFY2(entries(runtime.path()).isEmpty(), qPrintable(entries(runtime.path()).join(',')));
    QVERIFY(!directoryLocked(dir.path()));
    SingleInstance next(dir.path(), kShortReach, runtime.path());
    QVERIFY(next.claim());
}

// Nobody but the user may ask the window forward, and nothing of the socket's
// making stays beside it.
void TestSingleInstance::socketIsReachableByItsOwnerOnly()
{
    QTemporaryDir runtime;
    ProgramDir dir;
    SingleInstance first(dir.path(), kShortReach, runtime.path());
    QVERIFY(first.claim());
    const QString socket = socketOf(dir.path(), runtime.path());
    struct stat status {};
    QCOMPARE(::stat(QFile::encodeName(socket).constData(), &status), 0);
    QVERIFY(S_ISSOCK(status.st_mode));
    QCOMPARE(status.st_mode & (S_IRWXG | S_IRWXO), mode_t(0));
    QCOMPARE(entries(runtime.path()), QStringList{QFileInfo(socket).fileName()});
}

// Every user who may use the folder can open the lock file, for reading: made
// 0644 under the strictest umask, and one of this user's left 0600 by an older
// start made so.
void TestSingleInstance::lockFileIsForEveryone_data()
{
    QTest::addColumn<bool>("leftByAnOlderStart");
    QTest::newRow("made under umask 077") << false;
    QTest::newRow("left 0600 by an older start") << true;
}

void TestSingleInstance::lockFileIsForEveryone()
{
    QFETCH(bool, leftByAnOlderStart);
    QTemporaryDir runtime;
    ProgramDir dir;
    const QString lockFile = dir.file(QStringLiteral(".lock"));
    if (leftByAnOlderStart) {
        QFile left(lockFile);
        QVERIFY(left.open(QIODevice::WriteOnly));
        QVERIFY(left.setPermissions(QFile::ReadOwner | QFile::WriteOwner));
        QCOMPARE(modeOf(lockFile), mode_t(0600));
    }
    const Umask strict(077);
    SingleInstance first(dir.path(), kShortReach, runtime.path());
    QVERIFY(first.claim());
    QCOMPARE(modeOf(lockFile), mode_t(0644));
    QVERIFY(directoryLocked(dir.path()));
}

enum class InPlace { LinkToNothing, LinkToAFile, Directory, Fifo };

// A lock file that cannot serve stops the claim, for the program and for a
// command alike, with the file and the reason; nothing is made anywhere, no
// link followed.
void TestSingleInstance::unusableLockFileStopsTheClaim_data()
{
    QTest::addColumn<InPlace>("inPlace");
    QTest::addColumn<QString>("reason");
    QTest::newRow("link to nothing") << InPlace::LinkToNothing << QStringLiteral("シンボリックリンクです");
    QTest::newRow("link to a file") << InPlace::LinkToAFile << QStringLiteral("シンボリックリンクです");
    QTest::newRow("directory") << InPlace::Directory << QStringLiteral("通常のファイルではありません");
    QTest::newRow("fifo") << InPlace::Fifo << QStringLiteral("通常のファイルではありません");
}

void TestSingleInstance::unusableLockFileStopsTheClaim()
{
    QFETCH(InPlace, inPlace);
    QFETCH(QString, reason);
    QTemporaryDir runtime;
    ProgramDir dir;
    const QTemporaryDir elsewhere;
    const QString lockFile = dir.file(QStringLiteral(".lock"));
    switch (inPlace) {
    case InPlace::LinkToNothing:
        QVERIFY(QFile::link(elsewhere.filePath(QStringLiteral("lock")), lockFile));
        break;
    case InPlace::LinkToAFile: {
        QFile target(elsewhere.filePath(QStringLiteral("lock")));
        QVERIFY(target.open(QIODevice::WriteOnly));
        QVERIFY(QFile::link(target.fileName(), lockFile));
        break;
    }
    case InPlace::Directory:
        QVERIFY(QDir().mkdir(lockFile));
        break;
    case InPlace::Fifo:
        QCOMPARE(::mkfifo(QFile::encodeName(lockFile).constData(), 0644), 0);
        break;
    }
    const TreeSnapshot programBefore = snapshotTree(dir.path(), true);
    const TreeSnapshot elsewhereBefore = snapshotTree(elsewhere.path(), true);

    SingleInstance program(dir.path(), kShortReach, runtime.path());
    QVERIFY(!program.claim());
    QVERIFY(!program.heldElsewhere());
    QVERIFY(program.lockFileProblem());
    QCOMPARE(program.lockFileProblem()->path, lockFile);
    QCOMPARE(program.lockFileProblem()->reason, reason);
    SingleInstance command(dir.path(), kShortReach, runtime.path());
    QVERIFY(!command.claimForCommand());
    QVERIFY(command.lockFileProblem());
    QCOMPARE(command.lockFileProblem()->reason, reason);

    QCOMPARE(snapshotTree(dir.path(), true), programBefore);
    QCOMPARE(snapshotTree(elsewhere.path(), true), elsewhereBefore);
    QCOMPARE(entries(runtime.path()), QStringList());
}

// The lock file renamed over, or removed, while the program runs: the program
// locks what is then at the path, so that a start of another session still
// finds the folder in use.
void TestSingleInstance::replacedLockFileIsLockedAgain_data()
{
    QTest::addColumn<bool>("renamedOver");
    QTest::newRow("renamed over") << true;
    QTest::newRow("removed") << false;
}

void TestSingleInstance::replacedLockFileIsLockedAgain()
{
    QFETCH(bool, renamedOver);
    QTemporaryDir runtime;
    QTemporaryDir otherRuntime;
    ProgramDir dir;
    const QString lockFile = dir.file(QStringLiteral(".lock"));
    SingleInstance first(dir.path(), kShortReach, runtime.path());
    QVERIFY(first.claim());
    QVERIFY(directoryLocked(dir.path()));

    if (renamedOver) {
        QFile replacement(dir.file(QStringLiteral("replacement")));
        QVERIFY(replacement.open(QIODevice::WriteOnly));
        replacement.close();
        QCOMPARE(::rename(QFile::encodeName(replacement.fileName()).constData(), QFile::encodeName(lockFile).constData()),
                 0);
    } else {
        QVERIFY(QFile::remove(lockFile));
    }
    QVERIFY(!directoryLocked(dir.path()) || !renamedOver);
    QTRY_VERIFY_WITH_TIMEOUT(directoryLocked(dir.path()), 5000);

    SingleInstance otherSession(dir.path(), kShortReach, otherRuntime.path());
    QVERIFY(!otherSession.claim());
    QVERIFY(otherSession.heldElsewhere());
}

// Out of descriptors, the running instance cannot accept a later start's
// connection; it tries again, and once descriptors are back the request comes.
void TestSingleInstance::acceptingResumesOnceDescriptorsAreBack()
{
    QTemporaryDir runtime;
    ProgramDir dir;
    SingleInstance first(dir.path(), kShortReach, runtime.path());
    QVERIFY(first.claim());
    QSignalSpy asked(&first, &SingleInstance::activationRequested);

    // Made before descriptors run out: connecting takes none.
    const int later = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    QVERIFY(later >= 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray path = QFile::encodeName(socketOf(dir.path(), runtime.path()));
    QVERIFY(path.size() < qsizetype(sizeof(address.sun_path)));
    std::memcpy(address.sun_path, path.constData(), path.size());
    {
        NoMoreDescriptors exhausted;
        QVERIFY(exhausted.ok());
        QCOMPARE(::dup(STDIN_FILENO), -1);
        QCOMPARE(::connect(later, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
        QCOMPARE(::send(later, "forward\n", 8, MSG_NOSIGNAL), ssize_t(8));
        // Several tries to accept, each failing. (Closing the connection now
        // would free a descriptor.)
        QVERIFY(!asked.wait(1000));
        exhausted.restore();
        ::close(later);
        QVERIFY(asked.wait(5000));
    }
    QCOMPARE(asked.count(), 1);

    // And it goes on accepting.
    SingleInstance second(dir.path(), kShortReach, runtime.path());
    QVERIFY(!second.claim());
    QVERIFY(asked.wait(5000));
}

void TestSingleInstance::firstWindowComesForward()
{
    QTemporaryDir runtime;
    ProgramDir dir;
    SingleInstance first(dir.path(), kShortReach, runtime.path());
    QVERIFY(first.claim());
    FormHarness h(dir.path(), kStart);
    h.services.systemTray = true;
    MainForm& form = h.load();
    connect(&first, &SingleInstance::activationRequested, &form, &MainForm::bringForward);
    QTest::mouseClick(form.findChild<QWidget*>(QStringLiteral("Mini")), Qt::LeftButton);
    QVERIFY(form.isHidden());

    SingleInstance second(dir.path(), kShortReach, runtime.path());
    QVERIFY(!second.claim());
    QTRY_VERIFY_WITH_TIMEOUT(form.isVisible(), 5000);
}

void TestSingleInstance::secondStartOfTheProgramExitsTouchingNothing()
{
    QTemporaryDir runtime;
    QTemporaryDir programDir;
    const QString program = programDir.path() + QStringLiteral("/zizidoza");
    QVERIFY(QFile::copy(QStringLiteral(ZZ_PROGRAM), program));
    QVERIFY(QDir(programDir.path()).mkpath(QStringLiteral("skin")));

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    auto start = [&](QProcess& process) {
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(runtime.path());
        process.start(program, {});
        return process.waitForStarted(10000);
    };

    QProcess first;
    QVERIFY(start(first));
    // Up and running once start-up has made this month's marks file, the last
    // file it writes (after the day's and the favourites').
    const QString marks = programDir.path() + QStringLiteral("/user/check/") +
                          QDate::currentDate().toString(QStringLiteral("yyyyMM"));
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(marks), 15000);
    const TreeSnapshot before = snapshotTree(programDir.path(), true);

    QProcess second;
    QVERIFY(start(second));
    QVERIFY(second.waitForFinished(15000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    QCOMPARE(snapshotTree(programDir.path(), true), before);
    QCOMPARE(first.state(), QProcess::Running);

    // An instance that dies leaves its lock file behind, and the kernel releases
    // its lock; the next start takes it.
    first.kill();
    QVERIFY(first.waitForFinished(10000));
    QVERIFY(!directoryLocked(programDir.path()));
    QProcess third;
    QVERIFY(start(third));
    QTRY_VERIFY_WITH_TIMEOUT(directoryLocked(programDir.path()), 15000);
    QVERIFY(!third.waitForFinished(1000));
    QCOMPARE(third.state(), QProcess::Running);
    third.kill();
    QVERIFY(third.waitForFinished(10000));
}

// Two sessions on one program directory: the second start tells the user the
// directory is in use, writes nothing and ends with status 0; the first runs on,
// its files untouched, and ends normally.
void TestSingleInstance::startFromAnotherSessionIsToldAndWritesNothing()
{
    records::DiskFileStore files;
    ProgramDir dir;
    QTemporaryDir runtime;
    QTemporaryDir otherRuntime;
    ProgramProcess first(dir.path(), runtime.path(), kStart);
    QVERIFY(first.waitUntilReady());
    QVERIFY(first.command(QStringLiteral("add 9 30 会議")));
    const TreeSnapshot before = snapshotTree(dir.path(), true);

    ProgramProcess second(dir.path(), otherRuntime.path(), kStart);
    QVERIFY(second.endsWithStatusZero());
    QCOMPARE(second.messages().size(), 1);
    QVERIFY2(second.messages()[0].startsWith(kDirectoryInUse), qPrintable(second.messages()[0]));
    QVERIFY(second.messages()[0].contains(dir.path()));
    QVERIFY(!second.lines().contains(QStringLiteral("ready")));
    QCOMPARE(snapshotTree(dir.path(), true), before);
    QVERIFY(first.running());

    first.signal(SIGTERM);
    QVERIFY(first.endsWithStatusZero());
    DayRecord day;
    QVERIFY(records::ReadRecord(files, dir.file(QStringLiteral("user/20261220")), day).ok());
    QCOMPARE(day.title[0], QStringLiteral("会議"));
}

// A link in the lock file's place: the program and the import command both
// refuse with the file and the reason, and touch nothing, the link's target
// neither.
void TestSingleInstance::linkedLockFileStopsEveryStart()
{
    PortableProgram portable;
    const QTemporaryDir elsewhere;
    const QString lockFile = portable.file(QStringLiteral(".lock"));
    QVERIFY(QFile::link(elsewhere.filePath(QStringLiteral("lock")), lockFile));
    QFile ics(elsewhere.filePath(QStringLiteral("plan.ics")));
    QVERIFY(ics.open(QIODevice::WriteOnly));
    ics.write("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\nBEGIN:VEVENT\r\nUID:a\r\n"
              "DTSTART:20261220T090000\r\nSUMMARY:会議\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
    ics.close();
    const TreeSnapshot before = snapshotTree(portable.path(), true);
    const TreeSnapshot elsewhereBefore = snapshotTree(elsewhere.path(), true);

    ProgramProcess program(portable.path(), portable.file(QStringLiteral("runtime")), kStart);
    QVERIFY2(program.endsWithStatus(1), qPrintable(program.lines().join('\n')));
    QCOMPARE(program.messages(), QStringList{kLockFileUnusable + QStringLiteral(" | ") + lockFile +
                                             QStringLiteral(" | シンボリックリンクです")});
    QVERIFY(!program.lines().contains(QStringLiteral("ready")));

    const PortableProgram::Outcome imported = portable.run({QStringLiteral("--import"), ics.fileName()});
    QCOMPARE(imported.status, 2);
    QVERIFY2(imported.err.contains(kLockFileUnusable) && imported.err.contains(lockFile) &&
                 imported.err.contains(QStringLiteral("シンボリックリンクです")),
             qPrintable(imported.err));

    QCOMPARE(snapshotTree(portable.path(), true), before);
    QCOMPARE(snapshotTree(elsewhere.path(), true), elsewhereBefore);
}

// Two users of one group share a folder; the first works under umask 077. The
// second's start cannot reach the first's window (another user's session), and
// finds the folder in use through the lock file the first made: it tells so
// and touches nothing, instead of running a window of its own beside the first.
void TestSingleInstance::anotherUserUnderAStrictUmaskFindsTheFolderInUse()
{
    if (::geteuid() != 0)
        QSKIP("making two users takes root (useradd); run as root to test a folder shared by two users");
    SystemUsers users;
    QVERIFY2(users.ok(), "groupadd failed");
    const QString one = users.add(QStringLiteral("a"));
    const QString two = users.add(QStringLiteral("b"));
    QVERIFY2(users.ok(), "useradd failed");

    QTemporaryDir base;
    QVERIFY(QFile::setPermissions(base.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                   QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                                   QFile::ExeOther));
    // The program host where both users may run it.
    const QString host = base.filePath(QStringLiteral("program_host"));
    QVERIFY(QFile::copy(QStringLiteral(ZZ_PROGRAM_HOST), host));
    QCOMPARE(::chmod(QFile::encodeName(host).constData(), 0755), 0);
    // The shared folder: the group's, its files the group's too.
    const QString shared = base.filePath(QStringLiteral("shared"));
    QVERIFY(QDir().mkdir(shared));
    QCOMPARE(::chown(QFile::encodeName(shared).constData(), 0, users.groupId()), 0);
    QCOMPARE(::chmod(QFile::encodeName(shared).constData(), 02770), 0);
    auto runtimeOf = [&](const QString& user) {
        const QString dir = base.filePath(QStringLiteral("run-") + user);
        QDir().mkdir(dir);
        ::chown(QFile::encodeName(dir).constData(), SystemUsers::userId(user), users.groupId());
        ::chmod(QFile::encodeName(dir).constData(), 0700);
        return dir;
    };
    auto launcher = [&](const QString& user) {
        return QStringList{QStringLiteral("setpriv"), QStringLiteral("--reuid=") + user,
                           QStringLiteral("--regid=") + users.group(), QStringLiteral("--init-groups"),
                           QStringLiteral("--"), host};
    };
    auto environmentOf = [](const QString& runtime) {
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("HOME"), runtime);
        return environment;
    };

    const QString runtimeOne = runtimeOf(one);
    std::unique_ptr<ProgramProcess> first;
    {
        const Umask strict(077);
        first = std::make_unique<ProgramProcess>(shared, runtimeOne, kStart, environmentOf(runtimeOne), QString(), launcher(one));
    }
    QVERIFY2(first->waitUntilReady(), qPrintable(first->lines().join('\n')));
    QVERIFY(first->command(QStringLiteral("add 9 30 会議")));
    const QString lockFile = shared + QStringLiteral("/.lock");
    QCOMPARE(modeOf(lockFile), mode_t(0644));
    struct stat status {};
    QCOMPARE(::stat(QFile::encodeName(lockFile).constData(), &status), 0);
    QCOMPARE(status.st_uid, SystemUsers::userId(one));
    const TreeSnapshot before = snapshotTree(shared, true);

    const QString runtimeTwo = runtimeOf(two);
    ProgramProcess second(shared, runtimeTwo, kStart, environmentOf(runtimeTwo), QString(), launcher(two));
    QVERIFY2(second.endsWithStatusZero(), qPrintable(second.lines().join('\n')));
    QCOMPARE(second.messages().size(), 1);
    QVERIFY2(second.messages()[0].startsWith(kDirectoryInUse), qPrintable(second.messages()[0]));
    QVERIFY(!second.lines().contains(QStringLiteral("ready")));
    QCOMPARE(snapshotTree(shared, true), before);
    // No lock or socket of its own in its runtime directory (which is also its
    // HOME here: the toolkit may leave a cache there, which is not the program's).
    const QStringList own = entries(runtimeTwo).filter(QRegularExpression(QStringLiteral("^zizidoza-")));
    QVERIFY2(own.isEmpty(), qPrintable(entries(runtimeTwo).join(QLatin1Char(' '))));

    QVERIFY(first->running());
    first->signal(SIGTERM);
    QVERIFY(first->endsWithStatusZero());
}

// Six commands hand a large file over at once: the program reads them one at a
// time, answers each, and holds about one file in memory at its peak, not six.
void TestSingleInstance::parallelHandOversHoldOneFileAtATime()
{
    constexpr int kCommands = 6;
    constexpr qsizetype kFileBytes = qsizetype(48) << 20;
    PortableProgram portable;
    const QString runtime = portable.file(QStringLiteral("runtime"));
    // Refused at once by the import (a zero byte is no text), so that the
    // memory measured is the hand-over's.
    const QString big = portable.file(QStringLiteral("big.ics"));
    {
        QFile file(big);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.resize(kFileBytes));
    }
    QProcessEnvironment environment;
    // Under AddressSanitizer freed memory is held back for a while, which would
    // count every file read so far.
    environment.insert(QStringLiteral("ASAN_OPTIONS"),
                       qEnvironmentVariable("ASAN_OPTIONS") + QStringLiteral(":quarantine_size_mb=0"));
    ProgramProcess program(portable.path(), runtime, kStart, environment);
    QVERIFY(program.waitUntilReady());
    const qint64 before = peakMemory(program.processId());
    QVERIFY(before > 0);

    std::array<QProcess, kCommands> commands;
    for (QProcess& command : commands)
        portable.start(command, {QStringLiteral("--import"), big}, runtime);
    for (QProcess& command : commands) {
        QVERIFY(command.waitForFinished(30000));
        const QString err = QString::fromUtf8(command.readAllStandardError());
        QCOMPARE(command.exitStatus(), QProcess::NormalExit);
        QCOMPARE(command.exitCode(), 2);
        QVERIFY2(err.contains(QStringLiteral("文字でないバイトがあります")), qPrintable(err));
    }
    const qint64 growth = peakMemory(program.processId()) - before;
    QVERIFY2(growth < 2 * kFileBytes, qPrintable(QStringLiteral("peak grew by %1 MiB").arg(growth >> 20)));
    QVERIFY(program.running());
    program.signal(SIGTERM);
    QVERIFY(program.endsWithStatusZero());
}

void TestSingleInstance::syncRoundHandedOver_data()
{
    QTest::addColumn<std::optional<QString>>("password");
    QTest::addColumn<bool>("allowDeletions");
    QTest::addColumn<bool>("handled");
    QTest::newRow("the keyring's password") << std::optional<QString>() << false << true;
    QTest::newRow("a password given, past the guard")
        << std::optional<QString>(QStringLiteral("pa ss wörd\t%")) << true << true;
    QTest::newRow("a program that runs no rounds") << std::optional<QString>(QStringLiteral("x")) << false << false;
}

// `zizidoza --sync` with the program open hands the round over, its password
// (which goes nowhere else) and whether deletions are allowed; the program's
// answer is the command's.
void TestSingleInstance::syncRoundHandedOver()
{
    QFETCH(std::optional<QString>, password);
    QFETCH(bool, allowDeletions);
    QFETCH(bool, handled);
    QTemporaryDir dir;
    QTemporaryDir runtime;
    SingleInstance holder(dir.path(), kShortReach, runtime.path());
    QVERIFY(holder.claim());
    std::optional<SyncHandedOver> got;
    if (handled)
        holder.setSyncHandler([&](const SyncHandedOver& round, const SingleInstance::ImportReply& reply) {
            got = round;
            // Answered later, from the event loop, as a round's end is.
            QTimer::singleShot(50, [reply] { reply({QStringLiteral("同期しました。\n二行目"), 1}); });
        });
    Handover handover;
    std::atomic<bool> done = false;
    std::thread command([&] {
        SingleInstance asking(dir.path(), kShortReach, runtime.path());
        if (!asking.claimForCommand())
            handover = asking.handOverSync({password, allowDeletions});
        done = true;
    });
    QTRY_VERIFY_WITH_TIMEOUT(done, 10000);
    command.join();
    QCOMPARE(int(handover.outcome), int(Handover::Outcome::Answered));
    if (!handled) {
        QCOMPARE(handover.answer.text, msg::kSyncNotTaken);
        QCOMPARE(handover.answer.exitCode, 2);
        return;
    }
    QVERIFY(got);
    QCOMPARE(got->password, password);
    QCOMPARE(got->allowDeletions, allowDeletions);
    QCOMPARE(handover.answer.text, QStringLiteral("同期しました。\n二行目"));
    QCOMPARE(handover.answer.exitCode, 1);
}

QTEST_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
