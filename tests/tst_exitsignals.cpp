// Ending from outside the window: SIGTERM (shutdown, kill), SIGINT (Ctrl+C) and
// SIGHUP (the terminal gone) run the exit sequence as closing the window does,
// and the process ends with status 0, what was entered on disk. A logout through
// the session manager has the exit writes made.

#include "ProgramProcess.h"

#include "WindowFixture.h"

#include "records/RecordFile.h"
#include "schedule/DayFile.h"
#include "schedule/DayMarks.h"
#include "shell/ExitSignals.h"
#include "shellrules/Settings.h"

#include <QLineEdit>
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
    void sessionEndWritesAndRunsOn();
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
    records::FileStore files;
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
    QVERIFY(loadDay(files, dir.path(), {2026, 12, 20}, day).ok());
    QCOMPARE(day.hour[0], QStringLiteral("9"));
    QCOMPARE(day.minute[0], QStringLiteral("30"));
    QCOMPARE(day.title[0], QStringLiteral("会議"));
    SettingsRecord settings;
    QVERIFY(readSettingsFile(files, dir.path(), settings).ok());
    QCOMPARE(settings.lastYear, 2026);
    QCOMPARE(settings.lastMonth, 12);
    QCOMPARE(settings.lastDay, 20);
}

// What a logout through the session manager asks for (commitDataRequest): the
// exit writes, with the program still running, should the logout be cancelled.
void TestExitSignals::sessionEndWritesAndRunsOn()
{
    records::FileStore files;
    ProgramDir dir;
    FormHarness h(dir.path(), kStart);
    MainForm& form = h.load();
    ui(form).sHour->setText(QStringLiteral("9"));
    ui(form).sMinute->setText(QStringLiteral("30"));
    ui(form).sTitle->setText(QStringLiteral("会議"));
    release(form, QStringLiteral("Command1"));
    release(form, dayCellName(cellOfDay(form, 21)), Qt::RightButton);
    form.writeExitRecords();

    QCOMPARE(h.services.ended, 0);
    QVERIFY(form.isVisible());
    DayRecord day;
    QVERIFY(loadDay(files, dir.path(), {2026, 12, 20}, day).ok());
    QCOMPARE(day.title[0], QStringLiteral("会議"));
    DayMarks marks{};
    QVERIFY(loadMarks(files, dir.path(), 2026, 12, marks).ok());
    QCOMPARE(marks[cellOfDay(form, 21)], kFlagOn);
    SettingsRecord settings;
    QVERIFY(readSettingsFile(files, dir.path(), settings).ok());
    QCOMPARE(settings.lastDay, 20);
    QVERIFY(h.services.messages.isEmpty());
}

QTEST_MAIN(TestExitSignals)
#include "tst_exitsignals.moc"
