#pragma once
// Reduction of a true-colour drawing to an indexed image, for the 2-, 16- and
// 256-colour files the program ships.

#include <QImage>
#include <QList>

namespace faces {

// Returns `drawing` as a Format_Indexed8 image of at most `maxColours` colours.
//
// The colour table starts with `reserved`, in that order, whether the drawing
// uses those colours or not. A drawing that needs no more than the remaining
// entries keeps every colour exactly. Otherwise the colours that cover many
// pixels (the flat faces) stay exact, the rest (anti-aliased edges) are shared
// out by median cut, and every pixel takes its nearest table colour.
//
// Pixels with alpha below 128 are left out of the count and take index 0;
// their alpha is the caller's business (an icon turns it into its mask).
// The result depends only on the pixels, so a redraw gives identical files.
QImage toIndexed(const QImage& drawing, int maxColours, const QList<QRgb>& reserved = {});

} // namespace faces
