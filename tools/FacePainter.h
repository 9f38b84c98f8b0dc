#pragma once
// The drawing vocabulary of the built-in window faces: a raised frame, sunken
// areas, round and lettered buttons. Every face of one window is drawn in one
// Theme, so that a skin is the same drawing in other colours.

#include "widgets/Layout.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QString>

namespace faces {

struct Theme {
    QColor outline;     // the outermost line and every button's rim
    QColor frame;       // the raised band round the window
    QColor frameLight;  // its lit edges (top and left outside, bottom and right inside)
    QColor frameShadow; // its shaded edges
    QColor panel;       // the window's face
    QColor panelLight;  // lit edges cut into the face
    QColor panelShadow; // shaded edges cut into the face
    QColor well;        // the floor of a sunken area
    QColor wellShadow;  // the deep inner edge of a sunken area
    QColor wellBand;    // the strip under the weekday headings
    QColor button;      // buttons, mid tone
    QColor buttonLight;
    QColor buttonShadow;
    QColor glyph;       // symbols and letters on buttons
    QColor glyphShadow; // the one-pixel drop under them
};

// A theme of one hue (0 to 359). `saturation` scales every role's saturation:
// 1 for the coloured faces, less for a greyer palette.
Theme themeOfHue(int hue, double saturation = 1.0);

class FacePainter {
public:
    // Draws on `image`, a true-colour image. `buttonFont` letters the buttons.
    FacePainter(QImage& image, const Theme& theme, const QFont& buttonFont);

    // Fills `outer` with the panel and rings it with the raised frame.
    void framedPanel(const QRect& outer);

    // Fills `r` with the outline colour (a margin beyond the frame).
    void outline(const QRect& r);

    // A sunken area whose outer edge is `outer`: a shaded and a deep pixel top
    // and left, a lit and a panel-coloured one bottom and right, the floor in
    // the well colour.
    void well(const QRect& outer);

    // The same, one pixel deep, as a plate behind a label.
    void plate(const QRect& outer);

    // A one-pixel sunken edge just outside `inner`, where a widget with its own
    // border sits, so that the two read as one inset box.
    void sunkenEdge(const QRect& inner);

    // A horizontal etched line (shade above light) across `left`..`right` at `y`, `y` + 1.
    void etchedLine(int left, int right, int y);

    // A horizontal band in the well-band colour, with a lit line under it.
    void band(const QRect& r);

    // The face of one hot area, on its pixel rectangle. Face::None draws nothing.
    void face(const layout::HotArea& area);

private:
    void hLine(int left, int right, int y, const QColor& c);
    void vLine(int x, int top, int bottom, const QColor& c);
    // Top and left edges in `lit`, then bottom and right in `shaded`, of the
    // rectangle `r` shrunk by `inset`.
    void bevel(const QRect& r, int inset, const QColor& lit, const QColor& shaded);
    void roundButton(const QRect& r, layout::Face face);
    void letteredButton(const QRect& r, const QString& letters);

    Theme m_theme;
    QFont m_buttonFont;
    QPainter m_painter;
};

// A hot area's rectangle in pixels.
QRect pixelRect(const layout::Twips& t);

} // namespace faces
