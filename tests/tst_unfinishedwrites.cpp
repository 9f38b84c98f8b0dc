// The temporaries of writes that never finished: a batch write killed half-way
// leaves them in user/; the next start removes them, and so does the next
// batch write, touching nothing else, and nothing not named as this program's
// temporaries.

#include "CrashRecord.h"
#include "PortableProgram.h"
#include "ProgramProcess.h"
#include "TestData.h"

#include "records/RecordFile.h"
#include "schedule/UnfinishedWrites.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <csignal>

namespace {

const QDateTime kStart(QDate(2024, 3, 10), QTime(8, 0)); // away from the batch's days
constexpr int kBatchDays = 31;

QStringList temporariesIn(const QString& directory)
{
    return QDir(directory).entryList({QStringLiteral("*.tmp-*")}, QDir::Files | QDir::Hidden | QDir::System,
                                     QDir::Name);
}

// Kills a batch writer on `programDir` while its temporaries are there, until
// a kill leaves some behind; returns them (empty when no kill did).
QStringList killBatchWriteHalfWay(const QString& programDir)
{
    const QString user = programDir + QStringLiteral("/user");
    for (int attempt = 0; attempt < 20; ++attempt) {
        QProcess writer;
        writer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        writer.start(QStringLiteral(ZZ_CRASH_WRITER),
                     {QStringLiteral("--batch"), programDir, QString::number(kBatchDays)});
        QStringList seen;
        if (waitForLineOf(writer, QStringLiteral("ready"), seen).isEmpty())
            return {};
        QElapsedTimer waited;
        waited.start();
        while (temporariesIn(user).size() < kBatchDays / 2 && waited.elapsed() < 10000 &&
               writer.state() == QProcess::Running)
            QThread::usleep(200);
        ::kill(pid_t(writer.processId()), SIGKILL);
        writer.waitForFinished(10000);
        const QStringList left = temporariesIn(user);
        if (!left.isEmpty())
            return left;
    }
    return {};
}

// The files the program does not own, beside its own, that look alike.
void placeLookAlikes(const QString& programDir)
{
    QVERIFY(writeBytes(programDir + QStringLiteral("/user/notes.txt.tmp-abc123"), "mine"));
    QVERIFY(writeBytes(programDir + QStringLiteral("/user/20240101.tmp-abc12"), "five letters"));
    QVERIFY(writeBytes(programDir + QStringLiteral("/export.ics.tmp-Zz0911"), "an export's"));
    QVERIFY(QDir(programDir + QStringLiteral("/user")).mkdir(QStringLiteral("20240102.tmp-dirdir")));
    QVERIFY(QFile::link(programDir + QStringLiteral("/user/notes.txt.tmp-abc123"),
                        programDir + QStringLiteral("/user/20240103.tmp-linkme")));
}

const QStringList kLookAlikesInUser{"20240101.tmp-abc12", "20240103.tmp-linkme", "notes.txt.tmp-abc123"};

} // namespace

class TestUnfinishedWrites : public QObject {
    Q_OBJECT
private slots:
    void onlyThisProgramsTemporaries_data();
    void onlyThisProgramsTemporaries();
    void startRemovesWhatAKilledBatchLeft();
    void batchWriteRemovesWhatAKilledBatchLeft();
};

void TestUnfinishedWrites::onlyThisProgramsTemporaries_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("ours");
    QTest::newRow("a day's") << "user" << "20240105.tmp-aZ09xY" << true;
    QTest::newRow("an old-form day's") << "user" << "202415.tmp-abcdef" << true;
    QTest::newRow("the favourites'") << "user" << "WedSite.dat.tmp-QQQQQQ" << true;
    QTest::newRow("a month's marks'") << "user/check" << "202401.tmp-abcdef" << true;
    QTest::newRow("the settings'") << "" << "VAz.dat.tmp-abcdef" << true;
    QTest::newRow("the settings' name in user/") << "user" << "VAz.dat.tmp-abcdef" << false;
    QTest::newRow("a day's name in the program directory") << "" << "20240105.tmp-abcdef" << false;
    QTest::newRow("another file's") << "user" << "notes.txt.tmp-abcdef" << false;
    QTest::newRow("five letters") << "user" << "20240105.tmp-abcde" << false;
    QTest::newRow("seven letters") << "user" << "20240105.tmp-abcdefg" << false;
    QTest::newRow("not a letter") << "user" << "20240105.tmp-abc.ef" << false;
    QTest::newRow("a data file") << "user" << "20240105" << false;
    QTest::newRow("no name before it") << "user" << ".tmp-abcdef" << false;
    QTest::newRow("nine digits") << "user" << "202401051.tmp-abcdef" << false;
    QTest::newRow("seven digits of marks") << "user/check" << "2024011.tmp-abcdef" << false;
    QTest::newRow("full-width digits") << "user" << "２０２４０１０５.tmp-abcdef" << false;
    QTest::newRow("a letter not ASCII") << "user" << "20240105.tmp-abcdeé" << false;
    QTest::newRow("another folder") << "skin" << "nomal.bmp.tmp-abcdef" << false;
}

void TestUnfinishedWrites::onlyThisProgramsTemporaries()
{
    QFETCH(QString, folder);
    QFETCH(QString, name);
    QFETCH(bool, ours);
    QCOMPARE(isUnfinishedWriteName(folder, name), ours);
}

// A batch killed half-way, then the program started on the folder: the
// temporaries are gone, each day file whole, the look-alikes untouched.
void TestUnfinishedWrites::startRemovesWhatAKilledBatchLeft()
{
    PortableProgram folder;
    const QStringList left = killBatchWriteHalfWay(folder.path());
    QVERIFY2(!left.isEmpty(), "no kill left a temporary behind");
    placeLookAlikes(folder.path());
    const TreeSnapshot lookAlikes = snapshotTree(folder.file(QStringLiteral("user/20240102.tmp-dirdir")));

    QTemporaryDir runtime;
    ProgramProcess program(folder.path(), runtime.path(), kStart);
    QVERIFY(program.waitUntilReady());
    QCOMPARE(temporariesIn(folder.file(QStringLiteral("user"))), kLookAlikesInUser);
    QVERIFY(QFileInfo(folder.file(QStringLiteral("user/20240102.tmp-dirdir"))).isDir());
    QVERIFY(QFile::exists(folder.file(QStringLiteral("export.ics.tmp-Zz0911"))));
    QCOMPARE(snapshotTree(folder.file(QStringLiteral("user/20240102.tmp-dirdir"))), lookAlikes);
    // Each day the batch reached is one generation, whole.
    records::DiskFileStore files;
    for (int day = 1; day <= kBatchDays; ++day) {
        const QString path = folder.file(QStringLiteral("user/202401%1").arg(day, 2, 10, QLatin1Char('0')));
        if (!QFile::exists(path))
            continue;
        DayRecord record;
        QVERIFY2(records::ReadExistingRecord(files, path, record), qPrintable(path));
        QVERIFY(crashtest::generationOf(record) >= 0);
    }
    program.signal(SIGTERM);
    QVERIFY(program.endsWithStatusZero());
}

// The command's import writes its days as a batch: the temporaries an earlier
// one left go first.
void TestUnfinishedWrites::batchWriteRemovesWhatAKilledBatchLeft()
{
    PortableProgram folder;
    const QStringList left = killBatchWriteHalfWay(folder.path());
    QVERIFY2(!left.isEmpty(), "no kill left a temporary behind");
    placeLookAlikes(folder.path());
    const QString ics = folder.file(QStringLiteral("in.ics"));
    QVERIFY(writeBytes(ics, "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//test//EN\r\nBEGIN:VEVENT\r\n"
                            "UID:a@test\r\nDTSTAMP:20240101T000000Z\r\nDTSTART:20240301T090000\r\nSUMMARY:x\r\n"
                            "END:VEVENT\r\nEND:VCALENDAR\r\n"));
    const PortableProgram::Outcome outcome = folder.run({QStringLiteral("--import"), ics});
    QCOMPARE(outcome.status, 0);
    QCOMPARE(temporariesIn(folder.file(QStringLiteral("user"))), kLookAlikesInUser);
    QVERIFY(QFile::exists(folder.file(QStringLiteral("user/20240301"))));
}

QTEST_GUILESS_MAIN(TestUnfinishedWrites)
#include "tst_unfinishedwrites.moc"
