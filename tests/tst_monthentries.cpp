// The days of a month that hold entries, counted from the day files without
// creating one.

#include "FaultInjectingFileStore.h"
#include "TestData.h"

#include "records/RecordFile.h"
#include "schedule/EntryEditing.h"
#include "schedule/MonthEntries.h"

#include <QDateTime>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

class TestMonthEntries : public QObject {
    Q_OBJECT
private slots:
    void init();
    void emptyRecordSize();
    void dayCount_data();
    void dayCount();
    void oldFormFileCountsWhenNoNewOne();
    void newFormWinsOverOldForm();
    void wholeMonth();
    void createsNoFile();
    void unreadableFileCountsNone();
    void countAgreesWithTheDecodedDay();
    void headingsBeyondTheFirstRead();
    void counterAgreesWithTheFreshCount();
    void counterKeepsSettledCounts();
    void counterReadsAChangedFileAgain_data();
    void counterReadsAChangedFileAgain();
    void counterReadsARecentFileAgain();
    void counterKeepsNoFailedRead();
    void counterKeepsTheLastMonthsOnly();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString programDir() const { return m_dir->path(); }
    QString user(const QString& name) const { return m_dir->path() + QStringLiteral("/user/") + name; }
};

void TestMonthEntries::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("user/check")));
}

void TestMonthEntries::emptyRecordSize()
{
    // What saving a day with no entry writes is exactly the size taken as empty.
    records::DiskFileStore files;
    QVERIFY(saveDay(files, programDir(), DayDate{2027, 1, 4}, DayRecord()));
    QCOMPARE(QFileInfo(user(QStringLiteral("20270104"))).size(), kEmptyDayFileSize);
}

void TestMonthEntries::dayCount_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("count");
    QTest::newRow("empty file") << QByteArray() << 0;
    QTest::newRow("empty record") << dayBytes({}) << 0;
    QTest::newRow("three headings, slots 0 1 5")
        << dayBytes({{"9", "10", "", "", "", "11"}, {"0", "0", "", "", "", "0"}, {"a", "b", "", "", "", "c"}}) << 3;
    QTest::newRow("times and content without a heading")
        << dayBytes({{"9"}, {"30"}, {}, {"memo"}}) << 0;
    // A file cut after the first heading: what it holds still counts.
    // (31 hours of 63 bytes, 31 minutes of 63, then the first heading's 3.)
    QTest::newRow("cut after a heading") << dayBytes({{"9"}, {"0"}, {"a"}}).left(63 + 63 + 3) << 1;
    QTest::newRow("thirty-one headings")
        << dayBytes({{}, {}, QList<QByteArray>(kSlotCount, QByteArrayLiteral("x"))}) << kSlotCount;
}

void TestMonthEntries::dayCount()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, count);
    QVERIFY(writeBytes(user(QStringLiteral("20270111")), bytes));
    records::DiskFileStore files;
    QCOMPARE(dayEntryCount(files, programDir(), DayDate{2027, 1, 11}), count);
}

void TestMonthEntries::oldFormFileCountsWhenNoNewOne()
{
    // 2027111 is the old name of 11 January (and of 1 November): read as the
    // day's selection reads it.
    QVERIFY(writeBytes(user(QStringLiteral("2027111")), dayBytes({{"9"}, {"0"}, {"old"}})));
    records::DiskFileStore files;
    QCOMPARE(dayEntryCount(files, programDir(), DayDate{2027, 1, 11}), 1);
    QCOMPARE(dayEntryCount(files, programDir(), DayDate{2027, 11, 1}), 1);
    QCOMPARE(dayEntryCount(files, programDir(), DayDate{2027, 1, 12}), 0);
}

void TestMonthEntries::newFormWinsOverOldForm()
{
    QVERIFY(writeBytes(user(QStringLiteral("2027111")), dayBytes({{"9"}, {"0"}, {"old"}})));
    QVERIFY(writeBytes(user(QStringLiteral("20270111")), dayBytes({})));
    records::DiskFileStore files;
    QCOMPARE(dayEntryCount(files, programDir(), DayDate{2027, 1, 11}), 0);
}

void TestMonthEntries::wholeMonth()
{
    records::DiskFileStore files;
    QVERIFY(saveDay(files, programDir(), DayDate{2027, 2, 1}, makeDay({{"9", "0", "a", ""}})));
    QVERIFY(saveDay(files, programDir(), DayDate{2027, 2, 14}, makeDay({{"9", "0", "a", ""}, {"10", "0", "b", ""}})));
    QVERIFY(saveDay(files, programDir(), DayDate{2027, 2, 20}, DayRecord()));
    QVERIFY(saveDay(files, programDir(), DayDate{2027, 2, 28}, makeDay({{"9", "0", "a", ""}})));
    // A day past the month's end has a file of its own, but no cell.
    QVERIFY(saveDay(files, programDir(), DayDate{2027, 2, 30}, makeDay({{"9", "0", "a", ""}})));
    QVERIFY(saveDay(files, programDir(), DayDate{2027, 3, 1}, makeDay({{"9", "0", "a", ""}})));
    const MonthEntryCounts counts = monthEntryCounts(files, programDir(), 2027, 2);
    MonthEntryCounts expected{};
    expected[0] = 1;
    expected[13] = 2;
    expected[27] = 1;
    QCOMPARE(counts, expected);
}

void TestMonthEntries::createsNoFile()
{
    QVERIFY(writeBytes(user(QStringLiteral("20270105")), dayBytes({{"9"}, {"0"}, {"x"}})));
    const TreeSnapshot before = snapshotTree(programDir(), true);
    records::DiskFileStore files;
    for (int month = 1; month <= 12; ++month)
        monthEntryCounts(files, programDir(), 2027, month);
    QCOMPARE(snapshotTree(programDir(), true), before);
}

void TestMonthEntries::unreadableFileCountsNone()
{
    const QString path = user(QStringLiteral("20270106"));
    QVERIFY(writeBytes(path, dayBytes({{"9"}, {"0"}, {"x"}})));
    FaultInjectingFileStore files;
    files.failReadsOf(path);
    QCOMPARE(dayEntryCount(files, programDir(), DayDate{2027, 1, 6}), 0);
    files.failReadsOf(std::nullopt);
    QVERIFY(saveDay(files, programDir(), DayDate{2027, 1, 6}, makeDay({{"9", "0", "y", ""}})));
    QCOMPARE(dayEntryCount(files, programDir(), DayDate{2027, 1, 6}), 1);
}

void TestMonthEntries::countAgreesWithTheDecodedDay()
{
    // The count comes from the texts' byte counts; the list counts the decoded
    // headings. They agree on a day cut at every length, and on bytes of every
    // kind, whatever those bytes decode to; except at exactly kEmptyDayFileSize
    // bytes, which is taken for the empty record without a read (only a cut
    // file can have that size and hold a heading).
    const QByteArray whole = dayBytes({{"9", "10", "", "11"}, {"0", "30", "", "5"},
                                       {"会議", "", "昼", "x"}, {"memo", "", "", "z"}});
    QList<QByteArray> cases;
    for (qsizetype n = 0; n <= whole.size(); ++n)
        if (n != kEmptyDayFileSize)
            cases.append(whole.left(n));
    QByteArray noise;
    for (int i = 0; i < 4000; ++i)
        noise.append(static_cast<char>((i * 7919 + i / 13) % 5 == 0 ? 0 : (i * 31) & 0xFF));
    for (qsizetype n = 0; n < noise.size(); n += 97)
        if (n != kEmptyDayFileSize)
            cases.append(noise.left(n));
    const QString path = user(QStringLiteral("20270111"));
    records::DiskFileStore files;
    for (const QByteArray& bytes : cases) {
        QVERIFY(writeBytes(path, bytes));
        DayRecord decoded;
        records::decode(bytes, decoded);
        QVERIFY2(dayEntryCount(files, programDir(), DayDate{2027, 1, 11}) == entryCount(decoded),
                 qPrintable(QString::number(bytes.size())));
    }
}

void TestMonthEntries::headingsBeyondTheFirstRead()
{
    // Hours of 40,000 bytes each put the headings past the first 64 KiB read.
    const QByteArray hour(40000, 'x');
    records::DiskFileStore files;
    QVERIFY(writeBytes(user(QStringLiteral("20270111")),
                       dayBytes({{hour, hour}, {"0", "0"}, {"a", "", "", "b"}})));
    QCOMPARE(dayEntryCount(files, programDir(), DayDate{2027, 1, 11}), 2);
}

// A clock an hour ahead of the system's: every file on disk has settled.
static qint64 anHourAhead()
{
    return (QDateTime::currentMSecsSinceEpoch() + 3600 * 1000) * qint64(1'000'000);
}

void TestMonthEntries::counterAgreesWithTheFreshCount()
{
    // New-form, old-form (March: every day has one), empty, cut and missing
    // files; the counter shows the month twice, the second time from what it kept.
    records::DiskFileStore files;
    QVERIFY(saveDay(files, programDir(), DayDate{2027, 3, 1}, makeDay({{"9", "0", "a", ""}})));
    QVERIFY(writeBytes(user(QStringLiteral("202732")), dayBytes({{"9", "9"}, {"0", "0"}, {"old", "x"}})));
    QVERIFY(writeBytes(user(QStringLiteral("2027315")), dayBytes({{"9"}, {"0"}, {"old"}})));
    QVERIFY(saveDay(files, programDir(), DayDate{2027, 3, 15}, makeDay({{"9", "0", "a", ""}, {"9", "0", "b", ""}})));
    QVERIFY(writeBytes(user(QStringLiteral("2027331")), dayBytes({{"9"}, {"0"}, {"last"}})));
    QVERIFY(saveDay(files, programDir(), DayDate{2027, 3, 20}, DayRecord()));
    QVERIFY(writeBytes(user(QStringLiteral("20270321")), dayBytes({{"9"}, {"0"}, {"a"}}).left(100)));
    MonthEntryCounts expected{};
    expected[0] = 1;
    expected[1] = 2;
    expected[14] = 2;
    expected[30] = 1;
    QCOMPARE(monthEntryCounts(files, programDir(), 2027, 3), expected);
    MonthEntryCounter counter(anHourAhead);
    QCOMPARE(counter.counts(files, programDir(), 2027, 3), expected);
    QCOMPARE(counter.counts(files, programDir(), 2027, 3), expected);
    // October to December's days past the ninth have one name only.
    QVERIFY(writeBytes(user(QStringLiteral("20271011")), dayBytes({{"9"}, {"0"}, {"a"}})));
    QVERIFY(writeBytes(user(QStringLiteral("2027101")), dayBytes({{"9"}, {"0"}, {"a"}})));
    MonthEntryCounts october{};
    october[0] = 1;
    october[10] = 1;
    QCOMPARE(counter.counts(files, programDir(), 2027, 10), october);
    QCOMPARE(monthEntryCounts(files, programDir(), 2027, 10), october);
}

void TestMonthEntries::counterKeepsSettledCounts()
{
    // A kept count is not read again: a read that would now fail is not made.
    const QString path = user(QStringLiteral("20270106"));
    QVERIFY(writeBytes(path, dayBytes({{"9"}, {"0"}, {"x"}})));
    FaultInjectingFileStore files;
    MonthEntryCounter counter(anHourAhead);
    QCOMPARE(counter.counts(files, programDir(), 2027, 1)[5], 1);
    files.failReadsOf(path);
    QCOMPARE(counter.counts(files, programDir(), 2027, 1)[5], 1);
    QCOMPARE(monthEntryCounts(files, programDir(), 2027, 1)[5], 0);
}

void TestMonthEntries::counterReadsAChangedFileAgain_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("saved again, the same size") << QStringLiteral("save");
    QTest::newRow("written over in place, another size") << QStringLiteral("in place");
    QTest::newRow("removed") << QStringLiteral("remove");
    QTest::newRow("removed, an old-form file left") << QStringLiteral("old form");
    QTest::newRow("emptied") << QStringLiteral("empty");
}

void TestMonthEntries::counterReadsAChangedFileAgain()
{
    QFETCH(QString, change);
    records::DiskFileStore files;
    const DayDate date{2027, 1, 6};
    QVERIFY(writeBytes(user(QStringLiteral("202716")), dayBytes({{"9"}, {"0"}, {"old"}})));
    QVERIFY(saveDay(files, programDir(), date, makeDay({{"9", "0", "a", ""}, {"9", "0", "b", ""}})));
    MonthEntryCounter counter(anHourAhead);
    QCOMPARE(counter.counts(files, programDir(), 2027, 1)[5], 2);
    const qint64 sizeBefore = QFileInfo(user(QStringLiteral("20270106"))).size();
    int expected = 0;
    if (change == QLatin1String("save")) {
        // Two entries' texts moved into one: the same bytes in all.
        QVERIFY(saveDay(files, programDir(), date, makeDay({{"9", "0", "ab", ""}, {"9", "0", "", ""}})));
        QCOMPARE(QFileInfo(user(QStringLiteral("20270106"))).size(), sizeBefore);
        expected = 1;
    } else if (change == QLatin1String("in place")) {
        QVERIFY(writeBytes(user(QStringLiteral("20270106")), dayBytes({{"9", "9", "9"}, {"0", "0", "0"}, {"a", "b", "c"}})));
        expected = 3;
    } else if (change == QLatin1String("remove") || change == QLatin1String("old form")) {
        if (change == QLatin1String("remove"))
            QVERIFY(QFile::remove(user(QStringLiteral("202716"))));
        QVERIFY(QFile::remove(user(QStringLiteral("20270106"))));
        expected = change == QLatin1String("remove") ? 0 : 1;
    } else {
        QVERIFY(saveDay(files, programDir(), date, DayRecord()));
    }
    QCOMPARE(counter.counts(files, programDir(), 2027, 1)[5], expected);
    QCOMPARE(monthEntryCounts(files, programDir(), 2027, 1)[5], expected);
}

void TestMonthEntries::counterReadsARecentFileAgain()
{
    // By the system's clock the file was just written: its stamp could stay the
    // same through a change within the file system's tick, so nothing is kept.
    const QString path = user(QStringLiteral("20270106"));
    QVERIFY(writeBytes(path, dayBytes({{"9"}, {"0"}, {"x"}})));
    FaultInjectingFileStore files;
    MonthEntryCounter counter;
    QCOMPARE(counter.counts(files, programDir(), 2027, 1)[5], 1);
    files.failReadsOf(path);
    QCOMPARE(counter.counts(files, programDir(), 2027, 1)[5], 0);
}

void TestMonthEntries::counterKeepsNoFailedRead()
{
    const QString path = user(QStringLiteral("20270106"));
    QVERIFY(writeBytes(path, dayBytes({{"9"}, {"0"}, {"x"}})));
    FaultInjectingFileStore files;
    MonthEntryCounter counter(anHourAhead);
    files.failReadsOf(path);
    QCOMPARE(counter.counts(files, programDir(), 2027, 1)[5], 0);
    files.failReadsOf(std::nullopt);
    QCOMPARE(counter.counts(files, programDir(), 2027, 1)[5], 1);
}

void TestMonthEntries::counterKeepsTheLastMonthsOnly()
{
    // After kMonthsKept other months the first one is read again.
    const QString path = user(QStringLiteral("20270106"));
    QVERIFY(writeBytes(path, dayBytes({{"9"}, {"0"}, {"x"}})));
    FaultInjectingFileStore files;
    MonthEntryCounter counter(anHourAhead);
    QCOMPARE(counter.counts(files, programDir(), 2027, 1)[5], 1);
    files.failReadsOf(path);
    const auto showOthers = [&](int n) {
        for (int i = 1; i <= n; ++i)
            counter.counts(files, programDir(), 2027 + i / 12, 1 + i % 12);
    };
    showOthers(MonthEntryCounter::kMonthsKept - 1);
    QCOMPARE(counter.counts(files, programDir(), 2027, 1)[5], 1);
    showOthers(MonthEntryCounter::kMonthsKept);
    QCOMPARE(counter.counts(files, programDir(), 2027, 1)[5], 0);
}

QTEST_GUILESS_MAIN(TestMonthEntries)
#include "tst_monthentries.moc"
