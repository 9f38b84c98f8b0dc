// The grid's days at the window: holidays red with their names, the selected
// day's holiday beside its list, 「祝日を表示する」, today's mark moving at
// midnight, and the dots of the days that hold entries following every change.

#include "WindowFixture.h"

#include "app/DayPanel.h"
#include "app/MonthView.h"
#include "app/ReminderClock.h"
#include "app/SettingsMenu.h"
#include "shellrules/IniSettings.h"
#include "shellrules/Settings.h"
#include "widgets/DayCell.h"

#include <QFile>
#include <QTest>

namespace {

const QColor kRed(255, 0, 0);
const QColor kCyan(0, 255, 255);

// Clocks at 8:59, before any entry of these tests is due.
QDateTime at(int year, int month, int day, int hour = 8, int minute = 59)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute));
}

DayCell* cellOf(const MainForm& form, int day)
{
    const int cell = cellOfDay(form, day);
    return cell < 0 ? nullptr : form.monthView().lblDay[cell];
}

QColor numberColour(const MainForm& form, int day)
{
    return cellOf(form, day)->palette().color(QPalette::WindowText);
}

// Pixels of a cell as drawn that are near `colour`.
int pixelsNear(QWidget* widget, const QColor& colour, int tolerance = 40)
{
    const QImage image = widget->grab().toImage();
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - colour.red()) <= tolerance && std::abs(c.green() - colour.green()) <= tolerance
                && std::abs(c.blue() - colour.blue()) <= tolerance)
                ++n;
        }
    return n;
}

// The days of the displayed month whose cells carry a mark.
QList<int> daysWith(const MainForm& form, bool (DayCell::*mark)() const)
{
    QList<int> days;
    for (const DayCell* cell : form.monthView().lblDay)
        if (!cell->text().isEmpty() && (cell->*mark)())
            days.append(cell->text().toInt());
    return days;
}

QList<int> dotDays(const MainForm& form)
{
    return daysWith(form, &DayCell::hasEntryDot);
}

QList<int> todayDays(const MainForm& form)
{
    return daysWith(form, &DayCell::isTodayMarked);
}

void tickAt(FormHarness& h, const QDateTime& now)
{
    h.clock.set(now);
    QVERIFY(QMetaObject::invokeMethod(h.form->reminderClock().checkT, "timeout"));
}

void saveEntries(const QString& programDir, DayDate date, int count)
{
    records::DiskFileStore files;
    DayRecord day;
    for (int i = 0; i < count; ++i) {
        day.hour[i] = QStringLiteral("10");
        day.minute[i] = QString::number(i);
        day.title[i] = QStringLiteral("予定%1").arg(i);
    }
    QVERIFY(saveDay(files, programDir, date, day));
}

} // namespace

class TestCalendarDays : public QObject {
    Q_OBJECT
private slots:
    void init() { m_window.init(); }
    void cleanup() { m_window.cleanup(); }
    void holidayColoursAndToolTips_data();
    void holidayColoursAndToolTips();
    void markedHolidayIsRedOnCyan();
    void holidaysFollowTheMonth();
    void selectedDayShowsItsHoliday();
    void settingTurnsHolidaysOffAndIsKept();
    void settingThatCannotBeSavedIsUndone();
    void todayMarkStaysWhenAnotherDayIsSelected();
    void todayMarkMovesAtMidnight();
    void todayMarkLeavesTheMonthAtItsEnd();
    void entryDotsAtStartAndAcrossMonths();
    void entryDotsFollowAddAndDelete();
    void entryDotsFollowImport();
    void entryDotsFollowPreviousDayCleanup();
    void entryDotOfADayChangedElsewhereFollowsItsRead();

private:
    WindowFixture m_window;
};

void TestCalendarDays::holidayColoursAndToolTips_data()
{
    QTest::addColumn<int>("day");
    QTest::addColumn<bool>("red");
    QTest::addColumn<QString>("toolTip");
    // January 2027: 1 元日 (Friday), 10 a Sunday, 11 成人の日 (Monday), 2 a Saturday.
    QTest::newRow("元日") << 1 << true << QStringLiteral("元日");
    QTest::newRow("成人の日") << 11 << true << QStringLiteral("成人の日");
    QTest::newRow("Sunday") << 10 << true << QString();
    QTest::newRow("Saturday") << 2 << false << QString();
    QTest::newRow("weekday") << 12 << false << QString();
}

void TestCalendarDays::holidayColoursAndToolTips()
{
    QFETCH(int, day);
    QFETCH(bool, red);
    QFETCH(QString, toolTip);
    const MainForm& form = m_window.start(at(2027, 1, 20));
    QCOMPARE(numberColour(form, day) == kRed, red);
    QCOMPARE(cellOf(form, day)->toolTip(), toolTip);
    // As drawn: red pixels in the number exactly when it is red.
    QCOMPARE(pixelsNear(cellOf(form, day), kRed) > 0, red);
}

void TestCalendarDays::markedHolidayIsRedOnCyan()
{
    MainForm& form = m_window.start(at(2027, 1, 20));
    release(form, dayCellName(cellOfDay(form, 11)), Qt::RightButton);
    DayCell* cell = cellOf(form, 11);
    QVERIFY(cell->autoFillBackground());
    QCOMPARE(cell->palette().color(QPalette::Window), kCyan);
    QCOMPARE(numberColour(form, 11), kRed);
    QVERIFY(pixelsNear(cell, kCyan, 10) > 100);
    QVERIFY(pixelsNear(cell, kRed) > 0);
    QCOMPARE(cell->toolTip(), QStringLiteral("成人の日"));
}

void TestCalendarDays::holidaysFollowTheMonth()
{
    // A month change recolours the cells: the cell of 1 January (a Friday) shows
    // 5 February, no holiday, in February 2027; 11 February is a Thursday.
    MainForm& form = m_window.start(at(2027, 1, 20));
    const int cellOfNewYear = cellOfDay(form, 1);
    release(form, QStringLiteral("bt2(1)"));
    QCOMPARE(form.monthView().lblDay[cellOfNewYear]->text(), QStringLiteral("5"));
    QVERIFY(numberColour(form, 5) != kRed);
    QCOMPARE(cellOf(form, 5)->toolTip(), QString());
    QCOMPARE(numberColour(form, 11), kRed);
    QCOMPARE(cellOf(form, 11)->toolTip(), QStringLiteral("建国記念の日"));
    QCOMPARE(cellOf(form, 23)->toolTip(), QStringLiteral("天皇誕生日"));
}

void TestCalendarDays::selectedDayShowsItsHoliday()
{
    saveEntries(m_window.dir().path(), {2027, 1, 1}, 2);
    MainForm& form = m_window.start(at(2027, 1, 1));
    const QLabel* caption = form.dayPanel().lblHoliday;
    QVERIFY(caption->isVisible());
    QCOMPARE(caption->text(), QStringLiteral("元日"));
    // The list holds the entries alone, their lines at their slots' indexes.
    QCOMPARE(listTexts(form.dayPanel().sList), (QStringList{QStringLiteral("10時0分   予定0"),
                                                            QStringLiteral("10時1分   予定1")}));
    QCOMPARE(state(form).nCount, 2);
    release(form, dayCellName(cellOfDay(form, 12)));
    QVERIFY(!caption->isVisible());
    release(form, dayCellName(cellOfDay(form, 11)));
    QCOMPARE(caption->text(), QStringLiteral("成人の日"));
    QVERIFY(caption->isVisible());
    QCOMPARE(form.dayPanel().sList->count(), 0);
}

void TestCalendarDays::settingTurnsHolidaysOffAndIsKept()
{
    const QString vaz = settingsFilePath(m_window.dir().path());
    {
        MainForm& form = m_window.start(at(2027, 1, 11));
        QAction* item = form.settingsMenu().holidayShow;
        QVERIFY(item->isCheckable());
        QCOMPARE(item->text(), QStringLiteral("祝日を表示する"));
        QVERIFY(item->isChecked());
        QVERIFY(form.settingsMenu().sett->actions().contains(item));
        const QByteArray vazBefore = bytesOf(vaz);
        item->trigger();
        QVERIFY(!item->isChecked());
        for (int day : {1, 11}) {
            QVERIFY(numberColour(form, day) != kRed);
            QCOMPARE(cellOf(form, day)->toolTip(), QString());
        }
        QCOMPARE(numberColour(form, 10), kRed); // Sundays stay red
        QVERIFY(!form.dayPanel().lblHoliday->isVisible());
        // On disk at once, in the file of its own; VAz.dat as it was.
        QCOMPARE(bytesOf(iniSettingsFilePath(m_window.dir().path())),
                 QByteArrayLiteral("[calendar]\nshowHolidays=false\n"));
        QCOMPARE(bytesOf(vaz), vazBefore);
    }
    {
        // The next start keeps it off; turned on again, everything is back.
        MainForm& form = m_window.start(at(2027, 1, 11));
        QVERIFY(!form.settingsMenu().holidayShow->isChecked());
        QVERIFY(numberColour(form, 11) != kRed);
        QVERIFY(!form.dayPanel().lblHoliday->isVisible());
        form.settingsMenu().holidayShow->trigger();
        QCOMPARE(numberColour(form, 11), kRed);
        QCOMPARE(cellOf(form, 11)->toolTip(), QStringLiteral("成人の日"));
        QCOMPARE(form.dayPanel().lblHoliday->text(), QStringLiteral("成人の日"));
        QVERIFY(form.dayPanel().lblHoliday->isVisible());
    }
}

void TestCalendarDays::settingThatCannotBeSavedIsUndone()
{
    // The INI file's name is a link: it is never written through.
    const QString target = m_window.dir().file(QStringLiteral("elsewhere.ini"));
    QVERIFY(writeBytes(target, "[calendar]\nshowHolidays=true\n"));
    QVERIFY(QFile::link(target, iniSettingsFilePath(m_window.dir().path())));
    MainForm& form = m_window.start(at(2027, 1, 11));
    QVERIFY(form.settingsMenu().holidayShow->isChecked());
    form.settingsMenu().holidayShow->trigger();
    QCOMPARE(messagesContaining(m_window.harness().services, QStringLiteral("祝日の表示の設定を保存できませんでした。")), 1);
    QVERIFY(form.settingsMenu().holidayShow->isChecked());
    QCOMPARE(numberColour(form, 11), kRed);
    QCOMPARE(bytesOf(target), QByteArrayLiteral("[calendar]\nshowHolidays=true\n"));
}

void TestCalendarDays::todayMarkStaysWhenAnotherDayIsSelected()
{
    MainForm& form = m_window.start(at(2027, 1, 20));
    QCOMPARE(todayDays(form), QList<int>{20});
    release(form, dayCellName(cellOfDay(form, 12)));
    QCOMPARE(state(form).nDay, 12);
    QCOMPARE(todayDays(form), QList<int>{20});
    QCOMPARE(form.monthView().TodayM->pos(), cellOf(form, 12)->pos());
    // Drawn: the soft round back shows on today's cell only.
    QVERIFY(pixelsNear(cellOf(form, 20), DayCell::todayRing(), 30) > 0);
    QCOMPARE(pixelsNear(cellOf(form, 12), DayCell::todayRing(), 30), 0);
    QCOMPARE(form.monthView().factsOfCell(cellOfDay(form, 20)).today, true);
}

void TestCalendarDays::todayMarkMovesAtMidnight()
{
    MainForm& form = m_window.start(at(2027, 1, 20, 23, 58));
    release(form, dayCellName(cellOfDay(form, 12)));
    tickAt(m_window.harness(), at(2027, 1, 20, 23, 59));
    QCOMPARE(todayDays(form), QList<int>{20});
    tickAt(m_window.harness(), at(2027, 1, 21, 0, 0));
    QCOMPARE(todayDays(form), QList<int>{21});
    // The selection stays where the user put it.
    QCOMPARE(state(form).nDay, 12);
    QCOMPARE(form.monthView().TodayM->pos(), cellOf(form, 12)->pos());
}

void TestCalendarDays::todayMarkLeavesTheMonthAtItsEnd()
{
    MainForm& form = m_window.start(at(2027, 1, 31, 23, 59));
    QCOMPARE(todayDays(form), QList<int>{31});
    tickAt(m_window.harness(), at(2027, 2, 1, 0, 0));
    QCOMPARE(todayDays(form), QList<int>{});
    release(form, QStringLiteral("bt2(1)"));
    QCOMPARE(todayDays(form), QList<int>{1});
    release(form, QStringLiteral("bt1(1)")); // February of the next year: not today
    QCOMPARE(todayDays(form), QList<int>{});
}

void TestCalendarDays::entryDotsAtStartAndAcrossMonths()
{
    const QString dir = m_window.dir().path();
    saveEntries(dir, {2027, 1, 5}, 1);
    saveEntries(dir, {2027, 1, 14}, 3);
    saveEntries(dir, {2027, 1, 15}, 0); // a visited day without entries
    saveEntries(dir, {2027, 2, 3}, 1);
    MainForm& form = m_window.start(at(2027, 1, 20));
    QCOMPARE(dotDays(form), (QList<int>{5, 14}));
    QCOMPARE(form.monthView().factsOfCell(cellOfDay(form, 14)).entries, 3);
    release(form, QStringLiteral("bt2(1)"));
    QCOMPARE(dotDays(form), QList<int>{3});
    release(form, QStringLiteral("bt2(0)"));
    QCOMPARE(dotDays(form), (QList<int>{5, 14}));
    // Drawn under the number, in its colour.
    DayCell* cell = cellOf(form, 14);
    const QImage withDot = cell->grab().toImage();
    const QImage without = cellOf(form, 13)->grab().toImage();
    const auto darkBelow = [](const QImage& image) {
        int n = 0;
        for (int y = image.height() - 5; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += qGray(image.pixel(x, y)) < 100;
        return n;
    };
    QVERIFY(darkBelow(withDot) > darkBelow(without));
}

void TestCalendarDays::entryDotsFollowAddAndDelete()
{
    MainForm& form = m_window.start(at(2027, 1, 20));
    QCOMPARE(dotDays(form), QList<int>{});
    typeEntry(form, QStringLiteral("10"), QStringLiteral("0"), QStringLiteral("会議"), QString());
    release(form, QStringLiteral("Command1"));
    QCOMPARE(dotDays(form), QList<int>{20});
    typeEntry(form, QStringLiteral("11"), QStringLiteral("0"), QStringLiteral("昼食"), QString());
    release(form, QStringLiteral("Command1"));
    QCOMPARE(form.monthView().factsOfCell(cellOfDay(form, 20)).entries, 2);
    clickListLine(form.dayPanel().sList, 0);
    release(form, QStringLiteral("Command2"));
    QCOMPARE(dotDays(form), QList<int>{20});
    clickListLine(form.dayPanel().sList, 0);
    release(form, QStringLiteral("Command2"));
    QCOMPARE(dotDays(form), QList<int>{});
    // Another day: an add there, then delete all.
    release(form, dayCellName(cellOfDay(form, 8)));
    typeEntry(form, QStringLiteral("9"), QStringLiteral("30"), QStringLiteral("歯医者"), QString());
    release(form, QStringLiteral("Command1"));
    QCOMPARE(dotDays(form), QList<int>{8});
    release(form, QStringLiteral("Command3"));
    QCOMPARE(dotDays(form), QList<int>{});
}

void TestCalendarDays::entryDotsFollowImport()
{
    MainForm& form = m_window.start(at(2027, 1, 20));
    const QByteArray ics = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//test//EN\r\n"
                           "BEGIN:VEVENT\r\nUID:a@test\r\nDTSTAMP:20270101T000000Z\r\nDTSTART:20270125T100000\r\n"
                           "SUMMARY:締切\r\nEND:VEVENT\r\n"
                           "BEGIN:VEVENT\r\nUID:b@test\r\nDTSTAMP:20270101T000000Z\r\nDTSTART:20270120T150000\r\n"
                           "SUMMARY:来客\r\nEND:VEVENT\r\n"
                           "BEGIN:VEVENT\r\nUID:c@test\r\nDTSTAMP:20270101T000000Z\r\nDTSTART:20270305T090000\r\n"
                           "SUMMARY:三月\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
    // Planned by the calendar helper, applied when it answers.
    bool imported = false;
    QVERIFY(form.importCalendar(ics, [&imported](const ImportSummary&) { imported = true; }));
    QTRY_VERIFY_WITH_TIMEOUT(imported, 15000);
    QCOMPARE(dotDays(form), (QList<int>{20, 25}));
    release(form, QStringLiteral("bt2(1)"));
    release(form, QStringLiteral("bt2(1)"));
    QCOMPARE(dotDays(form), QList<int>{5});
}

void TestCalendarDays::entryDotsFollowPreviousDayCleanup()
{
    // The last exit was on 19 January; with the cleanup on, the start on the
    // 20th deletes the 19th's file, and its dot goes with it.
    const QString dir = m_window.dir().path();
    saveEntries(dir, {2027, 1, 19}, 2);
    saveEntries(dir, {2027, 1, 18}, 1);
    records::DiskFileStore files;
    SettingsRecord settings;
    settings.deletePrevDay = kFlagOn;
    settings.lastYear = 2027;
    settings.lastMonth = 1;
    settings.lastDay = 19;
    QVERIFY(writeSettingsFile(files, dir, settings));
    MainForm& form = m_window.start(at(2027, 1, 20));
    QVERIFY(!QFile::exists(dir + QStringLiteral("/user/20270119")));
    QCOMPARE(dotDays(form), QList<int>{18});
}

void TestCalendarDays::entryDotOfADayChangedElsewhereFollowsItsRead()
{
    // Another program writes two days of the month shown and empties a third;
    // selecting each shows its list as the file now holds it, and its dot agrees.
    const QString dir = m_window.dir().path();
    saveEntries(dir, {2027, 1, 14}, 2);
    MainForm& form = m_window.start(at(2027, 1, 20));
    QCOMPARE(dotDays(form), QList<int>{14});
    saveEntries(dir, {2027, 1, 8}, 1);
    saveEntries(dir, {2027, 1, 14}, 0);
    release(form, dayCellName(cellOfDay(form, 8)));
    QCOMPARE(form.dayPanel().sList->count(), 1);
    QVERIFY(dotDays(form).contains(8));
    QCOMPARE(form.monthView().factsOfCell(cellOfDay(form, 8)).entries, 1);
    release(form, dayCellName(cellOfDay(form, 14)));
    QCOMPARE(form.dayPanel().sList->count(), 0);
    QVERIFY(!dotDays(form).contains(14));
}

QTEST_MAIN(TestCalendarDays)
#include "tst_calendardays.moc"
