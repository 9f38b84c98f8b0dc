// A sync round's own cost with twenty years of daily use: 7,300 ordinary day
// files (bench/DayFixtures.h) synced with a calendar held in memory
// (tests/FakeCalendarServer.h), so that only this program's side is timed: the
// first round (every entry uploaded and linked, each commit to sync.sqlite),
// then rounds with nothing changed (the server's one answer "no change" and a
// look at each day file's size and times), and a round after one day changed.
// Then a first round killed part-way and resumed: a child process (this
// program again) runs the first round of a fresh copy and is killed by SIGKILL
// right after the server stored its Nth upload, before that upload was
// committed to sync.sqlite (the worst moment); the calendar as the kill left it
// is handed back, and the resumed round is counted and timed: it must send only
// what was left, link the upload whose commit the kill lost, and leave every
// entry on the server once.
// Figures are medians in milliseconds; a real server adds its answer's time to
// each request (see the README).
//
//   bench_sync [RUNS]   (default 21)
//   bench_sync --killed-round DIR N EVENTS   (the child: killed after N uploads,
//                                             the calendar written to EVENTS)

#include "FakeCalendarServer.h"
#include "bench/DayFixtures.h"
#include "icalendar/DayStore.h"
#include "records/RecordFile.h"
#include "schedule/DayFile.h"
#include "schedule/EntryEditing.h"
#include "sync/SyncRound.h"
#include "sync/SyncStore.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <vector>

namespace {

constexpr int kDays = 7300;
const QDate kFirstDay(2004, 1, 1);

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Twenty years of ordinary days in `programDir`; the number of entries.
int writeDays(const QString& programDir)
{
    QDir(programDir).mkpath(QStringLiteral("user"));
    int entries = 0;
    for (int n = 0; n < kDays; ++n) {
        const QDate date = kFirstDay.addDays(n);
        const DayRecord record = ordinaryDay(n);
        entries += entryCount(record);
        QFile file(dayFilePathForWriting(programDir, {date.year(), date.month(), date.day()}));
        if (!file.open(QIODevice::WriteOnly) || file.write(records::encode(record)) < 0)
            return -1;
    }
    return entries;
}

using Events = std::map<QString, Body>;

bool writeEvents(const QString& path, const Events& events)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QDataStream out(&file);
    out << qint32(events.size());
    for (const auto& [href, body] : events)
        out << href << body.etag << body.data;
    return file.flush();
}

Events readEvents(const QString& path)
{
    Events events;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return events;
    QDataStream in(&file);
    qint32 n = 0;
    in >> n;
    for (qint32 i = 0; i < n; ++i) {
        QString href;
        Body body;
        in >> href >> body.etag >> body.data;
        events[href] = body;
    }
    return events;
}

// The calendar in memory, the process killed as soon as it has stored the
// `killAfter`th new event, before the round hears its answer: the calendar
// as it then is written to `eventsPath` first, for the parent to serve again.
class KillingCalendar final : public CalendarServer {
public:
    KillingCalendar(FakeCalendarServer& inner, int killAfter, QString eventsPath)
        : m_inner(inner), m_killAfter(killAfter), m_eventsPath(std::move(eventsPath))
    {
    }
    Listing changesSince(const QString& token) override { return m_inner.changesSince(token); }
    Fetched fetch(const QStringList& hrefs, bool all) override { return m_inner.fetch(hrefs, all); }
    ServerStatus create(const QString& href, const QByteArray& body, QString& etag) override
    {
        const ServerStatus status = m_inner.create(href, body, etag);
        if (status.ok() && ++m_created == m_killAfter) {
            writeEvents(m_eventsPath, m_inner.events);
            std::raise(SIGKILL);
        }
        return status;
    }
    ServerStatus remove(const QString& href, const QString& etag) override { return m_inner.remove(href, etag); }
    QString memberHref(const QString& name) const override { return m_inner.memberHref(name); }

private:
    FakeCalendarServer& m_inner;
    int m_killAfter;
    int m_created = 0;
    QString m_eventsPath;
};

// The child: the first round of `programDir`, killed after `killAfter` uploads.
int killedRound(const QString& programDir, int killAfter, const QString& eventsPath)
{
    records::DiskFileStore files;
    const DayStore days = dayFileStore(files, programDir);
    SyncStore store;
    QString error;
    if (!store.open(programDir, error))
        return 1;
    FakeCalendarServer server;
    KillingCalendar killing(server, killAfter, eventsPath);
    runRound(programDir, store, killing, files, days, kFirstDay.addDays(kDays), false);
    return 3; // never killed
}

struct Resumed {
    int killedAfter = 0;
    int uploaded = 0;
    int linked = 0;
    int puts = 0;
    int serverEvents = 0;
    int distinctBodies = 0;
    int links = 0;
    double ms = 0;
};

// A first round of a fresh copy killed after `killAfter` uploads, then resumed.
bool killAndResume(const QString& self, int killAfter, int entries, Resumed& resumed)
{
    QTemporaryDir dir;
    const QString programDir = dir.path();
    if (writeDays(programDir) != entries)
        return false;
    const QString eventsPath = dir.filePath(QStringLiteral("calendar.bin"));
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(self, {QStringLiteral("--killed-round"), programDir, QString::number(killAfter), eventsPath});
    if (!child.waitForFinished(600000) || child.exitStatus() != QProcess::CrashExit) {
        std::fprintf(stderr, "the first round was not killed (exit %d)\n", child.exitCode());
        return false;
    }
    FakeCalendarServer server;
    server.events = readEvents(eventsPath);
    if (int(server.events.size()) != killAfter)
        return false;
    records::DiskFileStore files;
    const DayStore days = dayFileStore(files, programDir);
    SyncStore store;
    QString error;
    if (!store.open(programDir, error))
        return false;
    int puts = 0;
    server.fault = [&puts](const QString& method, const QString&) -> std::optional<ServerStatus> {
        if (method == QLatin1String("PUT"))
            ++puts;
        return std::nullopt;
    };
    QElapsedTimer timer;
    timer.start();
    const RoundSummary summary =
        runRound(programDir, store, server, files, days, kFirstDay.addDays(kDays), false);
    resumed.ms = timer.nsecsElapsed() / 1e6;
    resumed.killedAfter = killAfter;
    resumed.uploaded = summary.uploaded;
    resumed.linked = summary.counts.linked;
    resumed.puts = puts;
    resumed.serverEvents = int(server.events.size());
    QSet<QByteArray> bodies;
    for (const auto& [href, body] : server.events) {
        // The same entry twice would differ only in its UID line.
        QByteArray shown;
        for (const QByteArray& line : body.data.split('\n'))
            if (!line.startsWith("UID:") && !line.startsWith("DTSTAMP:"))
                shown += line + '\n';
        bodies.insert(shown);
    }
    resumed.distinctBodies = int(bodies.size());
    resumed.links = int(store.memory().links.size());
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.value(1) == QLatin1String("--killed-round") && arguments.size() == 5)
        return killedRound(arguments[2], arguments[3].toInt(), arguments[4]);
    const int runs = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 21;
    QTemporaryDir dir;
    const QString programDir = dir.path();
    const int entries = writeDays(programDir);
    if (entries < 0)
        return 1;
    records::DiskFileStore files;
    const DayStore days = dayFileStore(files, programDir);
    SyncStore store;
    QString error;
    if (!store.open(programDir, error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    FakeCalendarServer server;
    const QDate today = kFirstDay.addDays(kDays);
    QElapsedTimer timer;
    timer.start();
    RoundSummary summary = runRound(programDir, store, server, files, days, today, false);
    const double firstMs = timer.nsecsElapsed() / 1e6;
    if (summary.uploaded != entries) {
        std::fprintf(stderr, "first round uploaded %d of %d\n%s\n", summary.uploaded, entries, qPrintable(summary.text().left(2000)));
        return 1;
    }
    runRound(programDir, store, server, files, days, today, false); // our uploads, listed back

    std::vector<double> unchanged;
    int requests = 0;
    for (int i = 0; i < runs; ++i) {
        const int before = server.requests;
        timer.restart();
        summary = runRound(programDir, store, server, files, days, today, false);
        unchanged.push_back(timer.nsecsElapsed() / 1e6);
        requests = server.requests - before;
        if (!summary.changedNothing())
            return 1;
    }

    std::vector<double> oneDay;
    for (int i = 0; i < runs; ++i) {
        const QDate date = kFirstDay.addDays(i);
        DayRecord record = ordinaryDay(i);
        appendStoredEntry(record, QStringLiteral("7"), QStringLiteral("%1").arg(i % 60), QStringLiteral("追加%1").arg(i),
                          QString());
        if (!saveDay(files, programDir, {date.year(), date.month(), date.day()}, record))
            return 1;
        timer.restart();
        summary = runRound(programDir, store, server, files, days, today, false);
        oneDay.push_back(timer.nsecsElapsed() / 1e6);
        if (summary.uploaded != 1)
            return 1;
        runRound(programDir, store, server, files, days, today, false);
    }
    std::printf("days=%d entries=%d first_ms=%.0f unchanged_ms=%.2f unchanged_requests=%d one_day_ms=%.2f\n", kDays,
                entries, firstMs, median(unchanged), requests, median(oneDay));

    // Killed part-way (at a third and at two thirds of the uploads), then resumed.
    for (const int killAfter : {entries / 3, 2 * entries / 3}) {
        Resumed resumed;
        if (!killAndResume(app.applicationFilePath(), killAfter, entries, resumed))
            return 1;
        std::printf("killed_after=%d resumed_uploads=%d resumed_linked=%d resumed_puts=%d resumed_ms=%.0f "
                    "server_events=%d distinct_events=%d links=%d\n",
                    resumed.killedAfter, resumed.uploaded, resumed.linked, resumed.puts, resumed.ms,
                    resumed.serverEvents, resumed.distinctBodies, resumed.links);
        // Only what was left went up; the upload whose answer the kill lost was
        // linked; everything is there once.
        if (resumed.uploaded != entries - killAfter || resumed.serverEvents != entries ||
            resumed.distinctBodies != entries || resumed.links != entries)
            return 1;
    }
    return 0;
}
