// The face the windows ask for: the first installed of the program's faces,
// the later ones standing in for missing glyphs, so that what is drawn is what a
// request of the design face with its stand-ins as substitutes draws.

#include "widgets/InstalledFamilies.h"
#include "widgets/LayoutWidgets.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QGlyphRun>
#include <QRawFont>
#include <QTest>
#include <QTextLayout>

namespace {

const QString kStandIn = QStringLiteral("IPAPGothic");
// IPAPGothic's Japanese name.
const QString kStandInOtherName = QStringLiteral("IPA Pゴシック");
const QString kAbsent = QStringLiteral("No Such Face Anywhere");

// The stand-in comes with the build's packages (fonts-ipafont-gothic).
bool standInInstalled()
{
    return QFontDatabase::hasFamily(kStandIn);
}

// The faces that draw `text` in `font` ("face/style"), sorted: glyph runs come
// grouped by face in no set order.
QStringList facesDrawing(const QString& text, const QFont& font)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    QStringList faces;
    for (const QGlyphRun& run : layout.glyphRuns())
        faces.append(run.rawFont().familyName().toLower() + QLatin1Char('/') + run.rawFont().styleName());
    faces.sort();
    return faces;
}

} // namespace

class TestFontFamilies : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    // First: it must be the process's first look at the font database.
    void faceFoundByItsOtherName();
    void installedFamilies_data();
    void installedFamilies();
    void placedFontDrawsAsTheSubstitutedRequest_data();
    void placedFontDrawsAsTheSubstitutedRequest();
};

void TestFontFamilies::initTestCase()
{
    // The request the windows made before: the design face, its stand-ins as substitutes.
    QFont::insertSubstitutions(placed::kFontFamily, placed::kFontFamilies.mid(1));
}

void TestFontFamilies::faceFoundByItsOtherName()
{
    const QStringList preferred{kStandInOtherName, kStandIn};
    const QStringList requested = ::installedFamilies(preferred);
    if (!standInInstalled())
        QSKIP("IPAPGothic is not installed");
    QCOMPARE(requested, preferred);
}

void TestFontFamilies::installedFamilies_data()
{
    QTest::addColumn<QStringList>("preferred");
    QTest::addColumn<QStringList>("requested");
    QTest::newRow("first installed") << QStringList{kStandIn, kAbsent} << QStringList{kStandIn, kAbsent};
    QTest::newRow("absent ones before it left out")
        << QStringList{kAbsent, kAbsent + QLatin1Char('2'), kStandIn, kAbsent} << QStringList{kStandIn, kAbsent};
    QTest::newRow("none installed: all") << QStringList{kAbsent, kAbsent + QLatin1Char('2')}
                                         << QStringList{kAbsent, kAbsent + QLatin1Char('2')};
    QTest::newRow("empty") << QStringList{} << QStringList{};
}

void TestFontFamilies::installedFamilies()
{
    if (!standInInstalled())
        QSKIP("IPAPGothic is not installed");
    QFETCH(QStringList, preferred);
    QFETCH(QStringList, requested);
    QCOMPARE(::installedFamilies(preferred), requested);
}

// The same faces for the captions, and the same stand-ins for glyphs the face
// lacks (hangul and ∑ are not in IPAPGothic), as the design face asked for with
// the stand-ins as its substitutes.
void TestFontFamilies::placedFontDrawsAsTheSubstitutedRequest_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("bold");
    QTest::newRow("caption, bold") << QStringLiteral("見出し ミニ 2026年") << true;
    QTest::newRow("entry, regular") << QStringLiteral("会議 ﾃｽﾄ ①") << false;
    QTest::newRow("hangul") << QStringLiteral("가나다") << false;
    // In code page 932 (0x8794), so in stored entries, and not in IPAPGothic.
    QTest::newRow("n-ary sum") << QStringLiteral("∑ 合計") << false;
    QTest::newRow("symbols") << QStringLiteral("∮⊕ ℵ") << true;
}

void TestFontFamilies::placedFontDrawsAsTheSubstitutedRequest()
{
    if (!standInInstalled())
        QSKIP("IPAPGothic is not installed");
    QFETCH(QString, text);
    QFETCH(bool, bold);
    QFont substituted(placed::kFontFamily);
    substituted.setPointSizeF(placed::kDefaultPointSize);
    substituted.setBold(bold);
    substituted.setStyleStrategy(QFont::PreferAntialias);
    const QFont placedFont = placed::font(placed::kDefaultPointSize, bold);

    QCOMPARE(QFontInfo(placedFont).family(), QFontInfo(substituted).family());
    QCOMPARE(QFontInfo(placedFont).bold(), bold);
    const QStringList drawn = facesDrawing(text, placedFont);
    QVERIFY(!drawn.isEmpty());
    QCOMPARE(drawn, facesDrawing(text, substituted));
}

QTEST_MAIN(TestFontFamilies)
#include "tst_fontfamilies.moc"
