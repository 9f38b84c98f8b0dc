// The window while its first sync round uploads twenty years of days: the
// main window in process on the offscreen platform, its program directory
// holding 7,300 ordinary day files before today, its round the build's sync
// program against Radicale started here on 127.0.0.1 (a password file) and
// stopped by its process id. Watched twice for the same span: first with no
// account (the window idle), then from the moment the account is set up, as
// the settings dialog's result sets it, while the round runs:
//
// - the event loop's latency: every 10 ms a zero-timer is posted, and the time
//   until it runs is taken (what any input waits for before it is handled);
// - a day change every 250 ms (a click on a day cell, then the events it
//   leaves, paints among them, handled), timed;
// - the tray tip's texts, as the window sets them ("同期中 N/M"), counted, the
//   first and the last shown.
//
// The round is not waited out (against Radicale it takes many minutes): the
// window is closed after the span, which ends the sync program with it.
//
//   bench_syncwindow [SECONDS]   (default 30; the idle span is a third of it)

#include "CalendarServers.h"
#include "WindowFixture.h"

#include "app/SyncRounds.h"
#include "bench/DayFixtures.h"
#include "records/FileStore.h"
#include "schedule/DayFile.h"
#include "schedule/EntryEditing.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kDays = 7300;

struct Watch {
    std::vector<double> loopMs;  // zero-timer delays
    std::vector<double> dayMs;   // day changes
};

double quantile(std::vector<double> v, double q)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(q * double(v.size())))];
}

// Watches the window's event loop for `ms` (or until `stop`), changing days between the 10th and the 11th.
Watch watch(MainForm& form, int ms, const std::function<bool()>& stop = {})
{
    Watch w;
    QElapsedTimer clock;
    clock.start();
    ClickLabel* cells[2] = {form.monthView().lblDay[cellOfDay(form, 10)], form.monthView().lblDay[cellOfDay(form, 11)]};
    int tick = 0;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    probe.setInterval(10);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const qint64 posted = clock.nsecsElapsed();
        QTimer::singleShot(0, [&w, &clock, posted] { w.loopMs.push_back((clock.nsecsElapsed() - posted) / 1e6); });
        if (++tick % 25 == 0) {
            QWidget* cell = cells[(tick / 25) % 2];
            const qint64 start = clock.nsecsElapsed();
            QTest::mouseClick(cell, Qt::LeftButton, {}, cell->rect().center());
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            w.dayMs.push_back((clock.nsecsElapsed() - start) / 1e6);
        }
    });
    probe.start();
    while (clock.elapsed() < ms && !(stop && stop()))
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    probe.stop();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    return w;
}

void print(const char* name, const Watch& w)
{
    std::printf("%s_loop_samples=%zu %s_loop_median_ms=%.3f %s_loop_p99_ms=%.2f %s_loop_max_ms=%.2f "
                "%s_day_changes=%zu %s_day_median_ms=%.2f %s_day_max_ms=%.2f\n",
                name, w.loopMs.size(), name, quantile(w.loopMs, 0.5), name, quantile(w.loopMs, 0.99), name,
                quantile(w.loopMs, 1.0), name, w.dayMs.size(), name, quantile(w.dayMs, 0.5), name,
                quantile(w.dayMs, 1.0));
}

} // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qunsetenv("DBUS_SESSION_BUS_ADDRESS"); // no keyring: the password is the window's to give
    QApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(3, QString::fromLocal8Bit(argv[1]).toInt()) : 30;

    ProgramDir dir;
    records::DiskFileStore files;
    const QDate today = QDate::currentDate();
    int entries = 0;
    for (int n = 1; n <= kDays; ++n) {
        const QDate date = today.addDays(-n);
        const DayRecord record = ordinaryDay(n);
        entries += entryCount(record);
        if (!saveDay(files, dir.path(), {date.year(), date.month(), date.day()}, record))
            return 1;
    }
    DavServer server(DavServer::Kind::Radicale);
    if (!server.start()) {
        std::fprintf(stderr, "Radicale did not start\n");
        return 1;
    }

    SyncDelays delays; // the program's own
    FixedClock clock(QDateTime::currentDateTime());
    RecordingServices services;
    MainForm form(MainFormSeams{dir.path(), &clock, &services, &files, QString(), QStringLiteral(ZZ_CALENDAR_HELPER),
                                QStringLiteral(ZZ_SYNC_PROGRAM), delays});
    form.load();
    QTest::qWait(500); // the first paint and what follows it

    const Watch idle = watch(form, seconds * 1000 / 3);

    // The account, as the settings dialog sets it up; then its result, as the dialog hands it to the window.
    const Ran setUp = runProcess(QStringLiteral(ZZ_SYNC_PROGRAM),
                                 {dir.path(), QStringLiteral("--sync-setup"), server.base(), QStringLiteral("--user"),
                                  kUser, QStringLiteral("--password-stdin")},
                                 kPassword.toUtf8() + '\n');
    if (setUp.status != 0) {
        std::fprintf(stderr, "%s\n", qPrintable(setUp.out));
        return 1;
    }
    QStringList tips;
    QElapsedTimer sinceStart;
    sinceStart.start();
    double firstTipMs = -1;
    form.accountChanged(kPassword);
    const SyncRounds* rounds = form.syncRounds();
    if (!rounds)
        return 1;
    QObject::connect(rounds, &SyncRounds::tipChanged, &app, [&](const QString& line) {
        if (line.startsWith(QStringLiteral("同期中")) && firstTipMs < 0)
            firstTipMs = sinceStart.elapsed();
        tips << line;
    });
    bool ended = false;
    QObject::connect(rounds, &SyncRounds::roundEnded, &app, [&] { ended = true; });
    const Watch syncing = watch(form, seconds * 1000, [&] { return ended; });
    const double syncingMs = sinceStart.elapsed();

    int progressTips = 0;
    QString firstProgress, lastProgress;
    for (const QString& tip : tips)
        if (tip.startsWith(QStringLiteral("同期中"))) {
            ++progressTips;
            if (firstProgress.isEmpty())
                firstProgress = tip;
            lastProgress = tip;
        }
    std::printf("days=%d entries=%d idle_ms=%d syncing_ms=%.0f round_ended=%d\n", kDays, entries, seconds * 1000 / 3,
                syncingMs, ended ? 1 : 0);
    print("idle", idle);
    print("syncing", syncing);
    std::printf("tips=%lld progress_tips=%d first_progress_after_ms=%.0f\nfirst_tip=%s\nlast_tip=%s\n",
                static_cast<long long>(tips.size()), progressTips, firstTipMs, qPrintable(firstProgress),
                qPrintable(lastProgress));
    std::printf("messages=%lld\n", static_cast<long long>(services.messages.size()));
    for (const RecordedMessage& m : services.messages)
        std::fprintf(stderr, "message: %s\n", qPrintable(m.text.left(300)));
    return 0;
}
