// drawfaces: draws the built-in window faces, the icons (and an XPM copy of the
// program icon's colour image) and the blue sample skin from the layout table,
// so that every face stands on its hot area.
//
//   drawfaces SOURCE_DIR           writes SOURCE_DIR/assets/ and SOURCE_DIR/skins/blue/
//   drawfaces --check SOURCE_DIR   reads those files back the way the program
//                                  will and checks their sizes and depths
//
// It needs a Gui application but no screen: run it with QT_QPA_PLATFORM=offscreen.
// The files it writes are committed; the `assets` build target reruns it.

#include "widgets/Layout.h"
#include "records/RecordCodec.h"
#include "tools/DibFile.h"
#include "tools/FacePainter.h"
#include "tools/Icons.h"
#include "tools/Quantizer.h"
#include "tools/XpmFile.h"

#include <QBuffer>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QIcon>
#include <QImageReader>
#include <QSaveFile>
#include <QSet>
#include <QtEndian>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <span>

namespace {

using faces::FacePainter;
using faces::pixelRect;
using faces::Theme;

// Button letters use the metric twin of the font the windows ask for, bold and
// without anti-aliasing: crisp strokes read best on a small coloured face. Above
// 11 pixels the emboldened strokes of 削 and 除 run together.
constexpr const char* kButtonFontFamily = "IPAPGothic";
constexpr int kLargestLetterPixels = 11;

constexpr int kBitmapColours = 256;
constexpr int kBitmapBits = 8;

// Hues of the palettes: the normal green face, the blue sample skin, the beige about box.
constexpr int kGreenHue = 112;
constexpr int kBlueHue = 208;
constexpr double kBlueSaturation = 1.3; // blue looks greyer than green at the same saturation
constexpr int kBeigeHue = 40;
constexpr double kBeigeSaturation = 0.85;

// Black heads every icon table: transparent pixels take index 0 (see DibFile.h).
const QList<QRgb> kIconReserved{qRgb(0, 0, 0)};

struct SkinBitmaps {
    QString mainName;
    QString dialogName;
};
const SkinBitmaps kBlueSkin{QStringLiteral("blue"), QStringLiteral("blue2")};

[[noreturn]] void fail(const QString& message)
{
    std::fprintf(stderr, "drawfaces: %s\n", qPrintable(message));
    std::exit(1);
}

const layout::HotArea& hotArea(std::span<const layout::HotArea> areas, const char* name)
{
    for (const layout::HotArea& a : areas)
        if (qstrcmp(a.name, name) == 0)
            return a;
    fail(QStringLiteral("no hot area %1 in the layout").arg(QLatin1String(name)));
}

// The bold button font at the largest pixel size, up to kLargestLetterPixels,
// at which every lettered face of both windows fits inside its bevel.
QFont buttonFont()
{
    QFont font(QString::fromLatin1(kButtonFontFamily));
    font.setBold(true);
    font.setStyleStrategy(QFont::NoAntialias);
    font.setPixelSize(kLargestLetterPixels);
    if (QFontInfo(font).family() != QLatin1String(kButtonFontFamily))
        fail(QStringLiteral("font %1 is not installed (Debian: fonts-ipafont-gothic)")
                 .arg(QLatin1String(kButtonFontFamily)));

    // Letters fit when they clear the rim and bevel (two pixels a side) by one
    // more pixel left and right, and the line fits between the bevels.
    const auto fitsAll = [](const QFont& f, std::span<const layout::HotArea> areas) {
        const QFontMetrics metrics(f);
        for (const layout::HotArea& a : areas) {
            if (a.face != layout::Face::Lettered)
                continue;
            const QRect room = pixelRect(a.rect).adjusted(3, 2, -3, -2);
            if (metrics.horizontalAdvance(QString::fromUtf8(a.letters)) > room.width()
                || metrics.height() > room.height())
                return false;
        }
        return true;
    };
    while (font.pixelSize() > 6 && !(fitsAll(font, layout::kMainHotAreas) && fitsAll(font, layout::kSiteDialogHotAreas)))
        font.setPixelSize(font.pixelSize() - 1);
    return font;
}

// A plate between two round buttons, from the centre of one to the centre of
// the other, two pixels shorter than they are tall: the buttons cap its ends.
QRect plateBetween(const layout::HotArea& leftButton, const layout::HotArea& rightButton)
{
    const QRect l = pixelRect(leftButton.rect);
    const QRect r = pixelRect(rightButton.rect);
    return QRect(QPoint(l.center().x(), l.top() + 1), QPoint(r.center().x(), r.bottom() - 1));
}

QImage mainFace(const Theme& theme, const QFont& font)
{
    QImage image(layout::kMainBitmapWidth, layout::kMainBitmapHeight, QImage::Format_RGB32);
    FacePainter f(image, theme, font);

    // The window shows the first 448 of the bitmap's 449 columns: the frame
    // stands on those and the last column carries on the outline.
    const int shown = layout::toPixels(layout::kFullSize).width;
    f.framedPanel(QRect(0, 0, shown, image.height()));
    f.outline(QRect(shown, 0, image.width() - shown, image.height()));

    // The calendar: a well, a strip under the weekday headings, day cells on the floor.
    const layout::Pixels w = layout::kCalendarWell;
    const QRect well(w.left, w.top, w.width, w.height);
    f.well(well);
    const int headingsBottom = layout::toPixels(layout::kWeekdayTop + layout::kWeekdayHeight);
    const int cellsTop = layout::toPixels(layout::dayCell(0).top);
    const int bandBottom = (headingsBottom + cellsTop) / 2 - 2;
    f.band(QRect(QPoint(well.left() + 2, well.top() + 2), QPoint(well.right() - 2, bandBottom)));

    using layout::kMainHotAreas;
    f.plate(plateBetween(hotArea(kMainHotAreas, "bt1(0)"), hotArea(kMainHotAreas, "bt1(1)")));
    f.plate(plateBetween(hotArea(kMainHotAreas, "bt2(0)"), hotArea(kMainHotAreas, "bt2(1)")));

    // The list and the entry boxes draw their own borders; an edge round them sets them in.
    f.sunkenEdge(pixelRect(layout::kSList).united(pixelRect(layout::kTMain)));
    for (const layout::Twips& box : {layout::kSHour, layout::kSMinute, layout::kSTitle, layout::kText1})
        f.sunkenEdge(pixelRect(box));

    for (const layout::HotArea& a : kMainHotAreas)
        f.face(a);
    return image;
}

QImage dialogFace(const Theme& theme, const QFont& font)
{
    QImage image(layout::kSiteDialogBitmapWidth, layout::kSiteDialogBitmapHeight, QImage::Format_RGB32);
    FacePainter f(image, theme, font);
    f.framedPanel(image.rect());

    using layout::kSiteDialogHotAreas;
    // An etched line parts the heading and its hint from the slot.
    const QRect hint = pixelRect(layout::kSiteDialogLabels[1].rect);
    const QRect b2 = pixelRect(hotArea(kSiteDialogHotAreas, "B2").rect);
    f.etchedLine(hint.left(), image.width() - 1 - hint.left(), (hint.bottom() + b2.top()) / 2);
    f.plate(plateBetween(hotArea(kSiteDialogHotAreas, "B2"), hotArea(kSiteDialogHotAreas, "B1")));
    f.sunkenEdge(pixelRect(layout::kSiteDialogSiteName));
    f.sunkenEdge(pixelRect(layout::kSiteDialogUrt));
    for (const layout::HotArea& a : kSiteDialogHotAreas)
        f.face(a);
    return image;
}

QImage aboutFace(const Theme& theme, const QFont& font)
{
    QImage image(layout::kAboutBoxBitmapWidth, layout::kAboutBoxBitmapHeight, QImage::Format_RGB32);
    FacePainter f(image, theme, font);
    f.framedPanel(image.rect());
    return image;
}

faces::IconImage iconImage(const QImage& drawing, int bitsPerPixel)
{
    faces::IconImage icon{faces::toIndexed(drawing, 1 << bitsPerPixel, kIconReserved),
                          QImage(drawing.size(), QImage::Format_Mono), bitsPerPixel};
    icon.transparent.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    for (int y = 0; y < drawing.height(); ++y)
        for (int x = 0; x < drawing.width(); ++x)
            icon.transparent.setPixel(x, y, qAlpha(drawing.pixel(x, y)) < 128 ? 1 : 0);
    return icon;
}

QByteArray bitmap(const QImage& face)
{
    return faces::bmpFile(faces::toIndexed(face, kBitmapColours), kBitmapBits);
}

QByteArray skinFile(const SkinBitmaps& skin)
{
    records::RecordWriter writer;
    writer(skin.mainName);
    writer(skin.dialogName);
    return writer.bytes();
}

// The program icon for the desktop's icon theme, one PNG a size; installed as
// share/icons/hicolor/SIZExSIZE/apps/APP-ID.png.
QString themeIconPath(const QDir& root, int size)
{
    return root.filePath(QStringLiteral("assets/icons/zizidoza-%1.png").arg(size));
}

QByteArray pngFile(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        fail(QStringLiteral("cannot encode a PNG image"));
    return bytes;
}

// An icon image as it is shown: its colours, and nothing where the mask lets the screen through.
QImage shownImage(const faces::IconImage& icon)
{
    QImage image = icon.indexed.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (icon.transparent.pixelIndex(x, y) == 1)
                image.setPixel(x, y, qRgba(0, 0, 0, 0));
    return image;
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        fail(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
    std::printf("wrote %s (%lld bytes)\n", qPrintable(QDir::cleanPath(path)), static_cast<long long>(bytes.size()));
}

void drawAll(const QDir& root)
{
    const QFont font = buttonFont();
    const Theme green = faces::themeOfHue(kGreenHue);
    const Theme blue = faces::themeOfHue(kBlueHue, kBlueSaturation);
    const Theme beige = faces::themeOfHue(kBeigeHue, kBeigeSaturation);

    writeFile(root.filePath("assets/nomal.bmp"), bitmap(mainFace(green, font)));
    writeFile(root.filePath("assets/nomal2.bmp"), bitmap(dialogFace(green, font)));
    writeFile(root.filePath("assets/about.bmp"), bitmap(aboutFace(beige, font)));
    // The colour image first: readers that take one image take the first.
    const faces::IconImage programIcon = iconImage(faces::programIcon(), 8);
    writeFile(root.filePath("assets/zizidoza.ico"),
              faces::icoFile({programIcon, iconImage(faces::programIconMono(), 1)}));
    // The image of it that the windows show, for the program to decode without a plug-in.
    writeFile(root.filePath("assets/zizidoza.xpm"), faces::xpmSource(programIcon, "kProgramIconXpm"));
    writeFile(root.filePath("assets/about.ico"), faces::icoFile({iconImage(faces::aboutIcon(), 4)}));
    // The theme's 32-pixel image is the program icon the windows show; the other
    // sizes are its drawing at their size, in full colour.
    for (int size : faces::kThemeIconSizes)
        writeFile(themeIconPath(root, size),
                  pngFile(size == faces::kIconSize ? shownImage(programIcon) : faces::programIconAt(size)));

    const QString skinDir = QStringLiteral("skins/") + kBlueSkin.mainName + QLatin1Char('/');
    writeFile(root.filePath(skinDir + kBlueSkin.mainName + ".bmp"), bitmap(mainFace(blue, font)));
    writeFile(root.filePath(skinDir + kBlueSkin.dialogName + ".bmp"), bitmap(dialogFace(blue, font)));
    writeFile(root.filePath(skinDir + kBlueSkin.mainName + ".skn"), skinFile(kBlueSkin));
}

// ---- Reading back ----------------------------------------------------------

int failures = 0;

void expect(bool ok, const QString& what)
{
    if (!ok) {
        std::fprintf(stderr, "FAIL %s\n", qPrintable(what));
        ++failures;
    }
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        expect(false, path + ": " + file.errorString());
        return {};
    }
    return file.readAll();
}

quint16 u16At(const QByteArray& b, qsizetype at)
{
    return at + 2 <= b.size() ? qFromLittleEndian<quint16>(b.constData() + at) : 0;
}

qint32 i32At(const QByteArray& b, qsizetype at)
{
    return at + 4 <= b.size() ? qFromLittleEndian<qint32>(b.constData() + at) : 0;
}

void checkBitmap(const QString& path, QSize size)
{
    const QByteArray b = readAll(path);
    expect(b.startsWith("BM"), path + ": not a bitmap file");
    expect(i32At(b, 18) == size.width() && i32At(b, 22) == size.height(),
           path + QStringLiteral(": header says %1 x %2").arg(i32At(b, 18)).arg(i32At(b, 22)));
    expect(u16At(b, 28) == kBitmapBits, path + QStringLiteral(": %1 bits per pixel").arg(u16At(b, 28)));
    const QImage image(path);
    expect(!image.isNull() && image.size() == size && image.format() == QImage::Format_Indexed8,
           path + ": QImage does not load it as an indexed image of its size");
}

// `bits` lists each image's depth in file order; every image is 32 × 32.
void checkIcon(const QString& path, const QList<int>& bits)
{
    const QByteArray b = readAll(path);
    expect(u16At(b, 0) == 0 && u16At(b, 2) == 1 && u16At(b, 4) == bits.size(), path + ": icon directory");
    for (int i = 0; i < bits.size(); ++i) {
        const qsizetype entry = 6 + 16 * i;
        expect(entry + 16 <= b.size() && b[entry] == faces::kIconSize && b[entry + 1] == faces::kIconSize,
               path + QStringLiteral(": image %1 is not 32 x 32").arg(i));
        expect(u16At(b, entry + 6) == bits[i], path + QStringLiteral(": image %1 is not %2-bit").arg(i).arg(bits[i]));
    }

    QImageReader reader(path);
    expect(reader.imageCount() == bits.size(), path + QStringLiteral(": Qt sees %1 images").arg(reader.imageCount()));
    for (int i = 0; i < bits.size(); ++i) {
        const QImage image = reader.read();
        expect(image.size() == QSize(faces::kIconSize, faces::kIconSize),
               path + QStringLiteral(": Qt cannot read image %1: %2").arg(i).arg(reader.errorString()));
        expect(image.hasAlphaChannel() && qAlpha(image.pixel(0, 0)) == 0,
               path + QStringLiteral(": image %1 has no transparent corner").arg(i));
        reader.jumpToNextImage();
    }
    const QIcon icon(path);
    expect(icon.availableSizes().contains(QSize(faces::kIconSize, faces::kIconSize)),
           path + ": QIcon offers no 32 x 32 image");
    const QImage shown = icon.pixmap(faces::kIconSize).toImage();
    expect(!shown.isNull(), path + ": QIcon draws nothing");
    // Of images of one size, QIcon should show the deepest one.
    QSet<QRgb> colours;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            colours.insert(shown.pixel(x, y));
    expect(colours.size() > 3 || *std::max_element(bits.begin(), bits.end()) == 1,
           path + QStringLiteral(": QIcon shows %1 colours").arg(colours.size()));
}

// Pixels in which two images of one size differ to the eye: in whether they
// show through, or in colour where they do not.
int differingPixels(const QImage& first, const QImage& second)
{
    const QImage a = first.convertToFormat(QImage::Format_ARGB32);
    const QImage b = second.convertToFormat(QImage::Format_ARGB32);
    int differing = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            if (qAlpha(p) != qAlpha(q) || (qAlpha(p) != 0 && p != q))
                ++differing;
        }
    return differing;
}

// The XPM copy must show what QIcon shows of the icon file: the same pixels
// where the icon is opaque, and the same transparent ones.
void checkIconCopy(const QString& copyPath, const QString& iconPath)
{
    const QImage copy(copyPath, "XPM");
    const QImage shown = QIcon(iconPath).pixmap(faces::kIconSize).toImage();
    expect(!copy.isNull() && copy.size() == shown.size(), copyPath + ": not an image the size of " + iconPath);
    if (copy.size() != shown.size())
        return;
    const int differing = differingPixels(copy, shown);
    expect(differing == 0, copyPath + QStringLiteral(": %1 pixels differ from %2").arg(differing).arg(iconPath));
}

// Each theme icon is a PNG of its size with a see-through corner; the 32-pixel
// one shows exactly what the windows show as the program icon.
void checkThemeIcons(const QDir& root)
{
    const QImage programIcon(root.filePath("assets/zizidoza.xpm"), "XPM");
    for (int size : faces::kThemeIconSizes) {
        const QString path = themeIconPath(root, size);
        expect(readAll(path).startsWith("\x89PNG"), path + ": not a PNG file");
        const QImage image = QImage(path, "PNG").convertToFormat(QImage::Format_ARGB32);
        expect(image.size() == QSize(size, size), path + QStringLiteral(": not %1 x %1").arg(size));
        if (image.size() != QSize(size, size))
            continue;
        expect(qAlpha(image.pixel(0, 0)) == 0 && qAlpha(image.pixel(size / 2, size / 2)) == 255,
               path + ": no see-through corner round an opaque middle");
        if (size == faces::kIconSize)
            expect(differingPixels(image, programIcon) == 0,
                   path + ": differs from the program icon (assets/zizidoza.xpm)");
    }
}

void checkSkin(const QString& path, const SkinBitmaps& expected)
{
    SkinBitmaps read;
    const QByteArray bytes = readAll(path); // the reader keeps a reference to it
    records::RecordReader reader(bytes);
    reader(read.mainName);
    reader(read.dialogName);
    expect(read.mainName == expected.mainName && read.dialogName == expected.dialogName,
           path + QStringLiteral(": names %1, %2").arg(read.mainName, read.dialogName));
}

int checkAll(const QDir& root)
{
    const QSize mainSize(layout::kMainBitmapWidth, layout::kMainBitmapHeight);
    const QSize dialogSize(layout::kSiteDialogBitmapWidth, layout::kSiteDialogBitmapHeight);
    checkBitmap(root.filePath("assets/nomal.bmp"), mainSize);
    checkBitmap(root.filePath("assets/nomal2.bmp"), dialogSize);
    checkBitmap(root.filePath("assets/about.bmp"), QSize(layout::kAboutBoxBitmapWidth, layout::kAboutBoxBitmapHeight));
    checkIcon(root.filePath("assets/zizidoza.ico"), {8, 1});
    checkIconCopy(root.filePath("assets/zizidoza.xpm"), root.filePath("assets/zizidoza.ico"));
    checkIcon(root.filePath("assets/about.ico"), {4});
    checkThemeIcons(root);

    const QString skinDir = QStringLiteral("skins/") + kBlueSkin.mainName + QLatin1Char('/');
    checkBitmap(root.filePath(skinDir + kBlueSkin.mainName + ".bmp"), mainSize);
    checkBitmap(root.filePath(skinDir + kBlueSkin.dialogName + ".bmp"), dialogSize);
    checkSkin(root.filePath(skinDir + kBlueSkin.mainName + ".skn"), kBlueSkin);

    if (failures == 0)
        std::printf("assets and sample skin read back as drawn\n");
    return failures == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription("Draws the built-in bitmaps, icons and the blue sample skin.");
    parser.addHelpOption();
    const QCommandLineOption check("check", "Read the files back and check them instead of drawing.");
    parser.addOption(check);
    parser.addPositionalArgument("source-dir", "The source tree holding assets/ and skins/.");
    parser.process(app);
    if (parser.positionalArguments().size() != 1)
        parser.showHelp(2);

    const QDir root(parser.positionalArguments().constFirst());
    if (parser.isSet(check))
        return checkAll(root);
    drawAll(root);
    return 0;
}
