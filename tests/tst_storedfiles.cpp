// Replays the fuzz targets' seed corpus, and every input that ever broke one of
// their properties, through the same checks for every stored file kind: the
// decoding must finish and whatever decodes must write and read back as itself.

#include "TestData.h"

#include "fuzz/StoredFiles.h"
#include "fuzz/StoredTypes.h"

#include "records/RecordCodec.h"

#include <QDir>
#include <QFile>
#include <QTest>

using storedfiles::Kind;

Q_DECLARE_METATYPE(storedfiles::Kind)

namespace {

const QString kFuzzDir = QStringLiteral(ZZ_FUZZ_DIR);

} // namespace

class TestStoredFiles : public QObject {
    Q_OBJECT
private slots:
    void replayedInputsHoldTheProperties_data();
    void replayedInputsHoldTheProperties();
    void seedFilesHoldWhatTheirNamesSay();
    void unrepresentableCharactersComeBackAsQuestionMarks();
};

void TestStoredFiles::replayedInputsHoldTheProperties_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<Kind>("kind");

    int inputs = 0;
    for (const QString& folder : {QStringLiteral("corpus"), QStringLiteral("regressions")}) {
        const QDir dir(kFuzzDir + QLatin1Char('/') + folder);
        for (const QString& name : dir.entryList(QDir::Files, QDir::Name)) {
            ++inputs;
            for (Kind kind : storedfiles::kAllKinds)
                QTest::newRow(qPrintable(folder + QLatin1Char('/') + name + QLatin1Char(' ') +
                                         QLatin1String(storedfiles::kindName(kind))))
                    << dir.filePath(name) << kind;
        }
    }
    // The seed corpus is part of the repository: an empty table would be a lost corpus.
    QVERIFY(inputs > 0);
}

void TestStoredFiles::replayedInputsHoldTheProperties()
{
    QFETCH(QString, path);
    QFETCH(Kind, kind);
    QVERIFY(QFileInfo(path).size() > 0 || path.contains(QLatin1String("empty")));
    const QByteArray bytes = bytesOf(path);
    storedfiles::decodeAs(kind, bytes);
    QCOMPARE(storedfiles::roundTripFailure(kind, bytes), QString());
}

// The seeds are what they claim, so that each kind starts from a real file.
void TestStoredFiles::seedFilesHoldWhatTheirNamesSay()
{
    const QString corpus = kFuzzDir + QStringLiteral("/corpus/");

    DayRecord day;
    records::decode(bytesOf(corpus + QStringLiteral("day-valid")), day);
    QCOMPARE(day.title[0], QStringLiteral("会議"));
    QCOMPARE(day.content[0], QStringLiteral("資料を持参\r\n二行目"));
    QCOMPARE(day.title[1], QStringLiteral("歯医者"));

    storedfiles::MarksFile marks{};
    records::decode(bytesOf(corpus + QStringLiteral("marks-valid")), marks);
    QCOMPARE(marks[5], qint16(-1));
    QCOMPARE(marks[6], qint16(0));

    SettingsRecord settings;
    records::decode(bytesOf(corpus + QStringLiteral("settings-valid")), settings);
    QCOMPARE(settings.lastYear, qint16(2026));
    QCOMPARE(settings.skinPath, QStringLiteral("/home/user/skins/青.skn"));

    storedfiles::FavouritesFile sites{};
    records::decode(bytesOf(corpus + QStringLiteral("favourites-valid")), sites);
    QCOMPARE(sites[0].siteName, QStringLiteral("ニュース"));
    QCOMPARE(sites[1].siteUrl, QStringLiteral("www.example.org"));

    storedfiles::SkinFile skin;
    records::decode(bytesOf(corpus + QStringLiteral("skin-valid")), skin);
    QCOMPARE(skin.mainBitmap, QStringLiteral("blue"));
    QCOMPARE(skin.dialogBitmap, QStringLiteral("blue2"));

    // Windows' single bytes read as Windows reads them and are written back as they were.
    const QByteArray singles = bytesOf(corpus + QStringLiteral("day-windows-single-bytes"));
    records::decode(singles, day = DayRecord());
    QCOMPARE(day.title[0], QStringLiteral("時\u0080\uf8f0\uf8f1\uf8f2\uf8f3"));
    QCOMPARE(day.content[0], QStringLiteral("\uf8f3\r\n時\u0080"));
    QCOMPARE(records::encode(day), singles);

    // A count that runs past the end leaves its text, and all after it, empty.
    records::decode(bytesOf(corpus + QStringLiteral("day-count-past-end")), day = DayRecord());
    QCOMPARE(day, DayRecord());
}

void TestStoredFiles::unrepresentableCharactersComeBackAsQuestionMarks()
{
    // A lead byte before a byte that cannot follow it, and a lead byte at the end.
    const QByteArray bytes = QByteArray::fromHex("0400" "8120" "4158" "0100" "82");
    storedfiles::SkinFile skin;
    records::decode(bytes, skin);
    QCOMPARE(skin.mainBitmap, QStringLiteral("\uFFFD AX"));
    QCOMPARE(skin.dialogBitmap, QStringLiteral("\uFFFD"));
    QCOMPARE(records::encode(skin), QByteArray::fromHex("0400" "3F20" "4158" "0100" "3F"));
    QCOMPARE(storedfiles::roundTripFailure(Kind::Skin, bytes), QString());
}

QTEST_GUILESS_MAIN(TestStoredFiles)
#include "tst_storedfiles.moc"
