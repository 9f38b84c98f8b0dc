#pragma once
// An icon image as XPM text that is also a C++ declaration: the program
// compiles it in and decodes it with Qt's built-in XPM reader, which needs no
// image-format plug-in and no image reader (the .ico it copies needs both).
//
//   /* XPM */
//   static const char* const NAME[] = {
//   "WIDTH HEIGHT COLOURS 2",        2 characters a pixel
//   "KK c #rrggbb",                  one line a colour; "None" for transparent
//   "KKKK...",                       one line a row of pixels, top first
//   };
//
// The colours are those of the opaque pixels, in colour-table order; the
// transparent pixels (index 1 in the mask) take "None" whatever their colour.

#include "tools/DibFile.h"

#include <QByteArray>

namespace faces {

QByteArray xpmSource(const IconImage& image, const char* arrayName);

} // namespace faces
