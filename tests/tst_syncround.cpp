// Sync rounds on a real program directory and sync.sqlite against a calendar
// in memory (FakeCalendarServer.h), for what a real server does only in a race
// or when it fails part-way: 412s between the listing and the write, a server
// gone after a few uploads, no room (507), a day changed while the round runs.

#include "FakeCalendarServer.h"
#include "TestData.h"
#include "icalendar/DayStore.h"
#include "records/FileStore.h"
#include "sync/DayScan.h"
#include "sync/EventMapping.h"
#include "sync/SyncRound.h"
#include "sync/SyncStore.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QDate kToday(2024, 1, 1);

QByteArray eventAt(const QString& uid, const QString& start, const QString& summary)
{
    return QStringLiteral("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//t//t//EN\r\nBEGIN:VEVENT\r\nUID:%1\r\n"
                          "DTSTAMP:20240101T000000Z\r\nDTSTART:%2\r\nSUMMARY:%3\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n")
        .arg(uid, start, summary)
        .toUtf8();
}

QStringList serverTitles(const FakeCalendarServer& server)
{
    QStringList titles;
    for (const auto& [href, body] : server.events)
        for (const DatedEntry& entry : readServerEvent(body.data, kToday).entries)
            titles << QStringLiteral("%1 %2").arg(entry.date.day()).arg(entry.texts.title);
    titles.sort();
    return titles;
}

class Folder {
public:
    Folder()
    {
        QDir(m_dir.path()).mkpath(QStringLiteral("user"));
        QString error;
        QVERIFY2(store.open(m_dir.path(), error), qPrintable(error));
        days = dayFileStore(files, m_dir.path());
    }
    QString path() const { return m_dir.path(); }
    void write(int day, std::initializer_list<DayEntry> entries)
    {
        QVERIFY(saveDay(files, path(), {2024, 1, day}, makeDay(entries)));
    }
    QStringList titles(int day) const { return titlesOnDisk(path(), {2024, 1, day}); }
    RoundSummary round(CalendarServer& server, bool allow = false)
    {
        return runRound(path(), store, server, files, days, kToday, allow);
    }

    records::DiskFileStore files;
    SyncStore store;
    DayStore days;

private:
    QTemporaryDir m_dir;
};

} // namespace

class SyncRoundTest : public QObject {
    Q_OBJECT

private slots:
    void uploadFindsItsNameTaken_data();
    void uploadFindsItsNameTaken();
    void deleteFindsTheEventChanged();
    void serverCopyKeptBeforeItsDelete();
    void deletedHereAfterAnUploadWithoutETag();
    void serverGoneMidUpload_data();
    void serverGoneMidUpload();
    void serverGoneMidDownload();
    void dayChangedDuringTheRound();
    void otherDayChangedDuringTheRound_data();
    void otherDayChangedDuringTheRound();
    void cutOffAtItsDayWrites_data();
    void cutOffAtItsDayWrites();
    void seriesChangedThereKeepsSomeDaysAsTheyWere();
    void roundWithNothingChangedIsOneRequest();
    void scanFindsEveryDayFile();
};

void SyncRoundTest::uploadFindsItsNameTaken_data()
{
    QTest::addColumn<QString>("there"); // what the name holds when the PUT comes
    QTest::addColumn<QStringList>("serverAfter");
    QTest::addColumn<QStringList>("dayAfterNext");

    // An earlier round's PUT whose answer was lost: the same entry, linked.
    QTest::newRow("same entry") << "A" << QStringList{"5 A"} << QStringList{"A"};
    // Another client's event at that name: both stay, each on both sides.
    QTest::newRow("another event") << "B" << QStringList{"5 A", "5 B"} << QStringList{"A", "B"};
}

void SyncRoundTest::uploadFindsItsNameTaken()
{
    QFETCH(QString, there);
    QFETCH(QStringList, serverAfter);
    QFETCH(QStringList, dayAfterNext);

    Folder here;
    FakeCalendarServer server;
    here.write(5, {{"9", "0", "A", ""}});
    server.fault = [&](const QString& method, const QString& href) -> std::optional<ServerStatus> {
        if (method == QLatin1String("PUT") && !server.events.count(href)) {
            server.put(href, eventAt(href.section(QLatin1Char('/'), -1).chopped(4), "20240105T090000", there));
            server.fault = nullptr;
        }
        return std::nullopt;
    };
    RoundSummary summary = here.round(server);
    QVERIFY2(summary.result != RoundSummary::Result::NothingDone, qPrintable(summary.text()));
    QCOMPARE(serverTitles(server), serverAfter);
    summary = here.round(server);
    QVERIFY2(summary.exitCode() == 0, qPrintable(summary.text()));
    QCOMPARE(here.titles(5), dayAfterNext);
    QCOMPARE(serverTitles(server), serverAfter);
}

void SyncRoundTest::deleteFindsTheEventChanged()
{
    Folder here;
    FakeCalendarServer server;
    here.write(5, {{"9", "0", "A", ""}});
    QCOMPARE(here.round(server).exitCode(), 0);
    const QString href = server.events.begin()->first;

    // Deleted here while another client changes it there, after our listing.
    here.write(5, {});
    server.fault = [&](const QString& method, const QString& at) -> std::optional<ServerStatus> {
        if (method == QLatin1String("DELETE") && at == href) {
            server.put(href, eventAt(QStringLiteral("x"), "20240105T100000", "A2"));
            server.fault = nullptr;
        }
        return std::nullopt;
    };
    // The change beats the delete: it comes back here at once.
    const RoundSummary summary = here.round(server);
    QCOMPARE(summary.exitCode(), 1);
    QVERIFY2(summary.text().contains(QStringLiteral("サーバーで変更されていた")), qPrintable(summary.text()));
    QVERIFY2(summary.counts.conflictsKept == 1, qPrintable(summary.text()));
    QCOMPARE(serverTitles(server), QStringList{"5 A2"});
    QCOMPARE(here.titles(5), QStringList{"A2"});
    for (int round = 0; round < 2; ++round) {
        QCOMPARE(here.round(server).exitCode(), 0);
        QCOMPARE(here.titles(5), QStringList{"A2"});
        QCOMPARE(serverTitles(server), QStringList{"5 A2"});
    }
}

// The server's copy of an event deleted there is in the sync state before the
// DELETE is sent: a round killed just after the server deleted it has kept it.
void SyncRoundTest::serverCopyKeptBeforeItsDelete()
{
    Folder here;
    FakeCalendarServer server;
    here.write(5, {{"9", "0", "A", ""}});
    QCOMPARE(here.round(server).exitCode(), 0);
    here.write(5, {});
    int keptWhenSent = -1;
    server.fault = [&](const QString& method, const QString&) -> std::optional<ServerStatus> {
        if (method == QLatin1String("DELETE"))
            keptWhenSent = here.store.trashCount();
        return std::nullopt;
    };
    const RoundSummary summary = here.round(server);
    QVERIFY2(summary.exitCode() == 0 && summary.deletedThere == 1, qPrintable(summary.text()));
    QVERIFY(server.events.empty());
    QCOMPARE(keptWhenSent, 1);
    QCOMPARE(here.store.trashCount(), 1); // once
}

// A server may answer a PUT without the new ETag; the next round's listing
// brings it. An entry deleted here before that round is deleted there by it,
// with that ETag, and not left on the server for good.
void SyncRoundTest::deletedHereAfterAnUploadWithoutETag()
{
    Folder here;
    FakeCalendarServer server;
    server.etagOnCreate = false;
    here.write(5, {{"9", "0", "A", ""}, {"10", "0", "B", ""}});
    QCOMPARE(here.round(server).exitCode(), 0);
    QCOMPARE(serverTitles(server), (QStringList{"5 A", "5 B"}));
    here.write(5, {{"10", "0", "B", ""}});
    for (int round = 0; round < 2; ++round) {
        const RoundSummary summary = here.round(server);
        QVERIFY2(summary.exitCode() == 0, qPrintable(summary.text()));
        QCOMPARE(serverTitles(server), QStringList{"5 B"});
        QCOMPARE(here.titles(5), QStringList{"B"});
    }
}

void SyncRoundTest::serverGoneMidUpload_data()
{
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("told");
    QTest::newRow("gone (offline)") << int(ServerOutcome::Passing) << "サーバーにつながりませんでした";
    QTest::newRow("no room (507)") << int(ServerOutcome::Full) << "空きがない";
}

void SyncRoundTest::serverGoneMidUpload()
{
    QFETCH(int, outcome);
    QFETCH(QString, told);

    Folder here;
    FakeCalendarServer server;
    for (int day = 1; day <= 10; ++day)
        here.write(day, {{"9", "0", QStringLiteral("E%1").arg(day), ""}});
    int puts = 0;
    server.fault = [&](const QString& method, const QString&) -> std::optional<ServerStatus> {
        if (method == QLatin1String("PUT") && ++puts > 3)
            return ServerStatus{static_cast<ServerOutcome>(outcome), QStringLiteral("HTTP 5xx")};
        return std::nullopt;
    };
    RoundSummary summary = here.round(server);
    QCOMPARE(summary.exitCode(), 1);
    QVERIFY2(summary.text().contains(told), qPrintable(summary.text()));
    QCOMPARE(int(summary.failure), outcome); // what the window tells, or retries
    QCOMPARE(server.events.size(), size_t(3));
    QCOMPARE(puts, 4); // it stopped at the first failure
    server.fault = nullptr;
    std::vector<std::pair<int, int>> progress;
    summary = runRound(here.path(), here.store, server, here.files, here.days, kToday, false,
                       [&](int done, int total) { progress.emplace_back(done, total); });
    QCOMPARE(progress.size(), size_t(7)); // the rest, resumed: one after each upload
    QCOMPARE(progress.front(), std::make_pair(1, 7));
    QCOMPARE(progress.back(), std::make_pair(7, 7));
    QVERIFY2(summary.exitCode() == 0, qPrintable(summary.text()));
    QCOMPARE(server.events.size(), size_t(10));
    QCOMPARE(here.round(server).exitCode(), 0);
    QCOMPARE(server.events.size(), size_t(10));
}

void SyncRoundTest::serverGoneMidDownload()
{
    Folder here;
    FakeCalendarServer server;
    here.write(3, {{"9", "0", "H", ""}});
    for (int day = 1; day <= 5; ++day)
        server.put(QStringLiteral("/cal/%1.ics").arg(day), eventAt(QString::number(day),
                                                                   QStringLiteral("202401%1T100000").arg(day, 2, 10, QLatin1Char('0')),
                                                                   QStringLiteral("S%1").arg(day)));
    server.fault = [](const QString& method, const QString&) -> std::optional<ServerStatus> {
        if (method == QLatin1String("REPORT"))
            return ServerStatus{ServerOutcome::Passing, QStringLiteral("Connection refused")};
        return std::nullopt;
    };
    RoundSummary summary = here.round(server);
    QCOMPARE(summary.exitCode(), 2);
    QCOMPARE(here.titles(3), QStringList{"H"});
    QVERIFY(here.store.memory().links.empty());
    server.fault = nullptr;
    summary = here.round(server);
    QVERIFY2(summary.exitCode() == 0, qPrintable(summary.text()));
    QCOMPARE(here.titles(3), (QStringList{"H", "S3"}));
    QCOMPARE(serverTitles(server), (QStringList{"1 S1", "2 S2", "3 H", "3 S3", "4 S4", "5 S5"}));
    QCOMPARE(here.round(server).exitCode(), 0);
    QCOMPARE(server.events.size(), size_t(6));
}

void SyncRoundTest::dayChangedDuringTheRound()
{
    Folder here;
    FakeCalendarServer server;
    QCOMPARE(here.round(server).exitCode(), 0);
    server.put(QStringLiteral("/cal/x.ics"), eventAt("x", "20240105T090000", "X"));
    // The user adds an entry to that day between the round's plan and its write.
    DayStore reading = here.days;
    int reads = 0;
    reading.read = [&](DayDate date, DayRecord& record) {
        if (date == DayDate{2024, 1, 5} && ++reads == 2)
            here.write(5, {{"8", "0", "U", ""}});
        return here.days.read(date, record);
    };
    RoundSummary summary = runRound(here.path(), here.store, server, here.files, reading, kToday, false);
    QCOMPARE(summary.exitCode(), 1);
    QCOMPARE(here.titles(5), QStringList{"U"}); // never overwritten
    summary = here.round(server);
    QVERIFY2(summary.result != RoundSummary::Result::NothingDone, qPrintable(summary.text()));
    QCOMPARE(here.titles(5), (QStringList{"U", "X"}));
    QCOMPARE(serverTitles(server), (QStringList{"5 U", "5 X"}));
}

void SyncRoundTest::otherDayChangedDuringTheRound_data()
{
    QTest::addColumn<bool>("throughProgram");
    QTest::newRow("days written here") << false;
    QTest::newRow("days written by the running program") << true;
}

// A day the round read but does not write, changed by the user before the
// round ends (the program is open on the folder): it must not be stamped as
// synced with its new file, or that change would never go up.
void SyncRoundTest::otherDayChangedDuringTheRound()
{
    QFETCH(bool, throughProgram);
    Folder here;
    FakeCalendarServer server;
    here.write(7, {{"9", "0", "A", ""}});
    QCOMPARE(here.round(server).exitCode(), 0);
    server.put(QStringLiteral("/cal/x.ics"), eventAt("x", "20240105T090000", "X"));
    here.write(7, {{"9", "0", "A", ""}, {"10", "0", "B", ""}});
    const auto userChangesDay7 = [&] { here.write(7, {{"9", "0", "A", ""}, {"10", "0", "B", ""}, {"11", "0", "C", ""}}); };
    DayStore reading = here.days;
    int reads = 0;
    DaySwapper swapper;
    if (throughProgram) {
        // The program's side of the wire: it checks and writes the day itself.
        swapper = [&](const std::vector<DaySwap>& days) {
            userChangesDay7();
            std::vector<DaySwapResult> results;
            for (const DaySwap& day : days) {
                DayRecord current;
                if (!here.days.read(day.date, current) || current != day.before) {
                    results.push_back({DaySwapResult::Kind::Changed, {}, {}});
                    continue;
                }
                const bool ok = here.days.write({{day.date, day.after}}).front().ok();
                results.push_back({ok ? DaySwapResult::Kind::Written : DaySwapResult::Kind::Failed, {}, {}});
            }
            return results;
        };
    } else {
        reading.read = [&](DayDate date, DayRecord& record) {
            if (date == DayDate{2024, 1, 5} && ++reads == 2)
                userChangesDay7(); // as the round is about to write day 5
            return here.days.read(date, record);
        };
    }
    RoundSummary summary = runRound(here.path(), here.store, server, here.files, reading, kToday, false, {}, swapper);
    QVERIFY2(summary.exitCode() == 0, qPrintable(summary.text()));
    QCOMPARE(here.titles(5), QStringList{"X"});
    QCOMPARE(serverTitles(server), (QStringList{"5 X", "7 A", "7 B"}));
    summary = here.round(server);
    QVERIFY2(summary.exitCode() == 0, qPrintable(summary.text()));
    QCOMPARE(serverTitles(server), (QStringList{"5 X", "7 A", "7 B", "7 C"}));
    QCOMPARE(here.titles(7), (QStringList{"A", "B", "C"}));
}

void SyncRoundTest::cutOffAtItsDayWrites_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("throughProgram");
    QTest::addColumn<bool>("written"); // the cut comes after the days are written, else before
    for (const bool program : {false, true})
        for (const bool written : {true, false}) {
            const QString by = QLatin1String(program ? ", days written by the running program" : "") +
                               QLatin1String(written ? "" : ", cut before the write");
            QTest::addRow("changed there%s", qPrintable(by)) << "changed" << program << written;
            QTest::addRow("recurring event added there%s", qPrintable(by)) << "recurring" << program << written;
            QTest::addRow("added there%s", qPrintable(by)) << "added" << program << written;
        }
}

// A round ended (killed, its program gone) at its day writes: after them and
// before the sync state took them, the next round finds the days as written
// and must neither place the server's events again nor send them up as
// entries of this folder; before them, it must not take the days for written.
void SyncRoundTest::cutOffAtItsDayWrites()
{
    QFETCH(QString, change);
    QFETCH(bool, throughProgram);
    QFETCH(bool, written);
    Folder here;
    FakeCalendarServer server;
    here.write(5, {{"9", "0", "A", ""}});
    QCOMPARE(here.round(server).exitCode(), 0);
    const QString href = server.events.begin()->first;
    QStringList day5{"A"}, day12;
    if (change == QLatin1String("changed")) {
        server.put(href, eventAt(QStringLiteral("x"), "20240105T100000", "A2"));
        day5 = QStringList{"A2"};
    } else if (change == QLatin1String("recurring")) {
        QByteArray weekly = eventAt(QStringLiteral("r"), "20240105T080000", "R");
        weekly.replace("SUMMARY:", "RRULE:FREQ=WEEKLY;COUNT=2\r\nSUMMARY:");
        server.put(QStringLiteral("/cal/r.ics"), weekly);
        day5 = QStringList{"A", "R"};
        day12 = QStringList{"R"};
    } else {
        server.put(QStringLiteral("/cal/n.ics"), eventAt(QStringLiteral("n"), "20240112T080000", "N"));
        day12 = QStringList{"N"};
    }
    const QStringList onServer = serverTitles(server);

    struct CutOff {};
    bool writesOk = true;
    DayStore cut = here.days;
    DaySwapper swapper;
    if (throughProgram)
        swapper = [&](const std::vector<DaySwap>& days) -> std::vector<DaySwapResult> {
            std::vector<DayWrite> writes;
            for (const DaySwap& day : days)
                writes.push_back({day.date, day.after});
            if (written)
                for (const records::Status& status : here.days.write(writes))
                    writesOk = writesOk && status.ok();
            throw CutOff{}; // the answer never came back
        };
    else
        cut.write = [&](const std::vector<DayWrite>& writes) -> std::vector<records::Status> {
            if (written)
                for (const records::Status& status : here.days.write(writes))
                    writesOk = writesOk && status.ok();
            throw CutOff{};
        };
    bool wasCut = false;
    try {
        runRound(here.path(), here.store, server, here.files, cut, kToday, false, {}, swapper);
    } catch (const CutOff&) {
        wasCut = true;
    }
    QVERIFY(wasCut);
    QVERIFY(writesOk);
    QCOMPARE(here.titles(5), written ? day5 : QStringList{"A"});
    QCOMPARE(here.titles(12), written ? day12 : QStringList{});

    for (int round = 0; round < 2; ++round) {
        const RoundSummary summary = here.round(server);
        QVERIFY2(summary.result != RoundSummary::Result::NothingDone, qPrintable(summary.text()));
        QCOMPARE(here.titles(5), day5);
        QCOMPARE(here.titles(12), day12);
        QCOMPARE(serverTitles(server), onServer);
    }
}

// A recurring series changed there (one more occurrence) can leave the day of
// another occurrence as it was (the occurrence taken out and put back as the
// last entry of a full day): the round has nothing to write there, and must
// still take the change, once.
void SyncRoundTest::seriesChangedThereKeepsSomeDaysAsTheyWere()
{
    Folder here;
    FakeCalendarServer server;
    const auto series = [](int count) {
        QByteArray weekly = eventAt(QStringLiteral("r"), "20240105T080000", "R");
        weekly.replace("SUMMARY:", QStringLiteral("RRULE:FREQ=WEEKLY;COUNT=%1\r\nSUMMARY:").arg(count).toUtf8());
        return weekly;
    };
    // Day 5 full once the series is in: its last entry is the occurrence.
    DayRecord full;
    QStringList day5;
    for (int n = 0; n < kMaxEntries - 1; ++n) {
        full.title[n] = QStringLiteral("F%1").arg(n);
        day5 << full.title[n];
    }
    day5 << QStringLiteral("R");
    QVERIFY(saveDay(here.files, here.path(), {2024, 1, 5}, full));
    server.put(QStringLiteral("/cal/r.ics"), series(2));
    QCOMPARE(here.round(server).exitCode(), 0);
    QCOMPARE(here.titles(5), day5);
    QCOMPARE(here.titles(12), QStringList{"R"});
    const size_t uploads = server.events.size();
    for (const int count : {3, 4}) {
        server.put(QStringLiteral("/cal/r.ics"), series(count));
        for (int round = 0; round < 3; ++round) {
            const RoundSummary summary = here.round(server);
            QVERIFY2(summary.result != RoundSummary::Result::NothingDone, qPrintable(summary.text()));
            QCOMPARE(here.titles(5), day5);
            for (int week = 1; week < 5; ++week)
                QCOMPARE(here.titles(5 + 7 * week), week < count ? QStringList{"R"} : QStringList{});
            QCOMPARE(server.events.size(), uploads);
        }
        QCOMPARE(here.store.memory().links.size(), uploads - 1 + count);
    }
}

void SyncRoundTest::roundWithNothingChangedIsOneRequest()
{
    Folder here;
    FakeCalendarServer server;
    for (int day = 1; day <= 20; ++day)
        here.write(day, {{"9", "0", QStringLiteral("E%1").arg(day), ""}});
    server.put(QStringLiteral("/cal/x.ics"), eventAt("x", "20240125T090000", "X"));
    QCOMPARE(here.round(server).exitCode(), 0);
    QCOMPARE(here.round(server).exitCode(), 0); // our own uploads, listed back
    const int before = server.requests;
    const RoundSummary summary = here.round(server);
    QCOMPARE(summary.exitCode(), 0);
    QVERIFY(summary.changedNothing());
    QCOMPARE(server.requests - before, 1);
}

void SyncRoundTest::scanFindsEveryDayFile()
{
    // Enough files for the scan's threads, new-form and old-form names, and
    // names that are no day's.
    Folder here;
    const QString user = here.path() + QStringLiteral("/user/");
    const QDate first(2000, 1, 1);
    const int days = 1500;
    for (int n = 0; n < days; ++n)
        QVERIFY(writeBytes(user + dayFileName({first.addDays(n).year(), first.addDays(n).month(), first.addDays(n).day()}),
                           QByteArray(n % 7 + 1, 'x')));
    QVERIFY(writeBytes(user + QStringLiteral("2010111"), "old")); // 11 January and 1 November 2010
    QVERIFY(writeBytes(user + QStringLiteral("20100111"), "new11")); // 11 January has its own
    QVERIFY(writeBytes(user + QStringLiteral("20100231"), "no such day"));
    QVERIFY(writeBytes(user + QStringLiteral("notes.txt"), "not a day"));
    QDir(user).mkdir(QStringLiteral("20100301"));
    for (int round = 0; round < 5; ++round) { // the same every time
        const std::map<QDate, FileStamp> stamps = scanDayFiles(here.path());
        QCOMPARE(stamps.size(), size_t(days + 2));
        for (int n = 0; n < days; n += 97)
            QCOMPARE(stamps.at(first.addDays(n)).size, qint64(n % 7 + 1));
        QCOMPARE(stamps.at(QDate(2010, 1, 11)).size, qint64(5));
        QCOMPARE(stamps.at(QDate(2010, 11, 1)).size, qint64(3));
    }
}

QTEST_GUILESS_MAIN(SyncRoundTest)
#include "tst_syncround.moc"
