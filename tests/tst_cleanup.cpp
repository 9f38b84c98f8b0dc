// The previous-day cleanup: which day files go, and when.

#include "schedule/PreviousDay.h"

#include <QTest>

Q_DECLARE_METATYPE(DayDate)

class TestCleanup : public QObject {
    Q_OBJECT
private slots:
    void filesToDelete_data();
    void filesToDelete();
    void oldNameShared_data();
    void oldNameShared();
};

void TestCleanup::filesToDelete_data()
{
    QTest::addColumn<DayDate>("lastExit");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QStringList>("files");

    QTest::newRow("next day: old name 2026125 is also 25 January's")
        << DayDate{2026, 12, 5} << QDate(2026, 12, 6) << QStringList{"20261205"};
    QTest::newRow("6 January of the next year")
        << DayDate{2026, 12, 5} << QDate(2027, 1, 6) << QStringList{"20270105", "202715"};
    QTest::newRow("1 March: the last day of February")
        << DayDate{2027, 2, 27} << QDate(2027, 3, 1) << QStringList{"20270228", "2027228"};
    QTest::newRow("1 March after an exit weeks before")
        << DayDate{2027, 2, 10} << QDate(2027, 3, 1) << QStringList{"20270228", "2027228"};
    QTest::newRow("1 March of a leap year")
        << DayDate{2028, 2, 27} << QDate(2028, 3, 1) << QStringList{"20280229", "2028229"};
    QTest::newRow("1 January: 31 December before")
        << DayDate{2026, 12, 30} << QDate(2027, 1, 1) << QStringList{"20261231"};
    QTest::newRow("12 January: old name 2000111 is also 1 November's")
        << DayDate{2000, 1, 5} << QDate(2000, 1, 12) << QStringList{"20000111"};
    QTest::newRow("days later: still only the day before")
        << DayDate{2026, 11, 2} << QDate(2026, 12, 20) << QStringList{"20261219"};
    QTest::newRow("later year, earlier month and day")
        << DayDate{2026, 12, 25} << QDate(2027, 1, 3) << QStringList{"20270102", "202712"};
    QTest::newRow("same day") << DayDate{2026, 12, 5} << QDate(2026, 12, 5) << QStringList{};
    QTest::newRow("same day, 6 December") << DayDate{2026, 12, 6} << QDate(2026, 12, 6) << QStringList{};
    QTest::newRow("clock set back before the last exit")
        << DayDate{2026, 12, 5} << QDate(2026, 12, 4) << QStringList{};
    QTest::newRow("clock set back a year") << DayDate{2026, 1, 1} << QDate(2025, 12, 31) << QStringList{};
    QTest::newRow("no exit recorded yet") << DayDate{0, 0, 0} << QDate(2026, 12, 20) << QStringList{"20261219"};
}

void TestCleanup::filesToDelete()
{
    QFETCH(DayDate, lastExit);
    QFETCH(QDate, today);
    QFETCH(QStringList, files);
    QCOMPARE(previousDayFiles(today, lastExit), files);
}

void TestCleanup::oldNameShared_data()
{
    QTest::addColumn<DayDate>("date");
    QTest::addColumn<bool>("shared");

    QTest::newRow("11 January, 1 November's too") << DayDate{2000, 1, 11} << true;
    QTest::newRow("1 November, 11 January's too") << DayDate{2000, 11, 1} << true;
    QTest::newRow("21 January, 1 December's too") << DayDate{2000, 1, 21} << true;
    QTest::newRow("5 January alone") << DayDate{2000, 1, 5} << false;
    QTest::newRow("31 January alone: no month 13") << DayDate{2000, 1, 31} << false;
    QTest::newRow("30 January alone: no day 0") << DayDate{2000, 1, 30} << false;
    QTest::newRow("10 November alone: no day 0 and no leading zero") << DayDate{2000, 11, 10} << false;
    QTest::newRow("31 February, a day past the month, alone") << DayDate{2000, 2, 31} << false;
    QTest::newRow("1 December, 21 January's too") << DayDate{2000, 12, 1} << true;
    QTest::newRow("25 December alone: two-digit both") << DayDate{2000, 12, 25} << false;
}

void TestCleanup::oldNameShared()
{
    QFETCH(DayDate, date);
    QFETCH(bool, shared);
    QCOMPARE(oldDayFileNameShared(date), shared);
}

QTEST_GUILESS_MAIN(TestCleanup)
#include "tst_cleanup.moc"
