#pragma once
// Windows bitmap files, read by Qt's built-in BMP reader alone.
//
// An image reader left to detect formats asks each installed image-format
// plug-in whether it reads the file, loading every one of them to ask, even
// when it has been told the format. The program's bitmaps are all BMP files,
// so only the built-in BMP reader is asked: no plug-in is loaded for them.

#include <QPixmap>
#include <QString>

// The bitmap at `path` (a file, or a ":/" resource), read as BMP whatever its
// name says; a null pixmap when it cannot be read as one. Read afresh at every
// call: nothing is kept between calls.
QPixmap readBitmap(const QString& path);

// True when `path` opens and begins with the headers of a BMP file, which says
// its size: the check that lets the pixels be decoded later, when they are
// needed. readBitmap() can still fail on such a file (one without pixels, say).
bool hasBitmapHeader(const QString& path);
