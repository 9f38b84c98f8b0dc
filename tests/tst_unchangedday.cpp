// Leaving a day that is as it was read writes nothing: its file stays as it is
// on disk, whatever it holds; a changed day is written as before.

#include "Clicks.h"
#include "Fakes.h"

#include "records/RecordFile.h"
#include "schedule/DayFile.h"

#include <QFile>
#include <QTest>

namespace {

const QDateTime kStart(QDate(2000, 12, 5), QTime(8, 59));
const QString kDayFile = QStringLiteral("user/20001205");
// Bytes an older, longer record can leave behind a file's value: readers ignore
// them, and only a write of the file removes them.
const QByteArray kTail("\x07\x00tail", 6);

DayRecord storedDay()
{
    DayRecord r;
    r.hour[0] = QStringLiteral("10");
    r.minute[0] = QStringLiteral("30");
    r.title[0] = QStringLiteral("歯医者");
    r.content[0] = QStringLiteral("保険証\r\n診察券");
    return r;
}

QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Leaves the start day the way `how` names: a day cell, a calendar button or the
// window's close.
void leave(FormHarness& h, const QString& how)
{
    if (how == QLatin1String("close")) {
        h.form->close();
        return;
    }
    release(*h.form, how == QLatin1String("day cell") ? dayCellName(cellOfDay(*h.form, 6)) : how);
}

} // namespace

class TestUnchangedDay : public QObject {
    Q_OBJECT
private slots:
    void unchangedDayKeepsItsFile_data();
    void unchangedDayKeepsItsFile();
    void changedDayIsWritten_data();
    void changedDayIsWritten();
    void unchangedOldFormDayStaysFound();
};

void TestUnchangedDay::unchangedDayKeepsItsFile_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("day cell") << "day cell";
    QTest::newRow("month forward") << "bt2(1)";
    QTest::newRow("year forward") << "bt1(1)";
    QTest::newRow("close") << "close";
}

void TestUnchangedDay::unchangedDayKeepsItsFile()
{
    QFETCH(QString, how);
    ProgramDir dir;
    const QByteArray onDisk = records::encode(storedDay()) + kTail;
    QVERIFY(writeBytes(dir.file(kDayFile), onDisk));

    FormHarness h(dir.path(), kStart);
    h.load();
    QCOMPARE(h.form->dayRec, storedDay());
    leave(h, how);

    QCOMPARE(bytesOf(dir.file(kDayFile)), onDisk);
    QCOMPARE(fileFailureMessages(h.services), 0);
}

void TestUnchangedDay::changedDayIsWritten_data()
{
    unchangedDayKeepsItsFile_data();
}

void TestUnchangedDay::changedDayIsWritten()
{
    QFETCH(QString, how);
    ProgramDir dir;
    QVERIFY(writeBytes(dir.file(kDayFile), records::encode(storedDay()) + kTail));

    FormHarness h(dir.path(), kStart);
    h.load();
    h.form->dayRec.title[0] = QStringLiteral("歯医者（予約変更）");
    const DayRecord edited = h.form->dayRec;
    leave(h, how);

    QCOMPARE(bytesOf(dir.file(kDayFile)), records::encode(edited));
}

// A day read from its old-form file and left as it was keeps being read from
// that file: the entries come back on return, and in a later run.
void TestUnchangedDay::unchangedOldFormDayStaysFound()
{
    records::FileStore files;
    ProgramDir dir;
    const QString oldForm = dir.file(QStringLiteral("user/") + oldDayFileName({2000, 12, 5}));
    QVERIFY(records::WriteRecord(files, oldForm, storedDay()).ok());

    {
        FormHarness h(dir.path(), kStart);
        h.load();
        QCOMPARE(h.form->dayRec, storedDay());
        release(*h.form, QStringLiteral("bt2(1)"));
        release(*h.form, QStringLiteral("bt2(0)"));
        QCOMPARE(h.form->dayRec, storedDay());
        h.form->close();
    }
    FormHarness h(dir.path(), kStart);
    h.load();
    QCOMPARE(h.form->dayRec, storedDay());
    QCOMPARE(bytesOf(oldForm), records::encode(storedDay()));
}

QTEST_MAIN(TestUnchangedDay)
#include "tst_unchangedday.moc"
