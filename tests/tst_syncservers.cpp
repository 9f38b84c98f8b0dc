// Sync with real calendar servers, started here on 127.0.0.1 and stopped by
// their process ids: Radicale (with a password file, and with TLS) and
// Xandikos, python3-caldav as a second client changing the calendar between
// rounds. The rounds run as a user runs them: `zizidoza --sync...` of a
// portable copy of the program, which starts the sync program beside it.

#include "CalendarServers.h"
#include "TestData.h"
#include "records/FileStore.h"
#include "schedule/DayFile.h"
#include "shellrules/SyncAnswer.h"
#include "sync/SyncPlan.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QUrl>
#include <QUuid>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A portable copy of the program and its sync program: a program directory.
class Folder {
public:
    Folder()
    {
        QDir(m_dir.path()).mkpath(QStringLiteral("user/check"));
        QDir(m_dir.path()).mkdir(QStringLiteral("runtime"));
        QFile::setPermissions(m_dir.filePath(QStringLiteral("runtime")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile::copy(QStringLiteral(ZZ_PROGRAM), m_dir.filePath(QStringLiteral("zizidoza")));
        QFile::copy(QStringLiteral(ZZ_SYNC_PROGRAM), m_dir.filePath(QStringLiteral("zizidoza-sync")));
    }
    QString path() const { return m_dir.path(); }

    Ran run(const QStringList& arguments, const QString& password = kPassword) const
    {
        return runProcess(m_dir.filePath(QStringLiteral("zizidoza")), arguments, password.toUtf8() + "\n", path());
    }
    Ran setUp(const DavServer& server, const QStringList& more = {}) const
    {
        return run(QStringList{QStringLiteral("--sync-setup"), server.base(), QStringLiteral("--user"), kUser,
                               QStringLiteral("--password-stdin")} +
                   more);
    }
    // The sync dialog's discovery, run as the window runs it: the sync program
    // itself, the password on its standard input.
    SyncAnswer discover(const QString& address, const QStringList& more = {}, const QString& password = kPassword) const
    {
        const Ran ran = runProcess(m_dir.filePath(QStringLiteral("zizidoza-sync")),
                                   QStringList{path(), QStringLiteral("--sync-discover"), address, QStringLiteral("--user"),
                                               kUser} +
                                       more + QStringList{QStringLiteral("--password-stdin")},
                                   password.toUtf8() + "\n", path());
        return readSyncAnswer(ran.status, ran.out.toUtf8());
    }
    Ran sync(const QStringList& more = {}) const
    {
        return run(QStringList{QStringLiteral("--sync"), QStringLiteral("--password-stdin")} + more);
    }

    // Days of January 2024.
    void write(int day, std::initializer_list<DayEntry> entries) const
    {
        records::DiskFileStore files;
        QVERIFY(saveDay(files, path(), {2024, 1, day}, makeDay(entries)));
    }
    // January's first `days` days, each full of `perDay` entries at `minute`,
    // headed PREFIX-DAY-I.
    void fill(int days, int perDay, const QString& minute, const QString& prefix) const
    {
        records::DiskFileStore files;
        for (int day = 1; day <= days; ++day) {
            DayRecord record;
            for (int i = 0; i < perDay; ++i) {
                record.hour[i] = QString::number(i + 8);
                record.minute[i] = minute;
                record.title[i] = QStringLiteral("%1%2-%3").arg(prefix).arg(day).arg(i);
            }
            QVERIFY(saveDay(files, path(), {2024, 1, day}, record));
        }
    }
    // Starts `zizidoza --sync` in `round`, left running, the password sent.
    void startRound(QProcess& round) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), path() + QStringLiteral("/runtime"));
        round.setProcessEnvironment(env);
        round.start(path() + QStringLiteral("/zizidoza"), {QStringLiteral("--sync"), QStringLiteral("--password-stdin")});
        round.write(kPassword.toUtf8() + "\n");
    }
    QStringList titles(int day) const { return titlesOnDisk(path(), {2024, 1, day}); }
    // Every entry of the folder as "D title", by day then slot.
    QStringList all() const
    {
        QStringList entries;
        for (int day = 1; day <= 31; ++day)
            if (QFile::exists(dayFilePathForReading(records::DiskFileStore(), path(), {2024, 1, day})))
                for (const QString& title : titles(day))
                    entries << QStringLiteral("%1 %2").arg(day).arg(title);
        return entries;
    }
    int linkCount() const
    {
        const QString name = QUuid::createUuid().toString();
        int n = -1;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(m_dir.filePath(QStringLiteral("sync.sqlite")));
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=2000"));
            if (db.open()) {
                QSqlQuery q(db);
                if (q.exec(QStringLiteral("SELECT COUNT(*) FROM link")) && q.next())
                    n = q.value(0).toInt();
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
        return n;
    }
    // The summaries of the server copies kept in the sync state's trash, sorted.
    QStringList trashed() const
    {
        const QString name = QUuid::createUuid().toString();
        QStringList summaries;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(m_dir.filePath(QStringLiteral("sync.sqlite")));
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=2000"));
            if (db.open()) {
                QSqlQuery q(db);
                if (q.exec(QStringLiteral("SELECT body FROM trash")))
                    while (q.next())
                        for (const QByteArray& line : q.value(0).toByteArray().split('\n'))
                            if (line.startsWith("SUMMARY:"))
                                summaries << QString::fromUtf8(line.mid(8).trimmed());
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
        summaries.sort();
        return summaries;
    }
    void setToken(const QString& token) const
    {
        const QString name = QUuid::createUuid().toString();
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(m_dir.filePath(QStringLiteral("sync.sqlite")));
            QVERIFY(db.open());
            QSqlQuery q(db);
            q.prepare(QStringLiteral("UPDATE meta SET value = ? WHERE key = 'token'"));
            q.addBindValue(token);
            QVERIFY(q.exec());
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }

private:
    QTemporaryDir m_dir;
};

// A TCP relay on 127.0.0.1 in front of a server's port: what passes is the
// server's own, except that the first answer to a request for event bodies
// (one asking for calendar-data) is cut off after `cutAfter` of its bytes
// (compressed or not, as the server sent them), both connections
// closed, as when the server is killed while it sends. After that it relays
// everything. Its thread ends with it.
class CuttingRelay {
public:
    CuttingRelay(int upstreamPort, int cutAfter) : m_upstream(upstreamPort), m_cutAfter(cutAfter)
    {
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof at;
        if (::bind(m_listen, reinterpret_cast<sockaddr*>(&at), size) != 0 || ::listen(m_listen, 16) != 0 ||
            ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&at), &size) != 0)
            return;
        m_port = ntohs(at.sin_port);
        m_thread = std::thread([this] { relay(); });
    }
    ~CuttingRelay()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        for (const Pair& pair : m_pairs)
            closePair(pair);
        ::close(m_listen);
    }
    int port() const { return m_port; }
    bool cut() const { return m_cut; }

private:
    struct Pair {
        int client = -1;
        int server = -1;
        qint64 answered = 0; // bytes of the answer to the last request
        bool events = false; // that request asked for event bodies
    };
    static void closePair(const Pair& pair)
    {
        ::close(pair.client);
        ::close(pair.server);
    }
    static bool sendAll(int fd, const char* data, ssize_t size)
    {
        while (size > 0) {
            const ssize_t sent = ::send(fd, data, size_t(size), MSG_NOSIGNAL);
            if (sent <= 0)
                return false;
            data += sent;
            size -= sent;
        }
        return true;
    }
    void relay()
    {
        char buffer[1024];
        while (!m_stop) {
            std::vector<pollfd> fds{{m_listen, POLLIN, 0}};
            for (const Pair& pair : m_pairs) {
                fds.push_back({pair.client, POLLIN, 0});
                fds.push_back({pair.server, POLLIN, 0});
            }
            if (::poll(fds.data(), fds.size(), 100) <= 0)
                continue;
            const size_t polled = m_pairs.size(); // those in `fds`
            if (fds[0].revents & POLLIN) {
                Pair pair;
                pair.client = ::accept(m_listen, nullptr, nullptr);
                pair.server = ::socket(AF_INET, SOCK_STREAM, 0);
                sockaddr_in at{};
                at.sin_family = AF_INET;
                at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
                at.sin_port = htons(quint16(m_upstream));
                if (::connect(pair.server, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0)
                    m_pairs.push_back(pair);
                else
                    closePair(pair);
            }
            std::vector<Pair> kept;
            for (size_t i = 0; i < m_pairs.size(); ++i) {
                Pair pair = m_pairs[i];
                if (i >= polled) { // accepted just now: polled next time
                    kept.push_back(pair);
                    continue;
                }
                bool open = true;
                if (fds[1 + 2 * i].revents & (POLLIN | POLLHUP | POLLERR)) {
                    const ssize_t n = ::recv(pair.client, buffer, sizeof buffer, 0);
                    open = n > 0 && sendAll(pair.server, buffer, n);
                    const QByteArray sent = QByteArray::fromRawData(buffer, int(std::max<ssize_t>(n, 0)));
                    pair.answered = 0; // a request, or a part of one
                    if (sent.contains("calendar-data"))
                        pair.events = true;
                    else if (sent.contains(" HTTP/1.1\r\n"))
                        pair.events = false; // another request

                }
                if (open && (fds[2 + 2 * i].revents & (POLLIN | POLLHUP | POLLERR))) {
                    const ssize_t n = ::recv(pair.server, buffer, sizeof buffer, 0);
                    open = n > 0 && sendAll(pair.client, buffer, n);
                    pair.answered += std::max<ssize_t>(n, 0);
                    if (open && !m_cut && pair.events && pair.answered >= m_cutAfter) {
                        m_cut = true;
                        open = false;
                    }
                }
                if (open)
                    kept.push_back(pair);
                else
                    closePair(pair);
            }
            m_pairs = kept;
        }
    }

    int m_upstream;
    qint64 m_cutAfter;
    int m_listen = -1;
    int m_port = 0;
    std::vector<Pair> m_pairs;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_cut{false};
    std::thread m_thread;
};

// The second client: python3-caldav on the calendar at `url`.
Ran other(const QString& url, const QStringList& arguments)
{
    return runProcess(QStringLiteral("/usr/bin/python3"),
                      QStringList{QStringLiteral(ZZ_CALDAV_CLIENT), url, kUser, kPassword} + arguments);
}

QStringList listed(const QString& url)
{
    const Ran ran = other(url, {QStringLiteral("list")});
    return ran.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

class SyncServersTest : public QObject {
    Q_OBJECT

private slots:
    void roundsBothWays_data();
    void roundsBothWays();
    void twoFoldersOneCalendar_data();
    void twoFoldersOneCalendar();
    void serverKilledMidUpload();
    void programKilledMidUpload();
    void serverCutOffMidDownload_data();
    void serverCutOffMidDownload();
    void changedThereAfterTheListing_data();
    void changedThereAfterTheListing();
    void refusedTokenFallsBack_data();
    void refusedTokenFallsBack();
    void uidTakenThereByAnotherEvent_data();
    void uidTakenThereByAnotherEvent();
    void guardStopsMassDeletion();
    void loginAndCalendarFailures();
    void certificatePinned();
    void readOnlyEventsStayOnTheServer();
    void calendarSharedReadOnly();
    void passwordInTheKeyringOnly();
    void keyringThatDoesNotAnswer();
    void discoveryListsCalendars();
    void discoveryOfABareHost();
    void discoveryPinsNoCertificate();
};

void SyncServersTest::roundsBothWays_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("radicale") << int(DavServer::Kind::Radicale);
    QTest::newRow("xandikos") << int(DavServer::Kind::Xandikos);
}

void SyncServersTest::roundsBothWays()
{
    QFETCH(int, kind);
    DavServer server(static_cast<DavServer::Kind>(kind));
    QVERIFY(server.start());
    Folder here;
    Ran ran = here.setUp(server);
    QVERIFY2(ran.status == 0, qPrintable(ran.out));
    const QString url = server.calendarUrl();

    // Empty on both sides: nothing to do.
    ran = here.sync();
    QVERIFY2(ran.status == 0 && ran.out.contains(QStringLiteral("変わったところはありませんでした")), qPrintable(ran.out));

    // First sync with entries on both sides, one of them the same: a union, no doubles.
    QVERIFY(other(url, {"add", "x@second", "20240103T080000", "X"}).status == 0);
    QVERIFY(other(url, {"add", "y@second", "20240105T090000", "Y"}).status == 0);
    here.write(5, {{"9", "0", "Y", ""}, {"", "", "Z", "内容\r\n二行目"}});
    ran = here.sync();
    QVERIFY2(ran.status == 0, qPrintable(ran.out));
    QCOMPARE(listed(url), (QStringList{"2024-01-03 08:00 X", "2024-01-05 09:00 Y", "2024-01-05 Z"}));
    QCOMPARE(here.all(), (QStringList{"3 X", "5 Y", "5 Z"}));
    ran = here.sync();
    QVERIFY2(ran.status == 0 && ran.out.contains(QStringLiteral("変わったところはありませんでした")), qPrintable(ran.out));

    // Added and deleted here, added, deleted and changed there.
    here.write(5, {{"9", "0", "Y", ""}, {"12", "30", "W", ""}});
    QVERIFY(other(url, {"add", "v@second", "20240107", "V"}).status == 0);
    QVERIFY(other(url, {"delete", "X"}).status == 0);
    QVERIFY(other(url, {"rename", "Y", "Y2"}).status == 0);
    ran = here.sync();
    QVERIFY2(ran.status == 0, qPrintable(ran.out));
    QCOMPARE(listed(url), (QStringList{"2024-01-05 09:00 Y2", "2024-01-05 12:30 W", "2024-01-07 V"}));
    QCOMPARE(here.all(), (QStringList{"5 W", "5 Y2", "7 V"}));
    // The server's copy of what sync deleted there is kept in the sync state.
    QCOMPARE(here.trashed(), QStringList{"Z"});

    // Delete-all here (an empty day file) and there.
    here.write(5, {});
    ran = here.sync();
    QVERIFY2(ran.status == 0, qPrintable(ran.out));
    QCOMPARE(listed(url), QStringList{"2024-01-07 V"});
    QCOMPARE(here.trashed(), (QStringList{"W", "Y2", "Z"}));
    QVERIFY(other(url, {"delete", "V"}).status == 0);
    ran = here.sync(QStringList{QStringLiteral("--allow-deletions")}); // the calendar is emptied
    QVERIFY2(ran.status == 0, qPrintable(ran.out));
    QCOMPARE(here.all(), QStringList{});

    // A day file gone (the previous-day cleanup) deletes nothing on the server.
    here.write(9, {{"8", "0", "K", ""}});
    QCOMPARE(here.sync().status, 0);
    QVERIFY(QFile::remove(dayFilePathForReading(records::DiskFileStore(), here.path(), {2024, 1, 9})));
    ran = here.sync();
    QVERIFY2(ran.status == 0, qPrintable(ran.out));
    QCOMPARE(listed(url), QStringList{"2024-01-09 08:00 K"});
    QVERIFY(!QFile::exists(dayFilePathForReading(records::DiskFileStore(), here.path(), {2024, 1, 9})));

    // Changed here, deleted there: the change stays, on both sides.
    here.write(11, {{"8", "0", "L", ""}});
    QCOMPARE(here.sync().status, 0);
    here.write(11, {{"8", "0", "L2", ""}});
    QVERIFY(other(url, {"delete", "L"}).status == 0);
    ran = here.sync();
    QVERIFY2(ran.status == 0, qPrintable(ran.out));
    QCOMPARE(here.titles(11), QStringList{"L2"});
    QCOMPARE(listed(url), (QStringList{"2024-01-09 08:00 K", "2024-01-11 08:00 L2"}));

    // The same change made here and there: one entry, one event.
    here.write(11, {{"8", "0", "L3", ""}});
    QVERIFY(other(url, {"rename", "L2", "L3"}).status == 0);
    ran = here.sync();
    QVERIFY2(ran.status == 0, qPrintable(ran.out));
    QCOMPARE(here.titles(11), QStringList{"L3"});
    QCOMPARE(listed(url), (QStringList{"2024-01-09 08:00 K", "2024-01-11 08:00 L3"}));
}

void SyncServersTest::twoFoldersOneCalendar_data()
{
    roundsBothWays_data();
}

void SyncServersTest::twoFoldersOneCalendar()
{
    QFETCH(int, kind);
    DavServer server(static_cast<DavServer::Kind>(kind));
    QVERIFY(server.start());
    Folder a, b;
    QCOMPARE(a.setUp(server).status, 0);
    QCOMPARE(b.setUp(server).status, 0);
    // The same entries in both folders (a copied folder): nothing doubles.
    a.write(10, {{"9", "0", "共通", ""}, {"10", "0", "A だけ", ""}});
    b.write(10, {{"9", "0", "共通", ""}});
    b.write(11, {{"", "", "B だけ", ""}});
    for (const Folder* folder : {&a, &b, &a}) {
        const Ran ran = folder->sync();
        QVERIFY2(ran.status == 0, qPrintable(ran.out));
    }
    const QStringList both{"10 共通", "10 A だけ", "11 B だけ"};
    QCOMPARE(a.all(), both);
    QCOMPARE(b.all(), both);
    QCOMPARE(listed(server.calendarUrl()).size(), 3);

    // Deleted in one folder: gone from the other after its round.
    b.write(10, {{"9", "0", "共通", ""}});
    QCOMPARE(b.sync().status, 0);
    QCOMPARE(a.sync().status, 0);
    QCOMPARE(a.all(), (QStringList{"10 共通", "11 B だけ"}));
    QCOMPARE(listed(server.calendarUrl()).size(), 2);

    // A copy of a folder with its sync state (a second computer): nothing to do,
    // and it syncs on as the first did.
    Folder copy;
    for (const QString& name : {QStringLiteral("sync.ini"), QStringLiteral("sync.sqlite")})
        QVERIFY(QFile::copy(a.path() + QLatin1Char('/') + name, copy.path() + QLatin1Char('/') + name));
    for (const QString& name : QDir(a.path() + QStringLiteral("/user")).entryList(QDir::Files))
        QVERIFY(QFile::copy(a.path() + QStringLiteral("/user/") + name, copy.path() + QStringLiteral("/user/") + name));
    Ran ran = copy.sync();
    QVERIFY2(ran.status == 0 && ran.out.contains(QStringLiteral("変わったところはありませんでした")), qPrintable(ran.out));
    copy.write(11, {});
    QCOMPARE(copy.sync().status, 0);
    QCOMPARE(a.sync().status, 0);
    QCOMPARE(a.all(), QStringList{"10 共通"});
    QCOMPARE(listed(server.calendarUrl()).size(), 1);
}

void SyncServersTest::serverKilledMidUpload()
{
    DavServer server(DavServer::Kind::Radicale);
    QVERIFY(server.start());
    Folder here;
    QCOMPARE(here.setUp(server).status, 0);
    const int days = 6, perDay = 10;
    here.fill(days, perDay, QStringLiteral("0"), QStringLiteral("E"));
    // The round runs while the server is killed after a few uploads.
    QProcess round;
    round.setProcessChannelMode(QProcess::MergedChannels);
    here.startRound(round);
    round.closeWriteChannel();
    QTRY_VERIFY_WITH_TIMEOUT(here.linkCount() >= 5 || round.state() == QProcess::NotRunning, 30000);
    server.stop(true);
    QVERIFY(round.waitForFinished(60000));
    const QString out = QString::fromUtf8(round.readAll());
    QVERIFY2(round.exitCode() != 0, qPrintable(out)); // not everything was done
    QVERIFY(here.linkCount() < days * perDay);

    QVERIFY(server.start());
    const Ran ran = here.sync();
    QVERIFY2(ran.status == 0, qPrintable(ran.out));
    const QStringList events = listed(server.calendarUrl());
    QCOMPARE(events.size(), days * perDay);
    QCOMPARE(QSet<QString>(events.begin(), events.end()).size(), days * perDay); // none doubled
    QCOMPARE(here.all().size(), days * perDay);
    QCOMPARE(here.linkCount(), days * perDay);

    // A second folder's first round, the server killed as it runs (whatever it
    // had done by then), then a clean round: everything once.
    Folder second;
    QCOMPARE(second.setUp(server).status, 0);
    QProcess pull;
    pull.setProcessChannelMode(QProcess::MergedChannels);
    second.startRound(pull);
    pull.closeWriteChannel();
    QVERIFY(pull.waitForStarted());
    server.stop(true);
    QVERIFY(pull.waitForFinished(60000));
    QVERIFY(server.start());
    const Ran clean = second.sync();
    QVERIFY2(clean.status == 0, qPrintable(clean.out));
    QStringList got = second.all(), want = here.all();
    got.sort();
    want.sort();
    QCOMPARE(got, want);
    QCOMPARE(listed(server.calendarUrl()).size(), days * perDay);
}

void SyncServersTest::serverCutOffMidDownload_data()
{
    roundsBothWays_data();
}

// A folder's first round reaches the server through a relay that cuts the
// answer carrying the events off part-way: the round fails, and the next one,
// the answer whole, completes with every entry once on both sides.
void SyncServersTest::serverCutOffMidDownload()
{
    QFETCH(int, kind);
    DavServer server(static_cast<DavServer::Kind>(kind));
    QVERIFY(server.start());
    Folder here;
    QCOMPARE(here.setUp(server).status, 0);
    const int days = 6, perDay = 10;
    here.fill(days, perDay, QStringLiteral("15"), QStringLiteral("D"));
    QCOMPARE(here.sync().status, 0);

    const int serverPort = QUrl(server.base()).port();
    CuttingRelay relay(serverPort, 1000);
    QVERIFY(relay.port() > 0);
    Folder there;
    Ran ran = there.run({"--sync-setup", QStringLiteral("http://127.0.0.1:%1").arg(relay.port()), "--user", kUser,
                         "--password-stdin"});
    QVERIFY2(ran.status == 0, qPrintable(ran.out));
    there.write(2, {{"8", "15", "D2-0", ""}, {"23", "0", "そこだけ", ""}}); // one the same, one its own
    ran = there.sync();
    QVERIFY(relay.cut());
    QVERIFY2(ran.status == 2, qPrintable(ran.out)); // nothing done: the download did not complete
    QCOMPARE(there.all(), (QStringList{"2 D2-0", "2 そこだけ"}));
    QCOMPARE(listed(server.calendarUrl()).size(), days * perDay);

    ran = there.sync();
    QVERIFY2(ran.status == 0, qPrintable(ran.out));
    QCOMPARE(here.sync().status, 0);
    QStringList got = there.all(), want = here.all();
    got.sort();
    want.sort();
    QCOMPARE(got.size(), days * perDay + 1);
    QCOMPARE(got, want);
    QCOMPARE(QSet<QString>(got.begin(), got.end()).size(), got.size());
    const QStringList events = listed(server.calendarUrl());
    QCOMPARE(events.size(), days * perDay + 1);
    QCOMPARE(QSet<QString>(events.begin(), events.end()).size(), events.size());
}

void SyncServersTest::changedThereAfterTheListing_data()
{
    roundsBothWays_data();
}

// What the other client did after this round's listing: the round is made to
// miss it by being handed the server's newest token. The server's 412s then
// stand for what was missed.
void SyncServersTest::changedThereAfterTheListing()
{
    QFETCH(int, kind);
    DavServer server(static_cast<DavServer::Kind>(kind));
    QVERIFY(server.start());
    Folder here;
    QCOMPARE(here.setUp(server).status, 0);
    const QString url = server.calendarUrl();
    here.write(17, {{"9", "0", "A", ""}});
    QCOMPARE(here.sync().status, 0);

    // Deleted here, changed there: DELETE If-Match is refused, the change comes back here.
    QVERIFY(other(url, {"rename", "A", "A2"}).status == 0);
    // An entry added here whose name the other client took meanwhile with another event.
    const QString uid = uidOfEntry({QDate(2024, 1, 18), {"10", "0", "B", ""}}, 0);
    QVERIFY(other(url, {"add", uid, "20240118T100000", "B-there"}).status == 0);
    const Ran token = other(url, {"token"});
    QVERIFY2(token.status == 0, qPrintable(token.out));
    here.setToken(token.out.trimmed());
    here.write(17, {});
    here.write(18, {{"10", "0", "B", ""}});
    Ran ran = here.sync();
    QVERIFY2(ran.status == 1 && ran.out.contains(QStringLiteral("サーバーで変更されていた")), qPrintable(ran.out));
    QCOMPARE(here.titles(17), QStringList{"A2"});
    QCOMPARE(listed(url), (QStringList{"2024-01-17 09:00 A2", "2024-01-18 10:00 B", "2024-01-18 10:00 B-there"}));
    ran = here.sync();
    QVERIFY2(ran.status == 0, qPrintable(ran.out));
    QCOMPARE(listed(url).size(), 3);
}

void SyncServersTest::programKilledMidUpload()
{
    DavServer server(DavServer::Kind::Radicale);
    QVERIFY(server.start());
    Folder here;
    QCOMPARE(here.setUp(server).status, 0);
    const int days = 4, perDay = 10;
    here.fill(days, perDay, QStringLiteral("30"), QStringLiteral("P"));
    QProcess round;
    here.startRound(round);
    round.closeWriteChannel();
    QTRY_VERIFY_WITH_TIMEOUT(here.linkCount() >= 3 || round.state() == QProcess::NotRunning, 30000);
    round.kill(); // the program, by its process id: its sync program goes with it
    QVERIFY(round.waitForFinished(10000));
    // The sync program has ended once its lock on the folder is free.
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            QFile lock(here.path() + QStringLiteral("/sync.lock"));
            if (!lock.open(QIODevice::ReadWrite))
                return false;
            const bool free = ::flock(lock.handle(), LOCK_EX | LOCK_NB) == 0;
            if (free)
                ::flock(lock.handle(), LOCK_UN);
            return free;
        }(),
        10000);
    const int linked = here.linkCount();
    QVERIFY(linked < days * perDay); // it stopped part-way

    const Ran ran = here.sync();
    QVERIFY2(ran.status == 0, qPrintable(ran.out));
    const QStringList events = listed(server.calendarUrl());
    QCOMPARE(events.size(), days * perDay);
    QCOMPARE(QSet<QString>(events.begin(), events.end()).size(), days * perDay);
    QCOMPARE(here.all().size(), days * perDay);
}

void SyncServersTest::refusedTokenFallsBack_data()
{
    roundsBothWays_data();
}

void SyncServersTest::refusedTokenFallsBack()
{
    QFETCH(int, kind);
    DavServer server(static_cast<DavServer::Kind>(kind));
    QVERIFY(server.start());
    Folder here;
    QCOMPARE(here.setUp(server).status, 0);
    here.write(12, {{"9", "0", "A", ""}});
    QCOMPARE(here.sync().status, 0);
    QVERIFY(other(server.calendarUrl(), {"add", "n@second", "20240113T100000", "N"}).status == 0);
    // A token the server does not know (its cache lost): Radicale answers 403, Xandikos 500.
    here.setToken(QStringLiteral("http://radicale.org/ns/sync/0000deadbeef"));
    const Ran ran = here.sync();
    QVERIFY2(ran.status == 0, qPrintable(ran.out));
    QCOMPARE(here.all(), (QStringList{"12 A", "13 N"}));
    QCOMPARE(listed(server.calendarUrl()).size(), 2);
}

void SyncServersTest::uidTakenThereByAnotherEvent_data()
{
    roundsBothWays_data();
}

// An entry's UID already used by another event of the calendar, at another
// address (the folder's export imported by another device, then changed
// there): the entry goes up beside it under a UID of its own, and both stay.
// Radicale refuses such a PUT with 409 no-uid-conflict, Xandikos with a 412
// inside a 207; neither means the calendar is gone.
void SyncServersTest::uidTakenThereByAnotherEvent()
{
    QFETCH(int, kind);
    DavServer server(static_cast<DavServer::Kind>(kind));
    QVERIFY(server.start());
    Folder here;
    QCOMPARE(here.setUp(server).status, 0);
    const QString url = server.calendarUrl();
    const QString uid = uidOfEntry({QDate(2024, 1, 5), {"9", "0", "Y", ""}}, 0);
    QVERIFY(other(url, {"put", "imported.ics", uid, "20240105T090000", "Y changed"}).status == 0);
    here.write(5, {{"9", "0", "Y", ""}});
    Ran ran = here.sync();
    QVERIFY2(ran.status == 0, qPrintable(ran.out));
    QCOMPARE(listed(url), (QStringList{"2024-01-05 09:00 Y", "2024-01-05 09:00 Y changed"}));
    QCOMPARE(here.all(), (QStringList{"5 Y", "5 Y changed"}));
    ran = here.sync();
    QVERIFY2(ran.status == 0 && ran.out.contains(QStringLiteral("変わったところはありませんでした")), qPrintable(ran.out));
}

void SyncServersTest::guardStopsMassDeletion()
{
    DavServer server(DavServer::Kind::Radicale);
    QVERIFY(server.start());
    Folder here;
    QCOMPARE(here.setUp(server).status, 0);
    for (int day = 1; day <= 8; ++day)
        here.write(day, {{"9", "0", QStringLiteral("G%1").arg(day), ""}});
    QCOMPARE(here.sync().status, 0);
    for (int day = 1; day <= 7; ++day)
        QVERIFY(other(server.calendarUrl(), {"delete", QStringLiteral("G%1").arg(day)}).status == 0);
    Ran ran = here.sync();
    QCOMPARE(ran.status, 2);
    QVERIFY2(ran.out.contains(QStringLiteral("--allow-deletions")), qPrintable(ran.out));
    QCOMPARE(here.all().size(), 8); // nothing changed
    ran = here.sync(); // still stopped: nothing was taken as done
    QCOMPARE(ran.status, 2);
    ran = here.sync({QStringLiteral("--allow-deletions")});
    QVERIFY2(ran.status == 0, qPrintable(ran.out));
    QCOMPARE(here.all(), QStringList{"8 G8"});

    // The same the other way: most entries deleted here, the server's events stay until allowed.
    for (int day = 10; day <= 17; ++day)
        here.write(day, {{"9", "0", QStringLiteral("H%1").arg(day), ""}});
    QCOMPARE(here.sync().status, 0);
    for (int day = 10; day <= 16; ++day)
        here.write(day, {});
    ran = here.sync();
    QCOMPARE(ran.status, 2);
    QVERIFY2(ran.out.contains(QStringLiteral("--allow-deletions")), qPrintable(ran.out));
    QCOMPARE(listed(server.calendarUrl()).size(), 9);
    QCOMPARE(here.sync().status, 2);
    ran = here.sync({QStringLiteral("--allow-deletions")});
    QVERIFY2(ran.status == 0, qPrintable(ran.out));
    QCOMPARE(listed(server.calendarUrl()), (QStringList{"2024-01-08 09:00 G8", "2024-01-17 09:00 H17"}));
    QCOMPARE(here.all(), (QStringList{"8 G8", "17 H17"}));
}

void SyncServersTest::loginAndCalendarFailures()
{
    DavServer server(DavServer::Kind::Radicale);
    QVERIFY(server.start());
    Folder here;
    Ran ran = here.run({"--sync-setup", server.base(), "--user", kUser, "--password-stdin"}, QStringLiteral("wrong"));
    QCOMPARE(ran.status, 2);
    QVERIFY2(ran.out.contains(QStringLiteral("パスワードが受け付けられません")), qPrintable(ran.out));
    QVERIFY(!QFile::exists(here.path() + QStringLiteral("/sync.ini")));

    ran = here.setUp(server, {"--calendar", "仕事"}); // none of that name: made
    QVERIFY2(ran.status == 0 && ran.out.contains(QStringLiteral("カレンダー「仕事」を作りました")), qPrintable(ran.out));
    here.write(14, {{"9", "0", "A", ""}});
    ran = here.run({"--sync", "--password-stdin"}, QStringLiteral("wrong"));
    QCOMPARE(ran.status, 2);
    QVERIFY2(ran.out.contains(QStringLiteral("パスワードが受け付けられません")), qPrintable(ran.out));
    ran = here.run({"--sync"}); // no keyring in this session, no password given
    QCOMPARE(ran.status, 2);
    ran = here.sync();
    QVERIFY2(ran.status == 0 && ran.out.contains(QStringLiteral("サーバーへ送った予定: 1 件")), qPrintable(ran.out));

    // The calendar deleted on the server: told, nothing changed here.
    const QString home = server.base() + QStringLiteral("/alice/");
    ran = runProcess(QStringLiteral("/usr/bin/python3"),
                     {QStringLiteral("-c"),
                      QStringLiteral("import caldav,sys; c=caldav.DAVClient(url=sys.argv[1],username='alice',password='wonderland');"
                                     "[k.delete() for k in c.principal().calendars()]"),
                      home});
    QCOMPARE(ran.status, 0);
    ran = here.sync();
    QCOMPARE(ran.status, 2);
    QVERIFY2(ran.out.contains(QStringLiteral("カレンダーが見つかりません")), qPrintable(ran.out));
    QCOMPARE(here.all(), QStringList{"14 A"});

    // Forgetting touches no entry.
    ran = here.run({"--sync-forget"});
    QCOMPARE(ran.status, 0);
    QVERIFY(!QFile::exists(here.path() + QStringLiteral("/sync.ini")));
    QVERIFY(!QFile::exists(here.path() + QStringLiteral("/sync.sqlite")));
    QCOMPARE(here.all(), QStringList{"14 A"});
}

void SyncServersTest::certificatePinned()
{
    DavServer server(DavServer::Kind::RadicaleTls);
    QVERIFY(server.start());
    Folder here;
    // Self-signed: refused, its fingerprint shown.
    Ran ran = here.setUp(server);
    QVERIFY2(ran.status == 2, qPrintable(ran.out));
    const QString fingerprint = server.fingerprint();
    QVERIFY(!fingerprint.isEmpty());
    QVERIFY2(ran.out.contains(fingerprint), qPrintable(ran.out));
    QVERIFY(!QFile::exists(here.path() + QStringLiteral("/sync.ini")));
    // Trusted by that fingerprint.
    ran = here.setUp(server, {"--trust-certificate", fingerprint.toLower().remove(QLatin1Char(':'))});
    QVERIFY2(ran.status == 0, qPrintable(ran.out));
    here.write(15, {{"9", "0", "T", ""}});
    ran = here.sync();
    QVERIFY2(ran.status == 0, qPrintable(ran.out));
    // Replaced by another certificate: refused, nothing changed.
    server.stop();
    server.newCertificate();
    QVERIFY(server.start());
    here.write(15, {{"9", "0", "T", ""}, {"10", "0", "U", ""}});
    ran = here.sync();
    QVERIFY2(ran.status == 2 && ran.out.contains(QStringLiteral("証明書")), qPrintable(ran.out));
    QCOMPARE(here.all(), (QStringList{"15 T", "15 U"}));
}

void SyncServersTest::readOnlyEventsStayOnTheServer()
{
    DavServer server(DavServer::Kind::Xandikos);
    QVERIFY(server.start());
    Folder here;
    QCOMPARE(here.setUp(server).status, 0);
    const QString url = server.calendarUrl();
    QVERIFY(other(url, {"add", "r@second", "20240120T070000", "Daily", "RRULE:FREQ=DAILY;COUNT=3\\n"}).status == 0);
    QVERIFY(other(url, {"add", "m@second", "20240125T150000", "Meeting",
                        "ORGANIZER:mailto:boss@example.com\\nATTENDEE:mailto:alice@example.com\\n"})
                .status == 0);
    Ran ran = here.sync();
    QVERIFY2(ran.status == 0, qPrintable(ran.out));
    QCOMPARE(here.all(), (QStringList{"20 Daily", "21 Daily", "22 Daily", "25 Meeting"}));
    // Deleted here: the server's events stay, and the user is told.
    here.write(21, {});
    here.write(25, {});
    ran = here.sync();
    QCOMPARE(ran.status, 1);
    QVERIFY2(ran.out.contains(QStringLiteral("サーバーからは削除しませんでした")), qPrintable(ran.out));
    QCOMPARE(listed(url).size(), 2);
    QCOMPARE(here.sync().status, 0); // told once
}

// A calendar the account may read and not write (shared read-only): a PUT is
// refused with 403 after a listing the password opened. That is no refused
// password: the round still brings the server's events here, keeps the
// entries made here, and says why they did not go up.
void SyncServersTest::calendarSharedReadOnly()
{
    DavServer server(DavServer::Kind::Radicale);
    QVERIFY(server.start());
    Folder here;
    QCOMPARE(here.setUp(server).status, 0);
    const QString url = server.calendarUrl();
    QVERIFY(other(url, {"add", "x@second", "20240103T080000", "X"}).status == 0);
    server.stop();
    server.readOnlyCalendars = true;
    QVERIFY(server.start());
    here.write(5, {{"9", "0", "H", ""}, {"10", "0", "I", ""}});
    for (int round = 0; round < 2; ++round) {
        const Ran ran = here.sync();
        QVERIFY2(ran.status == 1, qPrintable(ran.out));
        QVERIFY2(!ran.out.contains(QStringLiteral("パスワード")), qPrintable(ran.out));
        QVERIFY2(ran.out.contains(QStringLiteral("書き込めません")), qPrintable(ran.out));
        QCOMPARE(here.all(), (QStringList{"3 X", "5 H", "5 I"}));
        QCOMPARE(listed(url), QStringList{"2024-01-03 08:00 X"});
    }
}

void SyncServersTest::passwordInTheKeyringOnly()
{
    // A desktop session of its own: a D-Bus session bus and GNOME's keyring
    // (Secret Service), unlocked, stopped by its process id at the end.
    DavServer server(DavServer::Kind::Radicale);
    QVERIFY(server.start());
    Folder here;
    QTemporaryDir home;
    const QString script = QStringLiteral(
        "export HOME=\"$1\"\n"
        "printf keyring | gnome-keyring-daemon --foreground --unlock --components=secrets >/dev/null 2>&1 &\n"
        "keyring=$!\n"
        // Waits for this daemon to own the name without asking for it: a call to
        // the name before then would have the bus start a second, locked keyring
        // of its own (the desktop's service file), which may win the name.
        "gdbus wait --session --timeout 30 org.freedesktop.secrets && echo keyring=up\n"
        "printf '%s\\n' \"$4\" | \"$2/zizidoza\" --sync-setup \"$3\" --user alice --password-stdin; echo \"setup=$?\"\n"
        "\"$2/zizidoza\" --sync; echo \"sync=$?\"\n"
        "\"$2/zizidoza\" --sync-forget; echo \"forget=$?\"\n"
        // The window's dialog is told where the password went.
        "printf '%s\\n' \"$4\" | \"$2/zizidoza-sync\" \"$2\" --answer-lines --sync-setup \"$3\" --user alice "
        "--password-stdin\n"
        "kill $keyring\n");
    here.write(16, {{"9", "0", "K", ""}});
    const Ran ran = runProcess(QStringLiteral("dbus-run-session"),
                               {QStringLiteral("--"), QStringLiteral("sh"), QStringLiteral("-c"), script,
                                QStringLiteral("sh"), home.path(), here.path(), server.base(), kPassword},
                               QByteArray(), here.path());
    QVERIFY2(ran.out.contains(QStringLiteral("keyring=up")), qPrintable(ran.out));
    QVERIFY2(ran.out.contains(QStringLiteral("キーリングに保存しました")), qPrintable(ran.out));
    QVERIFY2(ran.out.contains(QStringLiteral("setup=0")) && ran.out.contains(QStringLiteral("sync=0")) &&
                 ran.out.contains(QStringLiteral("forget=0")),
             qPrintable(ran.out));
    QVERIFY2(ran.out.contains(QStringLiteral("set-up\tkeyring\t")), qPrintable(ran.out));
    QCOMPARE(listed(server.calendarUrl()), QStringList{"2024-01-16 09:00 K"});
    // Nowhere in the program directory.
    QDirIterator files(here.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext())
        QVERIFY2(!bytesOf(files.next()).contains(kPassword.toUtf8()), qPrintable(files.filePath()));
}

// A keyring that owns its name but never answers (stopped): the setup waits its
// while, then says the password was not kept, and the window's dialog is told
// to keep it for the run; it is never told it went into the keyring.
void SyncServersTest::keyringThatDoesNotAnswer()
{
    DavServer server(DavServer::Kind::Radicale);
    QVERIFY(server.start());
    Folder here;
    QTemporaryDir home;
    const QString script = QStringLiteral(
        "export HOME=\"$1\"\n"
        "printf keyring | gnome-keyring-daemon --foreground --unlock --components=secrets >/dev/null 2>&1 &\n"
        "keyring=$!\n"
        "gdbus wait --session --timeout 30 org.freedesktop.secrets && echo keyring=up\n"
        "kill -STOP $keyring\n"
        "printf '%s\\n' \"$4\" | \"$2/zizidoza-sync\" \"$2\" --answer-lines --sync-setup \"$3\" --user alice "
        "--password-stdin >\"$1/answer\"; echo \"setup=$?\"\n"
        "kill -CONT $keyring; kill $keyring\n");
    const Ran ran = runProcess(QStringLiteral("dbus-run-session"),
                               {QStringLiteral("--"), QStringLiteral("sh"), QStringLiteral("-c"), script,
                                QStringLiteral("sh"), home.path(), here.path(), server.base(), kPassword},
                               QByteArray(), here.path());
    QVERIFY2(ran.out.contains(QStringLiteral("keyring=up")), qPrintable(ran.out));
    QVERIFY2(ran.out.contains(QStringLiteral("setup=0")), qPrintable(ran.out));
    const SyncAnswer answer = readSyncAnswer(0, bytesOf(home.filePath(QStringLiteral("answer"))));
    QVERIFY2(answer.setUp, qPrintable(answer.text));
    QVERIFY(!answer.passwordKept);
    QVERIFY2(!answer.text.contains(QStringLiteral("キーリングに保存しました")), qPrintable(answer.text));
    QVERIFY2(answer.text.contains(QStringLiteral("答えませんでした")), qPrintable(answer.text));
}

namespace {

QStringList namesOf(const SyncAnswer& answer)
{
    QStringList names;
    for (const SyncAnswerCalendar& calendar : answer.calendars)
        names << calendar.name + QLatin1Char(' ') + calendar.path;
    names.sort();
    return names;
}

} // namespace

void SyncServersTest::discoveryListsCalendars()
{
    DavServer server(DavServer::Kind::Radicale);
    QVERIFY(server.start());
    Folder here;
    for (const char* name : {"家", "work"})
        QCOMPARE(here.setUp(server, {"--calendar", name}).status, 0);
    const QByteArray account = bytesOf(here.path() + QStringLiteral("/sync.ini"));
    SyncAnswer found = here.discover(server.base() + QStringLiteral("/alice/"));
    QCOMPARE(int(found.kind), int(SyncAnswerKind::Done));
    QCOMPARE(found.server, server.base());
    QCOMPARE(found.home, QStringLiteral("/alice/"));
    QCOMPARE(found.calendars.size(), size_t(2));
    QVERIFY2(namesOf(found).contains(QStringLiteral("work /alice/work/")), qPrintable(namesOf(found).join('|')));
    QCOMPARE(std::count_if(found.calendars.begin(), found.calendars.end(),
                           [](const SyncAnswerCalendar& c) { return c.name == QStringLiteral("家"); }),
             1);
    // Discovery writes nothing.
    QCOMPARE(bytesOf(here.path() + QStringLiteral("/sync.ini")), account);
    // --calendar names a calendar by the last segment of its address too: found, not made again.
    const auto home = std::find_if(found.calendars.begin(), found.calendars.end(),
                                   [](const SyncAnswerCalendar& c) { return c.name == QStringLiteral("家"); });
    const QString segment = home->path.section(QLatin1Char('/'), -2, -2);
    QVERIFY2(!segment.isEmpty() && segment != QStringLiteral("家"), qPrintable(home->path));
    Folder another;
    const Ran chosen = another.setUp(server, {"--calendar", segment});
    QVERIFY2(chosen.status == 0 && !chosen.out.contains(QStringLiteral("作りました")), qPrintable(chosen.out));
    QVERIFY2(bytesOf(another.path() + QStringLiteral("/sync.ini")).contains(home->path.toUtf8()),
             bytesOf(another.path() + QStringLiteral("/sync.ini")).constData());
    QCOMPARE(here.discover(server.base() + QStringLiteral("/alice/")).calendars.size(), size_t(2));

    found = here.discover(server.base(), {}, QStringLiteral("wrong"));
    QCOMPARE(int(found.kind), int(SyncAnswerKind::Login));
    found = here.discover(server.base(), {}, QString());
    QCOMPARE(int(found.kind), int(SyncAnswerKind::Failed));
    // No password to a plain http server elsewhere than this machine: refused
    // before anything goes out (192.0.2.1 is a documentation address, reached by nothing).
    QElapsedTimer took;
    took.start();
    found = here.discover(QStringLiteral("http://192.0.2.1:%1/").arg(freePort()));
    QCOMPARE(int(found.kind), int(SyncAnswerKind::Failed));
    QVERIFY2(found.text.contains(QStringLiteral("https")), qPrintable(found.text));
    QVERIFY(took.elapsed() < 10000);
    // Nothing listens there: unreachable, not a login.
    found = here.discover(QStringLiteral("http://127.0.0.1:%1/").arg(freePort()));
    QCOMPARE(int(found.kind), int(SyncAnswerKind::Unreachable));
    QVERIFY(!found.text.isEmpty());
}

void SyncServersTest::discoveryOfABareHost()
{
    // Xandikos at its root: found through /.well-known/caldav and the principal.
    DavServer server(DavServer::Kind::Xandikos);
    QVERIFY(server.start());
    Folder here;
    const SyncAnswer found = here.discover(server.base());
    QCOMPARE(int(found.kind), int(SyncAnswerKind::Done));
    QVERIFY2(namesOf(found).join('|').contains(QStringLiteral("/user/calendars/calendar/")),
             qPrintable(namesOf(found).join('|')));
}

void SyncServersTest::discoveryPinsNoCertificate()
{
    DavServer server(DavServer::Kind::RadicaleTls);
    QVERIFY(server.start());
    Folder here;
    // A bare host name and port: https, then /.well-known/caldav.
    const QString bare = server.base().mid(QStringLiteral("https://").size());
    SyncAnswer found = here.discover(bare);
    QCOMPARE(int(found.kind), int(SyncAnswerKind::Certificate));
    const QString fingerprint = server.fingerprint();
    QCOMPARE(found.fingerprint, fingerprint);
    found = here.discover(bare, {"--trust-certificate", fingerprint});
    QCOMPARE(int(found.kind), int(SyncAnswerKind::Done));
    QCOMPARE(found.server, server.base());
    QCOMPARE(found.home, QStringLiteral("/alice/"));
    QVERIFY(!QFile::exists(here.path() + QStringLiteral("/sync.ini")));
    // Replaced: the trusted fingerprint no longer holds, the new one is shown.
    server.stop();
    server.newCertificate();
    QVERIFY(server.start());
    found = here.discover(bare, {"--trust-certificate", fingerprint});
    QCOMPARE(int(found.kind), int(SyncAnswerKind::Certificate));
    QVERIFY(found.fingerprint != fingerprint);
    QCOMPARE(found.fingerprint, server.fingerprint());
}

QTEST_GUILESS_MAIN(SyncServersTest)
#include "tst_syncservers.moc"
