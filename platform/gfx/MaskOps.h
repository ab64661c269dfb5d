#pragma once
// Coverage masks (Format_Alpha8): the widening a round pen of the given radius gives a filled
// shape, as the largest coverage within the radius of each pixel. Much cheaper than stroking the
// outline of text and filling that; the caller leaves a margin of the radius around the shape.
#include <QImage>

QImage DilateAlpha8(const QImage& mask, double radius);

// What a mixed pixel's fourth byte becomes.
enum class TMixAlpha { Clear, Fade };
// Mixes the colour into a row of n pixels (BGR or BGRX, by bytes per pixel) by each pixel's
// alpha (0..255): (old * (255 - a) + colour * a + 127) / 255. Clear sets the fourth byte to 0,
// Fade scales it by 255 - a. Pixels of alpha 0 are not touched.
void MixSolidRow(std::uint8_t* pixels, const std::uint8_t* alpha, int n, int bytes, int red, int green, int blue,
                 TMixAlpha fourth);
