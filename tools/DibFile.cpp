/*
 * Serialises palette images into complete BMP and ICO files held in memory. The put helpers only
 * append to the caller's array, so the order of the calls is the layout of the file. Sizes and
 * offsets come before the data they describe: bmpFile works them out by arithmetic, while icoFile
 * builds each image's body first and measures it. The size helpers and the writers must therefore
 * agree byte for byte.
 */
#include "tools/DibFile.h"

namespace faces {

namespace {

constexpr int kFileHeaderBytes = 14;
constexpr int kInfoHeaderBytes = 40;
constexpr int kIconDirBytes = 6;
constexpr int kIconDirEntryBytes = 16;

void putU8(QByteArray& out, int v)
{
    out.append(static_cast<char>(v & 0xFF));
}

void putU16(QByteArray& out, quint32 v)
{
    // putU8 masks to 8 bits, so the higher bits need no clearing here. Low byte first: 0x1234 goes
    // out as 34 12.
    putU8(out, static_cast<int>(v));
    putU8(out, static_cast<int>(v >> 8));
}

void putU32(QByteArray& out, quint32 v)
{
    putU16(out, v & 0xFFFF);
    putU16(out, v >> 16);
}

int rowBytes(int width, int bitsPerPixel)
{
    // Rounds the row's bits up to whole 32-bit words: 18 pixels at 4 bits are 72 bits, so 3 words
    // or 12 bytes.
    return (width * bitsPerPixel + 31) / 32 * 4;
}

int tableBytes(int bitsPerPixel)
{
    return 4 * (1 << bitsPerPixel);
}

// An icon's header leaves the resolution 0, as icon files have it.
void putInfoHeader(QByteArray& out, const QImage& image, int height, int bitsPerPixel, quint32 pixelBytes,
                   bool withResolution)
{
    putU32(out, kInfoHeaderBytes);
    putU32(out, static_cast<quint32>(image.width()));
    // The height is a parameter because an icon states twice its image's height.
    putU32(out, static_cast<quint32>(height));
    putU16(out, 1);
    putU16(out, static_cast<quint32>(bitsPerPixel));
    putU32(out, 0);
    putU32(out, pixelBytes);
    putU32(out, withResolution ? static_cast<quint32>(image.dotsPerMeterX()) : 0);
    putU32(out, withResolution ? static_cast<quint32>(image.dotsPerMeterY()) : 0);
    // Must match the number of entries putColourTable writes, since readers find the pixels after
    // them.
    putU32(out, static_cast<quint32>(1 << bitsPerPixel));
    putU32(out, 0);
}

void putColourTable(QByteArray& out, const QImage& indexed, int bitsPerPixel)
{
    const QList<QRgb> table = indexed.colorTable();
    // Runs to the full 2^bitsPerPixel entries even for a shorter table; tableBytes and the pixel
    // offset count on that length.
    for (int i = 0; i < (1 << bitsPerPixel); ++i) {
        const QRgb rgb = i < table.size() ? table[i] : qRgb(0, 0, 0);
        putU8(out, qBlue(rgb));
        putU8(out, qGreen(rgb));
        putU8(out, qRed(rgb));
        putU8(out, 0);
    }
}

// Packs the pixel indices of one row, most significant bits first, and pads
// the row to a multiple of 4 bytes.
void putRow(QByteArray& out, const QImage& image, int y, int bitsPerPixel)
{
    // The zero fill supplies the padding and lets the loop OR each index into place.
    QByteArray row(rowBytes(image.width(), bitsPerPixel), '\0');
    const int perByte = 8 / bitsPerPixel;
    for (int x = 0; x < image.width(); ++x) {
        // At 4 bits, x = 0 shifts by 4 and x = 1 by 0; at 1 bit, x = 0 shifts by 7. An index of
        // 2^bitsPerPixel or more would spill into its neighbour.
        const int shift = 8 - bitsPerPixel * (x % perByte + 1);
        row[x / perByte] = static_cast<char>(row[x / perByte] | (image.pixelIndex(x, y) << shift));
    }
    out.append(row);
}

// Also writes an icon's mask, as pixelIndex reads Format_Mono as well as Format_Indexed8.
void putBitmap(QByteArray& out, const QImage& image, int bitsPerPixel)
{
    for (int y = image.height() - 1; y >= 0; --y)
        putRow(out, image, y, bitsPerPixel);
}

bool fits(const QImage& indexed, int bitsPerPixel)
{
    return indexed.format() == QImage::Format_Indexed8 && indexed.colorCount() <= (1 << bitsPerPixel)
        && (bitsPerPixel == 1 || bitsPerPixel == 4 || bitsPerPixel == 8);
}

} // namespace

QByteArray bmpFile(const QImage& indexed, int bitsPerPixel)
{
    Q_ASSERT(fits(indexed, bitsPerPixel));
    const auto pixelBytes = static_cast<quint32>(rowBytes(indexed.width(), bitsPerPixel) * indexed.height());
    // At 4 bits this is 14 + 40 + 64 = 118.
    const auto pixelOffset = static_cast<quint32>(kFileHeaderBytes + kInfoHeaderBytes + tableBytes(bitsPerPixel));

    QByteArray out;
    out.append("BM");
    putU32(out, pixelOffset + pixelBytes);
    putU16(out, 0);
    putU16(out, 0);
    putU32(out, pixelOffset);
    putInfoHeader(out, indexed, indexed.height(), bitsPerPixel, pixelBytes, true);
    putColourTable(out, indexed, bitsPerPixel);
    putBitmap(out, indexed, bitsPerPixel);
    return out;
}

QByteArray icoFile(const QList<IconImage>& images)
{
    QList<QByteArray> bodies;
    for (const IconImage& icon : images) {
        Q_ASSERT(fits(icon.indexed, icon.bitsPerPixel));
        Q_ASSERT(icon.transparent.format() == QImage::Format_Mono && icon.transparent.size() == icon.indexed.size());
        const int h = icon.indexed.height();
        // Colours and mask are padded separately: 32 × 32 at 4 bits takes (16 + 4) * 32 = 640
        // bytes.
        const auto pixelBytes = static_cast<quint32>(
            (rowBytes(icon.indexed.width(), icon.bitsPerPixel) + rowBytes(icon.indexed.width(), 1)) * h);
        QByteArray body;
        putInfoHeader(body, icon.indexed, 2 * h, icon.bitsPerPixel, pixelBytes, false);
        putColourTable(body, icon.indexed, icon.bitsPerPixel);
        putBitmap(body, icon.indexed, icon.bitsPerPixel);
        putBitmap(body, icon.transparent, 1);
        bodies.append(body);
    }

    QByteArray out;
    putU16(out, 0);
    putU16(out, 1);
    putU16(out, static_cast<quint32>(images.size()));
    // The first body follows the whole directory: with two images, at 6 + 2 * 16 = 38. Bodies are
    // appended below in the same order as these entries, which keeps the running offset true.
    auto offset = static_cast<quint32>(kIconDirBytes + kIconDirEntryBytes * images.size());
    for (int i = 0; i < images.size(); ++i) {
        const IconImage& icon = images[i];
        putU8(out, icon.indexed.width());
        putU8(out, icon.indexed.height());
        putU8(out, icon.bitsPerPixel >= 8 ? 0 : 1 << icon.bitsPerPixel);
        putU8(out, 0);
        putU16(out, 1);
        putU16(out, static_cast<quint32>(icon.bitsPerPixel));
        putU32(out, static_cast<quint32>(bodies[i].size()));
        putU32(out, offset);
        offset += static_cast<quint32>(bodies[i].size());
    }
    for (const QByteArray& body : bodies)
        out.append(body);
    return out;
}

} // namespace faces
