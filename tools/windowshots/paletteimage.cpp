/*
 * Reduces a picture to an indexed image by counting its colours, keeping the most frequent ones as
 * the palette and mapping each pixel to a palette index.
 */
#include "paletteimage.h"

#include <QHash>
#include <QImage>
#include <QList>

#include <algorithm>
#include <limits>

namespace {

constexpr int paletteSize = 256;

// Squared distance, enough for comparing; at most 3 * 255 * 255 = 195075, so it fits an int.
int distance(QRgb a, QRgb b)
{
    const int red = qRed(a) - qRed(b);
    const int green = qGreen(a) - qGreen(b);
    const int blue = qBlue(a) - qBlue(b);
    return red * red + green * green + blue * blue;
}

// On a tie the lower index wins, which is the more frequent colour. An empty palette gives 0.
int nearest(const QList<QRgb> &palette, QRgb colour)
{
    int best = 0;
    int bestDistance = std::numeric_limits<int>::max();
    for (int i = 0; i < palette.size(); ++i) {
        const int d = distance(palette.at(i), colour);
        if (d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

QList<QRgb> mostFrequentColours(const QImage &image)
{
    QHash<QRgb, qint64> counts;
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            ++counts[line[x]];
    }
    QList<QRgb> colours = counts.keys();
    // Equal counts are ordered by colour value, since the order of hash keys can differ between
    // runs and would change the palette.
    std::sort(colours.begin(), colours.end(), [&counts](QRgb a, QRgb b) {
        return counts.value(a) != counts.value(b) ? counts.value(a) > counts.value(b) : a < b;
    });
    colours.resize(qMin<qsizetype>(colours.size(), paletteSize));
    return colours;
}

} // namespace

QImage toPaletteImage(const QImage &picture)
{
    // The scan lines are read as QRgb, which needs 32 bits per pixel.
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    const QList<QRgb> palette = mostFrequentColours(image);
    QImage result(image.size(), QImage::Format_Indexed8);
    result.setColorTable(palette);
    QHash<QRgb, uchar> index;
    for (int i = 0; i < palette.size(); ++i)
        index.insert(palette.at(i), uchar(i));
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        uchar *out = result.scanLine(y);
        for (int x = 0; x < image.width(); ++x) {
            auto found = index.constFind(line[x]);
            // Stores the result, so the palette is searched once per rare colour, not once per
            // pixel.
            if (found == index.constEnd())
                found = index.insert(line[x], uchar(nearest(palette, line[x])));
            out[x] = *found;
        }
    }
    return result;
}
