#include "tools/XpmFile.h"

#include <QList>
#include <QMap>

namespace faces {

namespace {

constexpr int kCharactersPerPixel = 2;
// Printable characters that need no escape inside a C string.
constexpr char kSymbols[] = " .+@#$%&*=-;>,')!~{]^/(_:<[}|1234567890abcdefghijklmnopqrstuvwxyz"
                            "ABCDEFGHIJKLMNOPQRSTUVWXYZ`";
constexpr int kSymbolCount = sizeof(kSymbols) - 1;

QByteArray symbol(int n)
{
    return QByteArray(1, kSymbols[n / kSymbolCount]) + kSymbols[n % kSymbolCount];
}

bool isTransparent(const IconImage& image, int x, int y)
{
    return image.transparent.pixelIndex(x, y) == 1;
}

QByteArray quoted(const QByteArray& text)
{
    return '"' + text + '"';
}

} // namespace

QByteArray xpmSource(const IconImage& image, const char* arrayName)
{
    const QImage& pixels = image.indexed;
    // Symbol 0 is "None"; the colours in use follow in table order.
    QMap<int, int> symbolOfIndex;
    for (int y = 0; y < pixels.height(); ++y)
        for (int x = 0; x < pixels.width(); ++x)
            if (!isTransparent(image, x, y))
                symbolOfIndex.insert(pixels.pixelIndex(x, y), 0);
    int next = 1;
    for (auto it = symbolOfIndex.begin(); it != symbolOfIndex.end(); ++it)
        it.value() = next++;

    QList<QByteArray> lines;
    lines.append(QByteArray::number(pixels.width()) + ' ' + QByteArray::number(pixels.height()) + ' ' +
                 QByteArray::number(next) + ' ' + QByteArray::number(kCharactersPerPixel));
    lines.append(symbol(0) + " c None");
    for (auto it = symbolOfIndex.cbegin(); it != symbolOfIndex.cend(); ++it) {
        const QRgb colour = pixels.color(it.key());
        lines.append(symbol(it.value()) + " c #" +
                     QByteArray::number(colour & 0xffffff, 16).rightJustified(6, '0'));
    }
    for (int y = 0; y < pixels.height(); ++y) {
        QByteArray row;
        for (int x = 0; x < pixels.width(); ++x)
            row += symbol(isTransparent(image, x, y) ? 0 : symbolOfIndex.value(pixels.pixelIndex(x, y)));
        lines.append(row);
    }

    QByteArray text = "/* XPM */\nstatic const char* const " + QByteArray(arrayName) + "[] = {\n";
    for (const QByteArray& line : lines)
        text += quoted(line) + ",\n";
    text += "};\n";
    return text;
}

} // namespace faces
