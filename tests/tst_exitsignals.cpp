// Ending from outside the window: SIGTERM (shutdown, kill), SIGINT (Ctrl+C) and
// SIGHUP (the terminal gone) run the exit sequence as closing the window does,
// and the process ends with status 0, what was entered on disk.

#include "ProgramProcess.h"

#include "Fakes.h"

#include "records/RecordFile.h"
#include "schedule/DayFile.h"
#include "shell/ExitSignals.h"
#include "shell/Settings.h"

#include <QSignalSpy>
#include <QTest>

#include <csignal>

namespace {

const QDateTime kStart(QDate(2026, 12, 20), QTime(8, 59));

} // namespace

class TestExitSignals : public QObject {
    Q_OBJECT
private slots:
    void signalsComeThroughTheEventLoopOnce();
    void signalRunsTheExitSequence_data();
    void signalRunsTheExitSequence();
};

// Raised in this process: the handler only notes it; the event loop tells it,
// once for several signals.
void TestExitSignals::signalsComeThroughTheEventLoopOnce()
{
    ExitSignals exitSignals;
    QSignalSpy requested(&exitSignals, &ExitSignals::requested);
    QCOMPARE(::raise(SIGTERM), 0);
    QCOMPARE(::raise(SIGHUP), 0);
    QCOMPARE(::raise(SIGINT), 0);
    QCOMPARE(requested.count(), 0);
    QVERIFY(requested.wait(5000));
    QCoreApplication::processEvents();
    QCOMPARE(requested.count(), 1);
}

void TestExitSignals::signalRunsTheExitSequence_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGINT") << SIGINT;
    QTest::newRow("SIGHUP") << SIGHUP;
}

// The program as a process: an entry added through the window, then the signal.
void TestExitSignals::signalRunsTheExitSequence()
{
    QFETCH(int, signalNumber);
    ProgramDir dir;
    QTemporaryDir runtime;
    ProgramProcess program(dir.path(), runtime.path(), kStart);
    QVERIFY(program.waitUntilReady());
    QVERIFY(program.command(QStringLiteral("add 9 30 会議")));
    program.signal(signalNumber);
    QVERIFY2(program.endsWithStatusZero(), qPrintable(program.lines().join('\n')));
    QCOMPARE(program.messages(), QStringList());

    DayRecord day;
    QVERIFY(loadDay(dir.path(), {2026, 12, 20}, day).ok());
    QCOMPARE(day.hour[0], QStringLiteral("9"));
    QCOMPARE(day.minute[0], QStringLiteral("30"));
    QCOMPARE(day.title[0], QStringLiteral("会議"));
    SettingsRecord settings;
    QVERIFY(readSettingsFile(dir.path(), settings).ok());
    QCOMPARE(settings.lastYear, 2026);
    QCOMPARE(settings.lastMonth, 12);
    QCOMPARE(settings.lastDay, 20);
}

QTEST_MAIN(TestExitSignals)
#include "tst_exitsignals.moc"
