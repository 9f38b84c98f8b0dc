// The iCalendar export and import where the user meets them: a running program
// on the folder takes the command's import into what it shows and answers with
// the summary; a holder out of reach has the import refused, nothing changed;
// the settings menu's two items export a file another program reads and import
// one into the shown day's list.

#include "WindowFixture.h"
#include "PortableProgram.h"
#include "ProgramProcess.h"
#include "PythonIcalendar.h"
#include "TestData.h"

#include "schedule/DayFile.h"
#include "schedule/EntryEditing.h"

#include <QAction>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QDateTime kStart(QDate(2024, 1, 5), QTime(8, 0));
const DayDate kShownDay{2024, 1, 5};

QByteArray calendarOf(const QByteArray& events)
{
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//test//EN\r\n" + events + "END:VCALENDAR\r\n";
}

QByteArray vevent(const QByteArray& start, const QByteArray& summary)
{
    return "BEGIN:VEVENT\r\nUID:" + start + "@test\r\nDTSTAMP:20240101T000000Z\r\nDTSTART:" + start +
           "\r\nSUMMARY:" + summary + "\r\nEND:VEVENT\r\n";
}

QAction* menuItem(MainForm& form, const char* name)
{
    return form.findChild<QAction*>(QString::fromLatin1(name));
}

} // namespace

class TestCalendarWire : public QObject {
    Q_OBJECT
private slots:
    void runningProgramTakesTheImport();
    void holderOutOfReachRefusesTheImport();
    void menuItemsStandInTheSettingsMenu();
    void menuExportWritesWhatAnotherProgramReads();
    void menuImportShowsTheSummaryAndTheList();
    void neverYieldingRuleHandedOverLeavesTheWindowAnswering();
    void fileGivenAtStartComesIntoTheWindow();
    void fileGivenToASecondStartGoesToTheRunningWindow();
};

// The window shows 5 January with an entry the user added there; the command
// imports into that day and the next. The window's list gains the imported
// entry after the user's, the files hold both, and a later add keeps them all.
void TestCalendarWire::runningProgramTakesTheImport()
{
    PortableProgram folder;
    QTemporaryDir runtime;
    ProgramProcess program(folder.path(), runtime.path(), kStart);
    QVERIFY(program.waitUntilReady());
    QVERIFY(program.command(QStringLiteral("add 8 0 画面で足した")));

    const QString ics = folder.file(QStringLiteral("in.ics"));
    QVERIFY(writeBytes(ics, calendarOf(vevent("20240105T090000", "読み込んだ") + vevent("20240106T100000", "次の日"))));
    const PortableProgram::Outcome first = folder.run({QStringLiteral("--import"), ics}, runtime.path());
    QCOMPARE(first.status, 0);
    QVERIFY2(first.out.contains(QStringLiteral("追加 2 件")), qPrintable(first.out + first.err));
    QCOMPARE(listedLines(program),
             (QStringList{QStringLiteral("8時0分   画面で足した"), QStringLiteral("9時0分   読み込んだ")}));
    QCOMPARE(titlesOnDisk(folder.path(), kShownDay), (QStringList{"画面で足した", "読み込んだ"}));
    QCOMPARE(titlesOnDisk(folder.path(), {2024, 1, 6}), QStringList{"次の日"});

    // Twice: nothing more, said so; the relative path means the command's folder.
    const PortableProgram::Outcome again = folder.run({QStringLiteral("--import"), QStringLiteral("in.ics")}, runtime.path());
    QCOMPARE(again.status, 0);
    QVERIFY2(again.out.contains(QStringLiteral("すでにあった予定 2 件")), qPrintable(again.out + again.err));

    QVERIFY(program.command(QStringLiteral("add 12 0 後で足した")));
    QCOMPARE(titlesOnDisk(folder.path(), kShownDay), (QStringList{"画面で足した", "読み込んだ", "後で足した"}));
    QVERIFY2(program.messages().isEmpty(), qPrintable(program.messages().join(QLatin1Char('\n'))));
    QVERIFY(program.running());
}

// The program runs in another session (its socket in another runtime
// directory): the command cannot hand the file over and changes nothing.
void TestCalendarWire::holderOutOfReachRefusesTheImport()
{
    PortableProgram folder;
    QTemporaryDir runtime;
    QTemporaryDir otherSession;
    ProgramProcess program(folder.path(), runtime.path(), kStart);
    QVERIFY(program.waitUntilReady());
    QVERIFY(program.command(QStringLiteral("add 8 0 画面で足した")));

    const QString ics = folder.file(QStringLiteral("in.ics"));
    QVERIFY(writeBytes(ics, calendarOf(vevent("20240105T090000", "読み込まない"))));
    const TreeSnapshot before = snapshotTree(folder.file(QStringLiteral("user")));
    const PortableProgram::Outcome refused = folder.run({QStringLiteral("--import"), ics}, otherSession.path());
    QCOMPARE(refused.status, 2);
    QVERIFY2(refused.err.contains(QStringLiteral("何も変えていません")), qPrintable(refused.err));
    QVERIFY2(refused.err.contains(QStringLiteral("使用中")), qPrintable(refused.err));
    QVERIFY(refused.out.isEmpty());
    QCOMPARE(snapshotTree(folder.file(QStringLiteral("user"))), before);
    QCOMPARE(listedLines(program), QStringList{QStringLiteral("8時0分   画面で足した")});

    // Export only reads: it runs beside the program from any session.
    const PortableProgram::Outcome exported =
        folder.run({QStringLiteral("--export"), folder.file(QStringLiteral("out.ics"))}, otherSession.path());
    QCOMPARE(exported.status, 0);
    QVERIFY(QFile::exists(folder.file(QStringLiteral("out.ics"))));
}

// The two items stand together between separators, before the sync's and the last item's.
void TestCalendarWire::menuItemsStandInTheSettingsMenu()
{
    ProgramDir dir;
    FormHarness h(dir.path(), kStart);
    MainForm& form = h.load();
    QStringList names;
    for (QAction* action : form.settingsMenu().sett->actions())
        names.append(action->objectName());
    const qsizetype at = names.indexOf(QStringLiteral("calExport"));
    QVERIFY(at > 0);
    QCOMPARE(names.mid(at - 1, 4), (QStringList{"zcal", "calExport", "calImport", "zsync"}));
    QCOMPARE(names.mid(names.size() - 2), (QStringList{"zlogin", "loginStart"}));
    // The sync items stand in a group of their own after them.
    QCOMPARE(names.mid(at + 2, 3), (QStringList{"zsync", "syncSetup", "syncNow"}));
    QCOMPARE(menuItem(form, "syncNow")->text(), QStringLiteral("今すぐ同期"));
    QVERIFY(form.settingsMenu().sett->actions()[at - 1]->isSeparator());
    QCOMPARE(menuItem(form, "calExport")->text(), QStringLiteral("予定を書き出す…"));
    QCOMPARE(menuItem(form, "calImport")->text(), QStringLiteral("予定を読み込む…"));
}

void TestCalendarWire::menuExportWritesWhatAnotherProgramReads()
{
    records::DiskFileStore files;
    ProgramDir dir;
    DayRecord day;
    QVERIFY(appendStoredEntry(day, QStringLiteral("9"), QStringLiteral("30"), QStringLiteral("歯医者"),
                              QStringLiteral("保険証\r\n診察券")));
    QVERIFY(saveDay(files, dir.path(), {2024, 1, 10}, day));
    FormHarness h(dir.path(), kStart);
    MainForm& form = h.load();
    QVERIFY(h.services.messages.isEmpty());

    // Cancelled: nothing written, nothing said.
    h.services.nextFiles.enqueue(std::nullopt);
    menuItem(form, "calExport")->trigger();
    QVERIFY(h.services.messages.isEmpty());
    QCOMPARE(h.services.suggestedNames, QStringList{"zizidoza.ics"});

    const QString ics = dir.file(QStringLiteral("out.ics"));
    h.services.nextFiles.enqueue(ics);
    menuItem(form, "calExport")->trigger();
    // Written by the calendar helper: the message comes once it has ended.
    QTRY_COMPARE_WITH_TIMEOUT(h.services.messages.size(), 1, 15000);
    QCOMPARE(h.services.messages[0].title, QStringLiteral("ZIzidoza"));
    QVERIFY2(h.services.messages[0].text.contains(QStringLiteral("書き出しました")),
             qPrintable(h.services.messages[0].text));
    QVERIFY(!h.services.messages[0].text.contains(QRegularExpression(QStringLiteral("[^\r]\n"))));

    const QString python = pythonWithIcalendar();
    if (python.isEmpty())
        QSKIP("python3 with the icalendar module (Debian python3-icalendar) is not installed");
    QProcess read;
    read.setWorkingDirectory(QDir::tempPath());
    read.start(python, {QStringLiteral("-c"), QStringLiteral(R"(
import sys, icalendar
cal = icalendar.Calendar.from_ical(open(sys.argv[1], 'rb').read())
for e in cal.walk('VEVENT'):
    print(e.decoded('DTSTART').isoformat(), e['SUMMARY'], str(e['DESCRIPTION']).replace('\n', '/'))
)"),
                        ics});
    QVERIFY(read.waitForFinished(30000));
    QVERIFY2(read.exitCode() == 0, read.readAllStandardError().constData());
    QCOMPARE(QString::fromUtf8(read.readAllStandardOutput()), QStringLiteral("2024-01-10T09:30:00 歯医者 保険証/診察券\n"));
}

// The user has selected the first line of the shown day; the import adds an
// entry to it. The summary is shown, the list gains the line, and the line
// selected and the content shown stay.
void TestCalendarWire::menuImportShowsTheSummaryAndTheList()
{
    ProgramDir dir;
    FormHarness h(dir.path(), kStart);
    MainForm& form = h.load();
    // Before the clock's minute: no reminder comes while the helper runs.
    typeEntry(form, QStringLiteral("7"), QStringLiteral("0"), QStringLiteral("画面で足した"), QStringLiteral("中身"));
    release(form, QStringLiteral("Command1"));
    clickListLine(form.dayPanel().sList, 0);
    QCOMPARE(form.dayPanel().tMain->toPlainText(), QStringLiteral("中身"));

    const QString ics = dir.file(QStringLiteral("in.ics"));
    QVERIFY(writeBytes(ics, calendarOf(vevent("20240105T090000", "読み込んだ") + vevent("20240107T100000", "別の日"))));
    h.services.nextFiles.enqueue(ics);
    menuItem(form, "calImport")->trigger();
    // Planned by the calendar helper meanwhile: the summary comes once it is applied.
    QTRY_COMPARE_WITH_TIMEOUT(h.services.messages.size(), 1, 15000);
    QCOMPARE(h.services.messages[0].title, QStringLiteral("ZIzidoza"));
    QVERIFY2(h.services.messages[0].text.startsWith(QStringLiteral("予定を読み込みました。追加 2 件")),
             qPrintable(h.services.messages[0].text));
    QCOMPARE(form.dayPanel().sList->count(), 2);
    QCOMPARE(form.dayPanel().sList->item(1)->text(), QStringLiteral("9時0分   読み込んだ"));
    QCOMPARE(form.dayPanel().sList->currentRow(), 0);
    QCOMPARE(form.dayPanel().tMain->toPlainText(), QStringLiteral("中身"));
    QCOMPARE(state(form).nCount, 2);
    QCOMPARE(titlesOnDisk(dir.path(), kShownDay), (QStringList{"画面で足した", "読み込んだ"}));
    QCOMPARE(titlesOnDisk(dir.path(), {2024, 1, 7}), QStringList{"別の日"});

    // A file that is not there: refused, said so, the list as it was.
    h.services.nextFiles.enqueue(dir.file(QStringLiteral("none.ics")));
    menuItem(form, "calImport")->trigger();
    QCOMPARE(h.services.messages.size(), 2);
    QVERIFY2(h.services.messages[1].text.contains(QStringLiteral("何も変えていません")),
             qPrintable(h.services.messages[1].text));
    QCOMPARE(form.dayPanel().sList->count(), 2);

    // A delete after the import takes the imported line, as any line.
    clickListLine(form.dayPanel().sList, 1);
    release(form, QStringLiteral("Command2"));
    QCOMPARE(titlesOnDisk(dir.path(), kShownDay), QStringList{"画面で足した"});
}

// A rule that never yields, handed to the running window: the import answers
// within its steps' bound, the window goes on answering and ends on SIGTERM.
void TestCalendarWire::neverYieldingRuleHandedOverLeavesTheWindowAnswering()
{
    PortableProgram folder;
    QTemporaryDir runtime;
    ProgramProcess program(folder.path(), runtime.path(), kStart);
    QVERIFY(program.waitUntilReady());
    const QString ics = folder.file(QStringLiteral("never.ics"));
    QVERIFY(writeBytes(ics, calendarOf("BEGIN:VEVENT\r\nUID:n@test\r\nDTSTAMP:20240101T000000Z\r\n"
                                       "DTSTART:20240105T090000\r\nRRULE:FREQ=SECONDLY;BYMONTH=2;BYMONTHDAY=30\r\n"
                                       "SUMMARY:来ない\r\nEND:VEVENT\r\n")));
    QElapsedTimer timer;
    timer.start();
    const PortableProgram::Outcome outcome = folder.run({QStringLiteral("--import"), ics}, runtime.path());
    QCOMPARE(outcome.status, 1);
    QVERIFY2(outcome.out.contains(QStringLiteral("日時がひとつも出てきません")), qPrintable(outcome.out + outcome.err));
    QVERIFY2(timer.elapsed() < 10000, qPrintable(QStringLiteral("%1 ms").arg(timer.elapsed())));
    QVERIFY(program.command(QStringLiteral("list")));
    program.signal(SIGTERM);
    QVERIFY(program.endsWithStatusZero());
}

// A file on the command line (the launcher's %f): imported into the window
// once it is up, the summary in a message box; a refused file says why there.
void TestCalendarWire::fileGivenAtStartComesIntoTheWindow()
{
    PortableProgram folder;
    QTemporaryDir runtime;
    const QString ics = folder.file(QStringLiteral("opened.ics"));
    QVERIFY(writeBytes(ics, calendarOf(vevent("20240105T090000", "開いた") + vevent("20240106T100000", "次の日"))));
    ProgramProcess program(folder.path(), runtime.path(), kStart, QProcessEnvironment(), ics);
    QVERIFY(program.waitForLine(QStringLiteral("message")));
    QVERIFY2(program.messages().value(0).startsWith(QStringLiteral("予定を読み込みました。追加 2 件")),
             qPrintable(program.messages().join(QLatin1Char('\n'))));
    QCOMPARE(listedLines(program), QStringList{QStringLiteral("9時0分   開いた")});
    QCOMPARE(titlesOnDisk(folder.path(), {2024, 1, 6}), QStringList{"次の日"});

    PortableProgram other;
    ProgramProcess refused(other.path(), runtime.path(), kStart, QProcessEnvironment(), other.file(QStringLiteral("none.ics")));
    QVERIFY(refused.waitForLine(QStringLiteral("message")));
    QVERIFY2(refused.messages().value(0).contains(QStringLiteral("何も変えていません")) &&
                 refused.messages().value(0).contains(QStringLiteral("none.ics")),
             qPrintable(refused.messages().join(QLatin1Char('\n'))));
    QVERIFY(refused.running());
}

// A second start with a file: the running window takes the import (its list
// gains the entry), the second start shows the answer and ends.
void TestCalendarWire::fileGivenToASecondStartGoesToTheRunningWindow()
{
    PortableProgram folder;
    QTemporaryDir runtime;
    ProgramProcess program(folder.path(), runtime.path(), kStart);
    QVERIFY(program.waitUntilReady());
    QVERIFY(program.command(QStringLiteral("add 8 0 画面で足した")));

    const QString ics = folder.file(QStringLiteral("opened.ics"));
    QVERIFY(writeBytes(ics, calendarOf(vevent("20240105T090000", "二度目の起動から"))));
    ProgramProcess second(folder.path(), runtime.path(), kStart, QProcessEnvironment(), ics);
    QVERIFY(second.waitForLine(QStringLiteral("message")));
    QVERIFY2(second.messages().value(0).startsWith(QStringLiteral("予定を読み込みました。追加 1 件")),
             qPrintable(second.messages().join(QLatin1Char('\n'))));
    QVERIFY(second.endsWithStatusZero());
    QCOMPARE(listedLines(program),
             (QStringList{QStringLiteral("8時0分   画面で足した"), QStringLiteral("9時0分   二度目の起動から")}));
    QCOMPARE(titlesOnDisk(folder.path(), kShownDay), (QStringList{"画面で足した", "二度目の起動から"}));

    // A file the second start cannot read: it says why, nothing is handed over.
    const TreeSnapshot before = snapshotTree(folder.file(QStringLiteral("user")));
    ProgramProcess unreadable(folder.path(), runtime.path(), kStart, QProcessEnvironment(),
                              folder.file(QStringLiteral("none.ics")));
    QVERIFY(unreadable.waitForLine(QStringLiteral("message")));
    QVERIFY2(unreadable.messages().value(0).contains(QStringLiteral("ファイルを読めません")),
             qPrintable(unreadable.messages().join(QLatin1Char('\n'))));
    QVERIFY(unreadable.endsWithStatusZero());
    QCOMPARE(snapshotTree(folder.file(QStringLiteral("user"))), before);
    QVERIFY(program.running());
}

QTEST_MAIN(TestCalendarWire)
#include "tst_calendarwire.moc"
