// bench_reminder: how late a reminder's message appears after the start of its
// minute, over several minutes, in process.
//
//   bench_reminder [MINUTES]      (default 5)
//
// The main window runs on the offscreen platform with the desktop's services, so
// each reminder is a real modal message box; the benchmark closes each box as
// soon as it is shown. Its clock is the system clock moved by a fixed offset, so
// that a minute starts a few seconds after the window does and the timers run
// at the pace of real time: the latency of a message is the time of day of its
// Show event minus the start of its minute, both read from that clock. Today's
// day file holds one entry for each of the next MINUTES minutes.
//
// Prints one line per reminder ("minute=9:00 latency_ms=12.3"), then
// "median_ms=... max_ms=... count=...". Exits non-zero when a reminder did not
// come within its minute.

#include "app/DesktopServices.h"
#include "app/MainForm.h"
#include "schedule/DayFile.h"

#include <QApplication>
#include <QEventLoop>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// The first reminder's minute; the window starts kLeadSeconds before it.
const QTime kFirstMinute(9, 0);
constexpr int kLeadSeconds = 3;
const QDate kToday(2026, 6, 15);

class ShiftedClock final : public Clock {
public:
    explicit ShiftedClock(const QDateTime& startAt) : m_offsetMs(QDateTime::currentDateTime().msecsTo(startAt)) {}
    QDateTime now() const override { return QDateTime::currentDateTime().addMSecs(m_offsetMs); }

private:
    qint64 m_offsetMs;
};

// Notes when each message box is shown, and closes it at once.
class MessageWatch : public QObject {
public:
    explicit MessageWatch(const Clock& clock) : m_clock(clock) {}
    std::vector<QDateTime> shownAt;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show) {
            if (auto* box = qobject_cast<QMessageBox*>(watched)) {
                shownAt.push_back(m_clock.now());
                QTimer::singleShot(0, box, &QMessageBox::accept);
            }
        }
        return false;
    }

private:
    const Clock& m_clock;
};

DayRecord remindersFor(int minutes)
{
    DayRecord day;
    for (int i = 0; i < minutes; ++i) {
        const QTime t = kFirstMinute.addSecs(60 * i);
        day.hour[i] = QString::number(t.hour());
        day.minute[i] = QString::number(t.minute());
        day.title[i] = QStringLiteral("予定 %1").arg(i + 1);
    }
    return day;
}

} // namespace

int main(int argc, char* argv[])
{
    records::DiskFileStore files;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int minutes = argc > 1 ? std::clamp(std::atoi(argv[1]), 1, kMaxEntries) : 5;

    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("user/check"));
    saveDay(files, dir.path(), {kToday.year(), kToday.month(), kToday.day()}, remindersFor(minutes));

    ShiftedClock clock(QDateTime(kToday, kFirstMinute.addSecs(-kLeadSeconds)));
    DesktopServices services;
    MessageWatch watch(clock);
    app.installEventFilter(&watch);

    MainForm form({dir.path(), &clock, &services, &files, QString(), QString(), QString(), SyncDelays{}}); // no import or sync runs here
    form.load();

    // A loop of its own: quitting the application would close the window, and
    // its exit sequence ends the process.
    QEventLoop loop;
    QTimer done;
    QObject::connect(&done, &QTimer::timeout, &loop, [&] {
        if (static_cast<int>(watch.shownAt.size()) >= minutes || clock.now().time() > kFirstMinute.addSecs(60 * minutes))
            loop.quit();
    });
    done.start(100);
    loop.exec();

    std::vector<double> latencies;
    for (const QDateTime& at : watch.shownAt) {
        const QTime t = at.time();
        const QTime minuteStart(t.hour(), t.minute());
        latencies.push_back(static_cast<double>(minuteStart.msecsTo(t)));
        std::printf("minute=%s latency_ms=%.0f\n", qPrintable(minuteStart.toString(QStringLiteral("H:mm"))),
                    latencies.back());
    }
    if (static_cast<int>(latencies.size()) != minutes) {
        std::fprintf(stderr, "bench_reminder: %zu of %d reminders came\n", latencies.size(), minutes);
        return 1;
    }
    std::vector<double> sorted = latencies;
    std::sort(sorted.begin(), sorted.end());
    const double median = sorted.size() % 2 ? sorted[sorted.size() / 2]
                                            : (sorted[sorted.size() / 2 - 1] + sorted[sorted.size() / 2]) / 2;
    std::printf("median_ms=%.0f max_ms=%.0f count=%zu\n", median, sorted.back(), sorted.size());
    std::fflush(stdout);
    // The window's exit sequence is not the benchmark's: leave without it.
    std::_Exit(EXIT_SUCCESS);
}
