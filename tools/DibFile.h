#pragma once
// Windows bitmap (.bmp) and icon (.ico) files, written byte by byte so that the
// depth on disk is exactly the one asked for (Qt's writers choose their own:
// its BMP writer drops to 4 bits for a small table, its ICO writer stores
// every image as 32-bit colour).
//
// Every number is little-endian.
//
//   .bmp  BITMAPFILEHEADER  14 bytes   "BM", u32 file size, u16 0, u16 0,
//                                      u32 offset of the pixels from the file's start
//         BITMAPINFOHEADER  40 bytes   see below
//         colour table      4 bytes a colour: blue, green, red, 0
//         pixels            rows bottom-up, each padded to a multiple of 4 bytes
//
//   .ico  ICONDIR           6 bytes    u16 0, u16 1 (icon), u16 image count
//         ICONDIRENTRY      16 bytes an image: u8 width, u8 height,
//                                      u8 colour count (0 for 256), u8 0, u16 planes 1,
//                                      u16 bits per pixel, u32 image bytes,
//                                      u32 offset of the image from the file's start
//         images            BITMAPINFOHEADER (its height counts both bitmaps:
//                           twice the icon's), colour table, XOR bitmap (the
//                           colours), AND bitmap (1 bit a pixel, 1 = the screen
//                           shows through); rows bottom-up, padded to 4 bytes
//
//   BITMAPINFOHEADER  u32 40, i32 width, i32 height, u16 planes 1,
//                     u16 bits per pixel, u32 compression 0 (none), u32 pixel bytes,
//                     i32 and i32 pixels per metre, u32 colours in the table,
//                     u32 important colours (0: all)

#include <QByteArray>
#include <QImage>
#include <QList>

namespace faces {

// `indexed` is Format_Indexed8 with at most 2^bitsPerPixel colours;
// bitsPerPixel is 1, 4 or 8. The colour table is written full length, the
// unused entries black.
QByteArray bmpFile(const QImage& indexed, int bitsPerPixel);

struct IconImage {
    QImage indexed;     // Format_Indexed8, at most 2^bitsPerPixel colours, 32 × 32 or smaller
    QImage transparent; // Format_Mono, same size: pixel index 1 where the screen shows through
    int bitsPerPixel;   // 1, 4 or 8
};

// Transparent pixels should hold a black table entry: Windows draws an icon by
// AND-ing the mask into the screen and XOR-ing the colours over it.
QByteArray icoFile(const QList<IconImage>& images);

} // namespace faces
