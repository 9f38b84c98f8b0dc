/*
 * Turns a true-colour drawing into a palette image. toIndexed counts the opaque colours, puts the
 * reserved ones first in the table, and adds the rest as they are if there is room. Otherwise the
 * commonest colours stay exact and medianCut merges the remainder into averages. A second pass
 * over the pixels then maps each to its nearest table entry. Ties are settled by fixed orders
 * throughout, so the same drawing gives the same table.
 */
#include "tools/Quantizer.h"

#include <QHash>

#include <algorithm>
#include <array>
#include <map>
#include <vector>

namespace faces {

namespace {

// A colour covering at least this many pixels is a face, not an edge, and is
// kept exact when the drawing has too many colours.
constexpr qint64 kFacePixels = 24;

// One distinct colour and the number of pixels that have it.
struct Swatch {
    QRgb rgb;
    qint64 count;
};

int channel(QRgb rgb, int axis)
{
    switch (axis) {
    case 0: return qRed(rgb);
    case 1: return qGreen(rgb);
    default: return qBlue(rgb);
    }
}

// Squared distance weighted roughly by how strongly the eye tells each channel apart.
int distance(QRgb a, QRgb b)
{
    const int dr = qRed(a) - qRed(b);
    const int dg = qGreen(a) - qGreen(b);
    const int db = qBlue(a) - qBlue(b);
    // At most 9 * 255 * 255 = 585225, well within an int.
    return 3 * dr * dr + 4 * dg * dg + 2 * db * db;
}

struct Box {
    std::vector<Swatch> swatches;

    int longestAxis(int* range) const
    {
        int best = 0;
        *range = -1;
        for (int axis = 0; axis < 3; ++axis) {
            int lo = 255, hi = 0;
            for (const Swatch& s : swatches) {
                lo = std::min(lo, channel(s.rgb, axis));
                hi = std::max(hi, channel(s.rgb, axis));
            }
            // The strict comparison lets the earlier channel win a tie: red, then green, then
            // blue. Starting the range at -1 means red is accepted even when every swatch is the
            // same.
            if (hi - lo > *range) {
                *range = hi - lo;
                best = axis;
            }
        }
        return best;
    }

    QRgb mean() const
    {
        std::array<qint64, 3> sum{};
        qint64 total = 0;
        for (const Swatch& s : swatches) {
            for (int axis = 0; axis < 3; ++axis)
                sum[axis] += channel(s.rgb, axis) * s.count;
            total += s.count;
        }
        // Weighted by pixels and rounded to nearest: one pixel of 10 and three of 20 sum to 70,
        // and (70 + 2) / 4 = 18. The box must not be empty, or the total is 0.
        const auto avg = [&](int axis) { return static_cast<int>((sum[axis] + total / 2) / total); };
        return qRgb(avg(0), avg(1), avg(2));
    }
};

// Splits `swatches` into at most `n` boxes along their widest channel at the
// pixel-weighted median, and returns each box's mean colour.
QList<QRgb> medianCut(std::vector<Swatch> swatches, int n)
{
    std::vector<Box> boxes;
    boxes.push_back({std::move(swatches)});
    while (static_cast<int>(boxes.size()) < n) {
        int pick = -1, pickRange = 0;
        for (int i = 0; i < static_cast<int>(boxes.size()); ++i) {
            // A single colour cannot be split.
            if (boxes[i].swatches.size() < 2)
                continue;
            int range = 0;
            boxes[i].longestAxis(&range);
            if (range > pickRange) {
                pickRange = range;
                pick = i;
            }
        }
        // No box has any spread left, so further cuts would only repeat colours; the result is
        // then shorter than `n`.
        if (pick < 0)
            break;
        // This reference dies when push_back below reallocates, so the box is cut down to its
        // lower part before the upper one is added.
        Box& box = boxes[pick];
        int range = 0;
        const int axis = box.longestAxis(&range);
        std::sort(box.swatches.begin(), box.swatches.end(), [axis](const Swatch& a, const Swatch& b) {
            // Equal channel values fall back to the whole colour, which makes the order total;
            // std::sort alone promises nothing about the order of equals.
            return channel(a.rgb, axis) != channel(b.rgb, axis) ? channel(a.rgb, axis) < channel(b.rgb, axis)
                                                                : a.rgb < b.rgb;
        });
        qint64 total = 0;
        for (const Swatch& s : box.swatches)
            total += s.count;
        qint64 running = 0;
        std::size_t cut = 1;
        // The bounds keep at least one swatch on each side. Counts 5, 1, 1, 1 cut after the first,
        // as 5 * 2 >= 8; counts 1, 1, 1, 5 run to the limit and cut before the last.
        for (; cut < box.swatches.size() - 1; ++cut) {
            running += box.swatches[cut - 1].count;
            if (running * 2 >= total)
                break;
        }
        Box upper{std::vector<Swatch>(box.swatches.begin() + static_cast<std::ptrdiff_t>(cut), box.swatches.end())};
        box.swatches.resize(cut);
        boxes.push_back(std::move(upper));
    }
    QList<QRgb> colours;
    for (const Box& box : boxes)
        colours.append(box.mean());
    return colours;
}

} // namespace

QImage toIndexed(const QImage& drawing, int maxColours, const QList<QRgb>& reserved)
{
    // ARGB32 holds plain, unpremultiplied QRgb values, so scan lines can be read directly as
    // colours.
    const QImage argb = drawing.convertToFormat(QImage::Format_ARGB32);

    // An ordered map, so that ties and the table's order never depend on hashing.
    std::map<QRgb, qint64> histogram;
    for (int y = 0; y < argb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x)
            if (qAlpha(line[x]) >= 128)
                ++histogram[line[x] | 0xFF000000u];
    }

    QList<QRgb> table;
    // Reserved colours keep their given order from index 0. Transparent pixels are mapped to index
    // 0, so the first reserved colour is the one they hold. Erasing them from the histogram avoids
    // duplicate entries.
    for (QRgb rgb : reserved) {
        table.append(rgb | 0xFF000000u);
        histogram.erase(rgb | 0xFF000000u);
    }

    std::vector<Swatch> swatches;
    for (const auto& [rgb, count] : histogram)
        swatches.push_back({rgb, count});
    // Stable, so colours with equal counts stay in the map's ascending order.
    std::stable_sort(swatches.begin(), swatches.end(),
                     [](const Swatch& a, const Swatch& b) { return a.count > b.count; });

    const int room = maxColours - static_cast<int>(table.size());
    if (static_cast<int>(swatches.size()) <= room) {
        for (const Swatch& s : swatches)
            table.append(s.rgb);
    } else {
        // Keep the faces exact, but leave at least half the room to the edges.
        std::size_t faces = 0;
        // With 16 colours and 1 reserved, room is 15: up to 7 faces stay exact and at least 8
        // entries go to medianCut. The counts are in descending order, so the first one below
        // kFacePixels ends the search.
        while (faces < swatches.size() && static_cast<int>(faces) < room / 2 && swatches[faces].count >= kFacePixels)
            table.append(swatches[faces++].rgb);
        const std::vector<Swatch> edges(swatches.begin() + static_cast<std::ptrdiff_t>(faces), swatches.end());
        table.append(medianCut(edges, room - static_cast<int>(faces)));
    }

    // A drawing with no opaque pixel and no reserved colour still needs the
    // entry its pixels point at.
    if (table.isEmpty())
        table.append(qRgb(0, 0, 0));

    QImage indexed(argb.size(), QImage::Format_Indexed8);
    indexed.setColorTable(table);
    // A new image has a default resolution; bmpFile writes the image's resolution into its header,
    // so the drawing's own is copied.
    indexed.setDotsPerMeterX(argb.dotsPerMeterX());
    indexed.setDotsPerMeterY(argb.dotsPerMeterY());
    // Remembers the answer for each colour, so the table is searched once per distinct colour, not
    // per pixel. Indices are stored in a byte, which limits the table to 256 entries.
    QHash<QRgb, uchar> nearest;
    for (int y = 0; y < argb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        uchar* out = indexed.scanLine(y);
        for (int x = 0; x < argb.width(); ++x) {
            // The same threshold as in the histogram, so each colour looked up below was counted
            // there.
            if (qAlpha(line[x]) < 128) {
                out[x] = 0;
                continue;
            }
            const QRgb rgb = line[x] | 0xFF000000u;
            auto it = nearest.find(rgb);
            if (it == nearest.end()) {
                int best = 0;
                // A colour kept exactly is at distance 0 and finds itself; on a tie the lower
                // index wins.
                for (int i = 1; i < table.size(); ++i)
                    if (distance(table[i], rgb) < distance(table[best], rgb))
                        best = i;
                it = nearest.insert(rgb, static_cast<uchar>(best));
            }
            out[x] = *it;
        }
    }
    return indexed;
}

} // namespace faces
