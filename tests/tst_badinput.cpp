// Bad input, one table per stored file kind: empty, truncated, a count of 0xFFFF
// with few bytes behind it, bytes that are not code page 932, files of many
// megabytes; and things that are not files at all where a file is expected (a
// FIFO, a device, a link that points nowhere). Each is read as the program reads
// it: no crash, no hang, the value the file holds as far as it holds one, and
// nothing written, neither to the file nor anywhere else.

#include "TestData.h"

#include "fuzz/StoredFiles.h"
#include "records/RecordFile.h"
#include "schedule/DayFile.h"
#include "schedule/DayMarks.h"
#include "shellrules/Favourites.h"
#include "shellrules/Settings.h"
#include "shellrules/Skins.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using storedfiles::Kind;

Q_DECLARE_METATYPE(storedfiles::Kind)

namespace {

// Far more than any read of a small file takes, even under the sanitizers; a
// read that blocks or runs through gigabytes never finishes in it.
constexpr qint64 kNoHangMs = 10000;
constexpr qint64 kManyMegabytes = 64LL * 1024 * 1024;
// What a read may take besides the file itself (the small files it looks at on
// the way, this process's own look at its count).
constexpr qint64 kBesideTheFile = 64 * 1024;
constexpr qint64 kSparseGigabytes = 16LL * 1024 * 1024 * 1024;
const DayDate kDate{2000, 12, 5};

// Every field of a value in file order, as text: numbers in decimal.
class FieldTexts : public records::FieldWalker<FieldTexts> {
public:
    using records::FieldWalker<FieldTexts>::operator();
    void operator()(const qint16& v) { texts.append(QString::number(v)); }
    void operator()(const QString& text) { texts.append(text); }

    QStringList texts;
};

template <class T>
QStringList fieldTexts(const T& value)
{
    FieldTexts visitor;
    visitor(value);
    return visitor.texts;
}

QString relativePath(Kind kind)
{
    switch (kind) {
    case Kind::Day:
        return QStringLiteral("user/") + dayFileName(kDate);
    case Kind::Marks:
        return QStringLiteral("user/check/") + marksFileName(kDate.year, kDate.month);
    case Kind::Settings:
        return QStringLiteral("VAz.dat");
    case Kind::Favourites:
        return QStringLiteral("user/WedSite.dat");
    case Kind::Skin:
        break;
    }
    return QStringLiteral("skin/blue.skn");
}

struct ReadOutcome {
    records::Status status = records::Status::success();
    QStringList fields;  // the value read, every field
    QStringList cleared; // a cleared value of the kind, every field
    qint64 bytesRead = -1;      // by this process during the read, from any file
    qsizetype largestValue = 0; // the most bytes a value of the kind takes on disk
};

// The bytes this process has read so far, by every read call on any file, as
// the kernel counts them; -1 when it does not tell.
qint64 bytesReadSoFar()
{
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : io.readAll().split('\n'))
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    return -1;
}

template <class T, class Read>
ReadOutcome readWith(Read read)
{
    T value{};
    ReadOutcome outcome;
    const qint64 before = bytesReadSoFar();
    outcome.status = read(value);
    const qint64 after = bytesReadSoFar();
    if (before >= 0 && after >= 0)
        outcome.bytesRead = after - before;
    outcome.largestValue = records::maxEncodedSize<T>();
    outcome.fields = fieldTexts(value);
    outcome.cleared = fieldTexts(T{});
    return outcome;
}

// Reads the kind's file of `programDir` through the program's own reader.
ReadOutcome readAsTheProgramDoes(Kind kind, const QString& programDir)
{
    records::DiskFileStore files;
    const QString path = programDir + QLatin1Char('/') + relativePath(kind);
    switch (kind) {
    case Kind::Day:
        return readWith<DayRecord>([&](DayRecord& v) { return loadDay(files, programDir, kDate, v); });
    case Kind::Marks:
        return readWith<DayMarks>([&](DayMarks& v) { return loadMarks(files, programDir, kDate.year, kDate.month, v); });
    case Kind::Settings:
        return readWith<SettingsRecord>([&](SettingsRecord& v) { return readSettingsFile(files, programDir, v); });
    case Kind::Favourites:
        return readWith<SiteList>([&](SiteList& v) { return loadFavourites(files, programDir, v); });
    case Kind::Skin:
        break;
    }
    return readWith<SkinRecord>([&](SkinRecord& v) { return readSkinFile(files, path, v); });
}

QByteArray text(const QByteArray& bytes)
{
    return countedText(bytes);
}

QByteArray text(const QString& unicode)
{
    return countedText(records::toCp932(unicode));
}

QByteArray int16(qint16 v)
{
    const auto u = static_cast<quint16>(v);
    return QByteArray(1, static_cast<char>(u & 0xFF)) + QByteArray(1, static_cast<char>(u >> 8));
}

const QByteArray kCountFFFF = QByteArray::fromHex("ffff") + QByteArray("abc");
// A lead byte before a byte that cannot follow it; a lead byte of an unassigned
// row; a lead byte at the very end. (Every other byte starts a character.)
const QByteArray kNotCp932 = QByteArray::fromHex("8120" "8540" "82");
const QString kNotCp932Decoded = QStringLiteral("\uFFFD \uFFFD@\uFFFD");

QByteArray settingsInts()
{
    QByteArray b;
    for (qint16 v : {qint16(-1), qint16(0), qint16(-1), qint16(0), qint16(2000), qint16(12), qint16(4), qint16(-1)})
        b += int16(v);
    return b;
}
const QStringList kSettingsInts = {"-1", "0", "-1", "0", "2000", "12", "4", "-1"};

void makeProgramDir(const QString& path)
{
    QDir().mkpath(path + QStringLiteral("/user/check"));
    QDir().mkpath(path + QStringLiteral("/skin"));
}

} // namespace

class TestBadInput : public QObject {
    Q_OBJECT
private slots:
    void badFileReadsWhatItHolds_data();
    void badFileReadsWhatItHolds();
    void fileOfManyMegabytes_data();
    void fileOfManyMegabytes();
    void notAFile_data();
    void notAFile();
    void chosenFileRead_data();
    void chosenFileRead();
};

void TestBadInput::badFileReadsWhatItHolds_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("leading"); // the fields the file gives; the rest stay cleared

    for (Kind kind : storedfiles::kAllKinds)
        QTest::addRow("%s empty", storedfiles::kindName(kind)) << kind << QByteArray() << QStringList();

    // Day: 31 hours, then 31 minutes, headings and contents.
    QTest::newRow("day truncated in a text")
        << Kind::Day << text(QStringLiteral("9")) + text(QStringLiteral("10")) + QByteArray::fromHex("0500") + "ab"
        << QStringList{"9", "10"};
    QTest::newRow("day truncated in a count") << Kind::Day << text(QStringLiteral("9")) + QByteArray(1, '\x05')
                                              << QStringList{"9"};
    QTest::newRow("day count 0xFFFF") << Kind::Day << text(QStringLiteral("9")) + kCountFFFF << QStringList{"9"};
    QTest::newRow("day not code page 932") << Kind::Day << text(QStringLiteral("時")) + text(kNotCp932)
                                           << QStringList{"時", kNotCp932Decoded};

    // Marks: 37 numbers and no text, so a count is just a number.
    QTest::newRow("marks truncated") << Kind::Marks << int16(-1) + int16(0) + QByteArray(1, '\xff')
                                     << QStringList{"-1", "0"};
    QTest::newRow("marks count 0xFFFF") << Kind::Marks << kCountFFFF << QStringList{"-1", "25185"};
    QTest::newRow("marks not code page 932") << Kind::Marks << kNotCp932 << QStringList{"8321", "16517"};

    // Settings: eight numbers, then the skin path.
    QTest::newRow("settings truncated in the numbers") << Kind::Settings << settingsInts().left(7)
                                                       << kSettingsInts.mid(0, 3);
    QTest::newRow("settings truncated in the path")
        << Kind::Settings << settingsInts() + text(QStringLiteral("/skins/青.skn")).chopped(2) << kSettingsInts;
    QTest::newRow("settings count 0xFFFF") << Kind::Settings << settingsInts() + kCountFFFF << kSettingsInts;
    QTest::newRow("settings not code page 932") << Kind::Settings << settingsInts() + text(kNotCp932)
                                                << kSettingsInts + QStringList{kNotCp932Decoded};

    // Favourites: ten names and addresses.
    const QByteArray firstSite = text(QStringLiteral("ニュース")) + text(QStringLiteral("https://example.com/"));
    QTest::newRow("favourites truncated") << Kind::Favourites << firstSite + text(QStringLiteral("天気")).left(3)
                                          << QStringList{"ニュース", "https://example.com/"};
    QTest::newRow("favourites count 0xFFFF") << Kind::Favourites << firstSite + kCountFFFF
                                             << QStringList{"ニュース", "https://example.com/"};
    QTest::newRow("favourites not code page 932") << Kind::Favourites << text(kNotCp932) + text(kNotCp932)
                                                  << QStringList{kNotCp932Decoded, kNotCp932Decoded};

    // Skin: two base names.
    QTest::newRow("skin truncated") << Kind::Skin << text(QStringLiteral("blue")) + QByteArray::fromHex("0900") + "bl"
                                    << QStringList{"blue"};
    QTest::newRow("skin count 0xFFFF") << Kind::Skin << kCountFFFF << QStringList();
    QTest::newRow("skin not code page 932") << Kind::Skin << text(kNotCp932) << QStringList{kNotCp932Decoded};
}

void TestBadInput::badFileReadsWhatItHolds()
{
    QFETCH(Kind, kind);
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, leading);

    QTemporaryDir root;
    const QString programDir = root.path() + QStringLiteral("/ZIzidoza");
    makeProgramDir(programDir);
    const QString path = programDir + QLatin1Char('/') + relativePath(kind);
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), bytes.size());
    }
    const TreeSnapshot before = snapshotTree(root.path());

    QElapsedTimer timer;
    timer.start();
    const ReadOutcome outcome = readAsTheProgramDoes(kind, programDir);
    QVERIFY(timer.elapsed() < kNoHangMs);

    QVERIFY2(outcome.status.ok(), qPrintable(outcome.status.reason()));
    QStringList expected = outcome.cleared;
    for (int i = 0; i < leading.size(); ++i)
        expected[i] = leading[i];
    QCOMPARE(outcome.fields, expected);
    QCOMPARE(snapshotTree(root.path()), before);
}

void TestBadInput::fileOfManyMegabytes_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<bool>("sparse");
    for (Kind kind : storedfiles::kAllKinds) {
        QTest::addRow("%s, 64 MB written", storedfiles::kindName(kind)) << kind << false;
        QTest::addRow("%s, 16 GB sparse", storedfiles::kindName(kind)) << kind << true;
    }
}

// A valid first field and then megabytes of bytes: the read takes the field, and
// no more of the file than the largest value could use.
void TestBadInput::fileOfManyMegabytes()
{
    QFETCH(Kind, kind);
    QFETCH(bool, sparse);

    QTemporaryDir root;
    const QString programDir = root.path() + QStringLiteral("/ZIzidoza");
    makeProgramDir(programDir);
    const QString path = programDir + QLatin1Char('/') + relativePath(kind);
    const QByteArray head = kind == Kind::Marks || kind == Kind::Settings ? int16(-1) : text(QStringLiteral("先頭"));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(head), head.size());
        if (sparse) {
            QVERIFY(file.resize(kSparseGigabytes));
        } else {
            const QByteArray block(1024 * 1024, '\xff');
            while (file.size() < kManyMegabytes)
                QCOMPARE(file.write(block), block.size());
        }
    }
    const TreeSnapshot before = snapshotTree(root.path());

    // What the read takes is counted in bytes, not timed: a read through the
    // whole file shows however fast or loaded the machine is.
    const ReadOutcome outcome = readAsTheProgramDoes(kind, programDir);
    QVERIFY2(outcome.bytesRead >= 0, "the kernel tells no count of bytes read (/proc/self/io)");
    QVERIFY2(outcome.bytesRead <= outcome.largestValue + kBesideTheFile,
             qPrintable(QStringLiteral("read %1 bytes; a value takes at most %2").arg(outcome.bytesRead).arg(outcome.largestValue)));
    QVERIFY(outcome.status.ok());
    QCOMPARE(outcome.fields.constFirst(), kind == Kind::Marks || kind == Kind::Settings ? "-1" : "先頭");
    QCOMPARE(snapshotTree(root.path()), before);
}

void TestBadInput::notAFile_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("what");
    for (Kind kind : storedfiles::kAllKinds)
        for (const char* what : {"fifo", "device", "link to nowhere"})
            QTest::addRow("%s, %s", storedfiles::kindName(kind), what) << kind << QString::fromLatin1(what);
}

// A FIFO would block the read until some writer came, a device never ends, and
// creating the missing file behind a dangling link would write outside the
// program directory: each is refused at once, and the value stays cleared.
void TestBadInput::notAFile()
{
    QFETCH(Kind, kind);
    QFETCH(QString, what);

    QTemporaryDir root;
    const QString programDir = root.path() + QStringLiteral("/ZIzidoza");
    makeProgramDir(programDir);
    const QString path = programDir + QLatin1Char('/') + relativePath(kind);
    const QString outside = root.path() + QStringLiteral("/outside");
    if (what == QLatin1String("fifo"))
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    else if (what == QLatin1String("device"))
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
    else
        QVERIFY(QFile::link(outside, path));
    const TreeSnapshot before = snapshotTree(root.path());

    QElapsedTimer timer;
    timer.start();
    const ReadOutcome outcome = readAsTheProgramDoes(kind, programDir);
    QVERIFY(timer.elapsed() < kNoHangMs);
    QVERIFY(!outcome.status.ok());
    QCOMPARE(outcome.status.path(), path);
    QVERIFY(!outcome.status.reason().isEmpty());
    QCOMPARE(outcome.fields, outcome.cleared);
    QVERIFY(!QFileInfo::exists(outside));
    QCOMPARE(snapshotTree(root.path()), before);
}

void TestBadInput::chosenFileRead_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<bool>("reads");
    QTest::newRow("missing") << "missing" << false;
    QTest::newRow("directory") << "directory" << false;
    QTest::newRow("fifo") << "fifo" << false;
    QTest::newRow("device") << "device" << false;
    QTest::newRow("link to nowhere") << "link to nowhere" << false;
    QTest::newRow("16 GB sparse") << "sparse" << true;
}

// A file the user chose, read as a skin file: never created when missing, never
// blocking, never read beyond what the record can use.
void TestBadInput::chosenFileRead()
{
    records::DiskFileStore files;
    QFETCH(QString, what);
    QFETCH(bool, reads);

    QTemporaryDir root;
    const QString path = root.path() + QStringLiteral("/chosen.skn");
    const QString outside = root.path() + QStringLiteral("/outside");
    if (what == QLatin1String("directory")) {
        QVERIFY(QDir().mkpath(path));
    } else if (what == QLatin1String("fifo")) {
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (what == QLatin1String("device")) {
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
    } else if (what == QLatin1String("link to nowhere")) {
        QVERIFY(QFile::link(outside, path));
    } else if (what == QLatin1String("sparse")) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        const QByteArray head = text(QStringLiteral("blue"));
        QCOMPARE(file.write(head), head.size());
        QVERIFY(file.resize(kSparseGigabytes));
    }
    const TreeSnapshot before = snapshotTree(root.path());

    QElapsedTimer timer;
    timer.start();
    SkinRecord skin;
    const records::Status status = records::ReadExistingRecord(files, path, skin);
    QVERIFY(timer.elapsed() < kNoHangMs);
    QCOMPARE(status.ok(), reads);
    QCOMPARE(skin.mainBitmap, reads ? QStringLiteral("blue") : QString());
    QCOMPARE(skin.dialogBitmap, QString());
    if (!reads)
        QCOMPARE(status.path(), path);
    QCOMPARE(snapshotTree(root.path()), before);
}

QTEST_GUILESS_MAIN(TestBadInput)
#include "tst_badinput.moc"
