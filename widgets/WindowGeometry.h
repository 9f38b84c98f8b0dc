#pragma once
// Placing windows on the screen.

#include <QPoint>
#include <QRect>
#include <QSize>

// The top-left corner that centres a window of `window` pixels on `area`, the
// screen's available area in the desktop's coordinates (a primary monitor right
// of or below another one does not start at 0, 0). A window larger than the
// area reaches past its edges, up and left as much as down and right.
inline QPoint centredTopLeft(QRect area, QSize window)
{
    // Exact halves, rounded once.
    return area.topLeft() + QPoint(qRound((area.width() - window.width()) / 2.0),
                                   qRound((area.height() - window.height()) / 2.0));
}
