/*
 * Draws window frames, sunken areas and buttons onto an image in the colours of one theme.
 * themeOfHue derives the theme from a hue and a fixed table of tones; the painter then only picks
 * roles from it. Most shapes are flat fills with one-pixel bevels laid over them, so later calls
 * cover earlier ones and callers work from the background forwards. face() converts a hot area to
 * pixels and hands it to the round or the lettered button, which put back the painter state they
 * change.
 */
#include "tools/FacePainter.h"

#include <QLinearGradient>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>

namespace faces {

namespace {

// Saturation and value (0 to 255) of each role of a theme; the hue is the theme's.
struct Tone {
    int saturation;
    int value;
};

// Within frame, panel and button, the light tone is less saturated and brighter than the middle
// one, and the shadow is more saturated and darker. Keep that order, or the bevels stop looking
// raised or sunken.
constexpr Tone kOutline{125, 92};
constexpr Tone kFrame{100, 170};
constexpr Tone kFrameLight{50, 228};
constexpr Tone kFrameShadow{120, 118};
constexpr Tone kPanel{30, 235};
constexpr Tone kPanelLight{8, 253};
constexpr Tone kPanelShadow{62, 182};
constexpr Tone kWell{9, 251};
constexpr Tone kWellShadow{85, 140};
constexpr Tone kWellBand{36, 226};
constexpr Tone kButton{118, 160};
constexpr Tone kButtonLight{62, 222};
constexpr Tone kButtonShadow{135, 104};
constexpr Tone kGlyphShadow{140, 70};

// Blends from `a` at t = 0 to `b` at t = 1; the 0.5 rounds to nearest, so 10 and 20 at 0.55 give
// 16. Alpha is not carried over: the result is opaque.
QColor mix(const QColor& a, const QColor& b, double t)
{
    const auto lerp = [t](int x, int y) { return static_cast<int>(x + (y - x) * t + 0.5); };
    return QColor(lerp(a.red(), b.red()), lerp(a.green(), b.green()), lerp(a.blue(), b.blue()));
}

} // namespace

Theme themeOfHue(int hue, double saturation)
{
    const auto tone = [&](Tone t) {
        // Only saturation is scaled, so a greyer theme keeps its contrast of light and dark: at
        // 0.5 the frame goes from 100 to 50 with its value still 170. The clamp keeps factors
        // above 1 within the range fromHsv accepts.
        return QColor::fromHsv(hue, std::clamp(static_cast<int>(t.saturation * saturation + 0.5), 0, 255), t.value)
            .toRgb();
    };
    return {
        .outline = tone(kOutline),
        .frame = tone(kFrame),
        .frameLight = tone(kFrameLight),
        .frameShadow = tone(kFrameShadow),
        .panel = tone(kPanel),
        .panelLight = tone(kPanelLight),
        .panelShadow = tone(kPanelShadow),
        .well = tone(kWell),
        .wellShadow = tone(kWellShadow),
        .wellBand = tone(kWellBand),
        .button = tone(kButton),
        .buttonLight = tone(kButtonLight),
        .buttonShadow = tone(kButtonShadow),
        .glyph = QColor(255, 255, 255),
        .glyphShadow = tone(kGlyphShadow),
    };
}

QRect pixelRect(const layout::Twips& t)
{
    const layout::Pixels p = layout::toPixels(t);
    return {p.left, p.top, p.width, p.height};
}

// The painter opens on the image here and stays active until this object is destroyed, so the
// image must outlive it and cannot take a second painter meanwhile.
FacePainter::FacePainter(QImage& image, const Theme& theme, const QFont& buttonFont)
    : m_theme(theme), m_buttonFont(buttonFont), m_painter(&image)
{
}

void FacePainter::hLine(int left, int right, int y, const QColor& c)
{
    // A QRect built from two points includes both, so left == right paints one pixel. Filling
    // instead of stroking keeps the line independent of the current pen.
    m_painter.fillRect(QRect(QPoint(left, y), QPoint(right, y)), c);
}

void FacePainter::vLine(int x, int top, int bottom, const QColor& c)
{
    m_painter.fillRect(QRect(QPoint(x, top), QPoint(x, bottom)), c);
}

void FacePainter::bevel(const QRect& r, int inset, const QColor& lit, const QColor& shaded)
{
    const QRect b = r.adjusted(inset, inset, -inset, -inset);
    hLine(b.left(), b.right(), b.top(), lit);
    vLine(b.left(), b.top(), b.bottom(), lit);
    // The shaded edges come second and so own the top right and bottom left corner pixels, which
    // both pairs cover.
    hLine(b.left(), b.right(), b.bottom(), shaded);
    vLine(b.right(), b.top(), b.bottom(), shaded);
}

void FacePainter::framedPanel(const QRect& outer)
{
    // Outline, a raised band three pixels wide, and its inner edge: five pixels in all.
    m_painter.fillRect(outer, m_theme.outline);
    // Each fill covers the middle of the one before, leaving a ring. Counted from the outside,
    // ring 0 is the outline, 1 the lit edge, 2 and 3 the plain band, 4 the inner edge, and the
    // panel starts at 5.
    m_painter.fillRect(outer.adjusted(1, 1, -1, -1), m_theme.frame);
    bevel(outer, 1, m_theme.frameLight, m_theme.frameShadow);
    // The colours are swapped against the outer bevel, so the band appears to drop back down to
    // the panel.
    bevel(outer, 4, m_theme.frameShadow, m_theme.frameLight);
    m_painter.fillRect(outer.adjusted(5, 5, -5, -5), m_theme.panel);
    // The band casts a one-pixel shade on the panel below its top and left sides.
    bevel(outer, 5, m_theme.panelShadow, m_theme.panel);
}

void FacePainter::outline(const QRect& r)
{
    m_painter.fillRect(r, m_theme.outline);
}

void FacePainter::well(const QRect& outer)
{
    m_painter.fillRect(outer, m_theme.well);
    bevel(outer, 0, m_theme.panelShadow, m_theme.panelLight);
    bevel(outer, 1, m_theme.wellShadow, m_theme.panel);
}

void FacePainter::plate(const QRect& outer)
{
    m_painter.fillRect(outer, m_theme.well);
    bevel(outer, 0, m_theme.wellShadow, m_theme.panelLight);
}

void FacePainter::sunkenEdge(const QRect& inner)
{
    // Grown by one pixel on every side, so nothing inside `inner` is painted over.
    bevel(inner.adjusted(-1, -1, 1, 1), 0, m_theme.panelShadow, m_theme.panelLight);
}

void FacePainter::etchedLine(int left, int right, int y)
{
    hLine(left, right, y, m_theme.panelShadow);
    hLine(left, right, y + 1, m_theme.panelLight);
}

void FacePainter::band(const QRect& r)
{
    m_painter.fillRect(r, m_theme.wellBand);
    // QRect::bottom() is the last row inside, so this line lies just below `r` and overwrites that
    // row.
    hLine(r.left(), r.right(), r.bottom() + 1, m_theme.panelShadow);
}

void FacePainter::face(const layout::HotArea& area)
{
    const QRect r = pixelRect(area.rect);
    switch (area.face) {
    case layout::Face::None:
        return;
    case layout::Face::Lettered:
        letteredButton(r, QString::fromUtf8(area.letters));
        return;
    // Any other face is round; one that roundButton has no symbol for still gets the bare dome.
    default:
        roundButton(r, area.face);
        return;
    }
}

void FacePainter::roundButton(const QRect& r, layout::Face face)
{
    // The diameter is the shorter side, and the disc is set against the top left: a 24 × 21
    // rectangle gives a disc of 21 with the spare columns on the right.
    const double d = std::min(r.width(), r.height());
    const QPointF c(r.left() + d / 2, r.top() + d / 2);
    // Half a pixel in on each side, so that the one-pixel pen, centred on the path, stays within
    // the d × d square.
    const QRectF disc(r.left() + 0.5, r.top() + 0.5, d - 1, d - 1);

    m_painter.save();
    m_painter.setRenderHint(QPainter::Antialiasing);

    // A dome lit from the top left: light spot, mid tone, shaded rim.
    QRadialGradient dome(c, d * 0.62, QPointF(c.x() - d * 0.18, c.y() - d * 0.22));
    // The gradient's radius, 0.62 d, reaches beyond the disc's 0.5 d, so the rim nears the shadow
    // colour without fully reaching it.
    dome.setColorAt(0.0, m_theme.buttonLight);
    dome.setColorAt(0.55, m_theme.button);
    dome.setColorAt(1.0, m_theme.buttonShadow);
    m_painter.setPen(QPen(m_theme.outline, 1.0));
    m_painter.setBrush(dome);
    m_painter.drawEllipse(disc);

    // The symbol, with a one-pixel drop below it.
    QPainterPath glyph;
    const int x = r.left();
    const int y = r.top();
    const int n = static_cast<int>(d);
    // For a button of 21, arm is 6 and mid is 10: a bar covers pixels 4 to 16, leaving 4 free on
    // either side.
    const int arm = n / 2 - 4; // half length of a bar, beyond its centre pixel
    const int mid = n / 2;     // the centre pixel of an odd-sized button
    switch (face) {
    case layout::Face::RoundPlus:
        glyph.addRect(x + mid - arm, y + mid - 1, 2 * arm + 1, 3);
        glyph.addRect(x + mid - 1, y + mid - arm, 3, 2 * arm + 1);
        // The bars overlap at the centre; the default odd-even rule would leave a hole there.
        glyph.setFillRule(Qt::WindingFill);
        break;
    case layout::Face::RoundMinus:
        glyph.addRect(x + mid - arm, y + mid - 1, 2 * arm + 1, 3);
        break;
    case layout::Face::RoundCross:
        // Two diagonals three pixels across, set pixel by pixel so they stay crisp.
        for (int i = -arm + 1; i <= arm - 1; ++i)
            for (int across = -1; across <= 1; ++across) {
                glyph.addRect(x + mid + i + across, y + mid + i, 1, 1);
                glyph.addRect(x + mid - i + across, y + mid + i, 1, 1);
            }
        // Near the centre both diagonals add the same pixels, which the odd-even rule would punch
        // out.
        glyph.setFillRule(Qt::WindingFill);
        break;
    case layout::Face::ArrowLeft:
    case layout::Face::ArrowRight: {
        const double half = d * 0.28;
        const double tip = d * 0.27;
        const double base = d * 0.16;
        // Mirrors the triangle about the centre: -1 puts the tip on the left, 1 on the right.
        const double dir = face == layout::Face::ArrowLeft ? -1.0 : 1.0;
        glyph.moveTo(c.x() + dir * tip, c.y());
        glyph.lineTo(c.x() - dir * base, c.y() - half);
        glyph.lineTo(c.x() - dir * base, c.y() + half);
        glyph.closeSubpath();
        break;
    }
    default:
        break;
    }
    m_painter.setPen(Qt::NoPen);
    m_painter.setBrush(m_theme.buttonShadow);
    // The shadow goes first, so the glyph covers all of it but the lower edge. translated()
    // returns a copy and leaves `glyph` in place.
    m_painter.drawPath(glyph.translated(0, 1));
    m_painter.setBrush(m_theme.glyph);
    m_painter.drawPath(glyph);
    m_painter.restore();
}

void FacePainter::letteredButton(const QRect& r, const QString& letters)
{
    // Rim with its corner pixels half blended into the panel, a one-pixel bevel
    // inside it, and a face shading from light at the top to mid tone.
    const QColor corner = mix(m_theme.outline, m_theme.panel, 0.55);
    // The four sides stop one pixel short of the corners, which get the blended colour below.
    hLine(r.left() + 1, r.right() - 1, r.top(), m_theme.outline);
    hLine(r.left() + 1, r.right() - 1, r.bottom(), m_theme.outline);
    vLine(r.left(), r.top() + 1, r.bottom() - 1, m_theme.outline);
    vLine(r.right(), r.top() + 1, r.bottom() - 1, m_theme.outline);
    for (const QPoint& p : {r.topLeft(), r.topRight(), r.bottomLeft(), r.bottomRight()})
        m_painter.fillRect(QRect(p, QSize(1, 1)), corner);

    const QRect inner = r.adjusted(1, 1, -1, -1);
    QLinearGradient shade(inner.topLeft(), inner.bottomLeft());
    shade.setColorAt(0.0, mix(m_theme.button, m_theme.buttonLight, 0.3));
    shade.setColorAt(1.0, mix(m_theme.button, m_theme.buttonShadow, 0.35));
    m_painter.fillRect(inner, shade);
    // Must follow the gradient fill, which covers the same rectangle.
    bevel(inner, 0, m_theme.buttonLight, m_theme.buttonShadow);

    m_painter.save();
    m_painter.setFont(m_buttonFont);
    const QRect text = inner.adjusted(1, 1, -1, -1);
    m_painter.setPen(m_theme.glyphShadow);
    m_painter.drawText(text.translated(0, 1), Qt::AlignCenter, letters);
    m_painter.setPen(m_theme.glyph);
    m_painter.drawText(text, Qt::AlignCenter, letters);
    m_painter.restore();
}

} // namespace faces
