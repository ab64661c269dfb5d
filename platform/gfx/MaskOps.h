#pragma once
// Coverage masks (Format_Alpha8): the widening a round pen of the given radius gives a filled
// shape, as the largest coverage within the radius of each pixel. Much cheaper than stroking the
// outline of text and filling that; the caller leaves a margin of the radius around the shape.
#include <QImage>

QImage DilateAlpha8(const QImage& mask, double radius);

// Which coverage of a body and its border a draw takes: the border whole (body and border), the
// body, or the border's ring outside the body.
enum class TCoveragePart { Whole, Body, Ring };
// alpha[x] = part's coverage (times mask[x] / 255 with a mask) x opacity / 255, each truncated, for
// n pixels of the two masks.
void CoverageToAlpha(const std::uint8_t* body, const std::uint8_t* border, const std::uint8_t* mask, int n,
                     TCoveragePart part, int opacity, std::uint8_t* alpha);

// What a mixed pixel's fourth byte becomes.
enum class TMixAlpha { Clear, Fade };
// Mixes the colour into a row of n pixels (BGR or BGRX, by bytes per pixel) by each pixel's
// alpha (0..255): (old * (255 - a) + colour * a + 127) / 255. Clear sets the fourth byte to 0,
// Fade scales it by 255 - a. Pixels of alpha 0 are not touched.
void MixSolidRow(std::uint8_t* pixels, const std::uint8_t* alpha, int n, int bytes, int red, int green, int blue,
                 TMixAlpha fourth);
