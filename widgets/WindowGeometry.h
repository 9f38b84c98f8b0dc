#pragma once
// Placing windows on the screen.

#include <QPoint>
#include <QSize>

// The top-left corner that centres a window of `window` pixels on a screen of
// `screen` pixels. A window larger than the screen gets negative coordinates,
// which are applied as they are.
inline QPoint centredTopLeft(QSize screen, QSize window)
{
    // Exact halves, rounded once.
    return {qRound((screen.width() - window.width()) / 2.0), qRound((screen.height() - window.height()) / 2.0)};
}
