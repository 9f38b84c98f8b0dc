#include "tools/Icons.h"

#include <QLinearGradient>
#include <QPainter>

namespace faces {

namespace {

QImage blankIcon()
{
    QImage image(kIconSize, kIconSize, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    return image;
}

// Makes every pixel either fully opaque or fully transparent, as the 1-bit
// mask will: anti-aliased rims keep their colour, faint fringes go.
void hardenAlpha(QImage& image)
{
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = line[x];
            if (qAlpha(p) < 128) {
                line[x] = qRgba(0, 0, 0, 0);
            } else {
                const int a = qAlpha(p);
                line[x] = qRgb(qRed(p) * 255 / a, qGreen(p) * 255 / a, qBlue(p) * 255 / a);
            }
        }
    }
}

// Geometry shared by the colour and the black-and-white program icon.
constexpr QRect kSheet(1, 3, 22, 24);      // the calendar page
constexpr int kSheetHeaderBottom = 9;      // last row of its coloured top strip
constexpr int kRingLeftX[2] = {6, 15};     // binding rings, two pixels wide
constexpr QRect kClockDisc(13, 13, 19, 19); // odd, so the centre is one pixel

// Ticks at 12, 3, 6 and 9 and hands at three o'clock, set pixel by pixel so
// that both depths show the same crisp dial.
void drawDialMarks(QPainter& p, const QColor& ink)
{
    const QPoint c = kClockDisc.center();
    p.fillRect(QRect(c.x(), c.y() - 6, 1, 2), ink);
    p.fillRect(QRect(c.x(), c.y() + 5, 1, 2), ink);
    p.fillRect(QRect(c.x() - 6, c.y(), 2, 1), ink);
    p.fillRect(QRect(c.x() + 5, c.y(), 2, 1), ink);
    p.fillRect(QRect(c.x(), c.y() - 4, 1, 5), ink);     // minute hand, to 12
    p.fillRect(QRect(c.x(), c.y(), 4, 2), ink);         // hour hand, to 3
}

} // namespace

QImage programIcon()
{
    return programIconAt(kIconSize);
}

QImage programIconAt(int size)
{
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    // At its own size every edge falls on a pixel; other sizes are the same
    // drawing scaled, smoothed throughout.
    const bool pixelExact = size == kIconSize;
    p.setRenderHint(QPainter::Antialiasing, !pixelExact);
    p.scale(size / double(kIconSize), size / double(kIconSize));

    const QColor ink(0x2b, 0x45, 0x2e);
    const QColor green(0x3c, 0x9a, 0x48);
    const QColor greenLight(0x7c, 0xc8, 0x7e);
    const QColor rule(0xb9, 0xcc, 0xbb);

    // The calendar page, its green strip and the grid of days.
    QLinearGradient paper(kSheet.topLeft(), kSheet.bottomLeft());
    paper.setColorAt(0.0, QColor(0xff, 0xff, 0xff));
    paper.setColorAt(1.0, QColor(0xe6, 0xee, 0xe6));
    p.fillRect(kSheet, ink);
    p.fillRect(kSheet.adjusted(1, 1, -1, -1), paper);
    const QRect strip(kSheet.left() + 1, kSheet.top() + 1, kSheet.width() - 2, kSheetHeaderBottom - kSheet.top());
    p.fillRect(strip, green);
    p.fillRect(QRect(strip.left(), strip.top(), strip.width(), 1), greenLight);
    for (int row = 0; row < 4; ++row)
        p.fillRect(QRect(kSheet.left() + 2, 13 + 4 * row, kSheet.width() - 4, 1), rule);
    for (int col = 0; col < 4; ++col)
        p.fillRect(QRect(kSheet.left() + 5 + 4 * col, kSheetHeaderBottom + 2, 1, kSheet.bottom() - kSheetHeaderBottom - 3),
                   rule);
    p.fillRect(QRect(kSheet.left() + 6, 14, 3, 3), QColor(0xe0, 0x3a, 0x30));
    for (int x : kRingLeftX) {
        p.fillRect(QRect(x, 1, 2, 6), ink);
        p.fillRect(QRect(x, 2, 1, 4), QColor(0xa8, 0xb4, 0xaa));
    }

    // The clock in front: a green bezel lit from above round a pale dial.
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF disc = QRectF(kClockDisc).adjusted(0.5, 0.5, -0.5, -0.5);
    QLinearGradient bezel(disc.topLeft(), disc.bottomLeft());
    bezel.setColorAt(0.0, greenLight);
    bezel.setColorAt(1.0, green.darker(130));
    p.setPen(QPen(ink, 1.0));
    p.setBrush(bezel);
    p.drawEllipse(disc);
    QLinearGradient dial(disc.topLeft(), disc.bottomLeft());
    dial.setColorAt(0.0, QColor(0xe4, 0xec, 0xe4));
    dial.setColorAt(1.0, QColor(0xff, 0xff, 0xff));
    p.setPen(QPen(green.darker(170), 1.0));
    p.setBrush(dial);
    p.drawEllipse(disc.adjusted(2.0, 2.0, -2.0, -2.0));
    p.setRenderHint(QPainter::Antialiasing, !pixelExact);
    drawDialMarks(p, ink);
    p.fillRect(QRect(kClockDisc.center(), QSize(1, 1)), QColor(0xd8, 0x30, 0x28));
    p.end();

    if (pixelExact)
        hardenAlpha(image);
    return image;
}

QImage programIconMono()
{
    QImage image = blankIcon();
    QPainter p(&image);
    const QColor black(0, 0, 0);
    const QColor white(255, 255, 255);

    // The page: a black top strip and a grid of white days ruled in black.
    p.fillRect(kSheet, black);
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 5; ++col)
            p.fillRect(QRect(kSheet.left() + 1 + 4 * col, kSheetHeaderBottom + 2 + 4 * row, 3, 3), white);
    p.fillRect(QRect(kSheet.left() + 5, kSheetHeaderBottom + 6, 3, 3), black);
    // Rings above the page, through punched holes in the strip.
    for (int x : kRingLeftX) {
        p.fillRect(QRect(x, 1, 2, 4), black);
        p.fillRect(QRect(x, 5, 2, 2), white);
    }

    // The clock, drawn without anti-aliasing so every pixel is black or white,
    // with a white halo that parts it from the grid behind.
    p.setPen(Qt::NoPen);
    p.setBrush(white);
    p.drawEllipse(kClockDisc.adjusted(-1, -1, 0, 0));
    p.setPen(QPen(black, 1.0));
    p.drawEllipse(kClockDisc.adjusted(0, 0, -1, -1));
    drawDialMarks(p, black);
    p.end();
    return image;
}

QImage aboutIcon()
{
    QImage image = blankIcon();
    QPainter p(&image);

    const QColor black(0x00, 0x00, 0x00);
    const QColor white(0xff, 0xff, 0xff);
    const QColor paper(0xf0, 0xf0, 0xe8);
    const QColor rule(0xa0, 0xa8, 0xa0);
    const QColor shade(0x60, 0x68, 0x60);
    const QColor red(0xd0, 0x30, 0x28);
    const QColor redLight(0xf0, 0x80, 0x70);
    const QColor green(0x38, 0x98, 0x48);
    const QColor blue(0x30, 0x58, 0xb8);
    const QColor yellow(0xf8, 0xe0, 0x60);

    // The list sheet, behind, its top right corner folded down.
    const QRect sheet(15, 1, 16, 28);
    constexpr int fold = 4;
    p.fillRect(sheet, black);
    p.fillRect(sheet.adjusted(1, 1, -1, -1), white);
    for (int i = 0; i < fold; ++i) {
        const int y = sheet.top() + i;
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.fillRect(QRect(sheet.right() - fold + 1 + i, y, fold - i, 1), Qt::transparent);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        p.fillRect(QRect(sheet.right() - fold + i, y, 1, 1), black);
        p.fillRect(QRect(sheet.right() - fold, y, i, 1), paper);
    }
    p.fillRect(QRect(sheet.right() - fold, sheet.top() + fold, fold + 1, 1), black);
    p.fillRect(QRect(sheet.right() - fold, sheet.top(), 1, fold + 1), black);
    for (int line = 0; line < 6; ++line) {
        const int y = 6 + 4 * line;
        p.fillRect(QRect(21, y, 2, 2), line % 3 == 0 ? red : blue);
        p.fillRect(QRect(24, y, line % 2 == 0 ? 5 : 4, 1), shade);
        p.fillRect(QRect(24, y + 1, line % 2 == 0 ? 5 : 4, 1), rule);
    }

    // The calendar grid in front: a red title strip over four weeks of days.
    const QRect calendar(1, 7, 18, 22);
    p.fillRect(calendar.adjusted(1, 1, 1, 1), shade);
    p.fillRect(calendar, black);
    p.fillRect(calendar.adjusted(1, 1, -1, -1), paper);
    p.fillRect(QRect(calendar.left() + 1, calendar.top() + 1, calendar.width() - 2, 4), red);
    p.fillRect(QRect(calendar.left() + 1, calendar.top() + 1, calendar.width() - 2, 1), redLight);
    for (int i = 0; i <= 4; ++i) {
        p.fillRect(QRect(calendar.left() + 1, calendar.top() + 5 + 4 * i, calendar.width() - 2, 1), rule);
        p.fillRect(QRect(calendar.left() + 1 + 4 * i, calendar.top() + 5, 1, calendar.height() - 6), rule);
    }
    p.fillRect(QRect(calendar.left() + 6, calendar.top() + 10, 3, 3), yellow);
    p.fillRect(QRect(calendar.left() + 2, calendar.top() + 6, 3, 15), QColor(0xf8, 0xd8, 0xd0));
    p.fillRect(QRect(calendar.left() + 10, calendar.top() + 14, 3, 3), green);
    p.end();
    return image;
}

} // namespace faces
