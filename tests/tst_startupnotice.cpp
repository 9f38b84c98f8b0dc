// The start-up notice text.

#include "schedule/StartupNotice.h"

#include <QTest>

class TestStartupNotice : public QObject {
    Q_OBJECT
private slots:
    void text_data();
    void text();
};

void TestStartupNotice::text_data()
{
    QTest::addColumn<QStringList>("hours");
    QTest::addColumn<QStringList>("minutes");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<QString>("expected");

    QTest::newRow("entries, up to the first empty heading")
        << QStringList{"9", "13", "18", "20"} << QStringList{"0", "30", "5", "0"}
        << QStringList{"会議", "昼の打ち合わせ", "", "後ろの予定"} << true
        << QStringLiteral("今日の予定です。\r\n\r\n9時0分   会議\r\n13時30分   昼の打ち合わせ");
    QTest::newRow("times as stored") << QStringList{"09"} << QStringList{"05"} << QStringList{"朝"} << true
                                     << QStringLiteral("今日の予定です。\r\n\r\n09時05分   朝");
    QTest::newRow("empty first heading: none, whatever follows")
        << QStringList{"9", "10"} << QStringList{"0", "0"} << QStringList{"", "後ろの予定"} << false << QString();
    QTest::newRow("empty day") << QStringList{} << QStringList{} << QStringList{} << false << QString();
}

void TestStartupNotice::text()
{
    QFETCH(QStringList, hours);
    QFETCH(QStringList, minutes);
    QFETCH(QStringList, titles);
    QFETCH(bool, shown);
    QFETCH(QString, expected);

    DayRecord day;
    for (int slot = 0; slot < titles.size(); ++slot) {
        day.hour[slot] = hours[slot];
        day.minute[slot] = minutes[slot];
        day.title[slot] = titles[slot];
    }
    const std::optional<QString> notice = startupNoticeText(day);
    QCOMPARE(notice.has_value(), shown);
    if (shown)
        QCOMPARE(*notice, expected);
}

QTEST_GUILESS_MAIN(TestStartupNotice)
#include "tst_startupnotice.moc"
