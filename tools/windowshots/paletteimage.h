#pragma once

class QImage;

// The picture with a palette of at most 256 colours: the most frequent colours of the picture,
// every other colour drawn as the nearest of them. A form has few colours beyond the shades
// of its anti-aliased text, so it stays sharp, and as a PNG it takes a few tens of KB.
QImage toPaletteImage(const QImage &picture);
