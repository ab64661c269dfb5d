#pragma once
// Coverage masks (Format_Alpha8): the widening a round pen of the given radius gives a filled
// shape, as the largest coverage within the radius of each pixel. Much cheaper than stroking the
// outline of text and filling that; the caller leaves a margin of the radius around the shape.
#include <QImage>

QImage DilateAlpha8(const QImage& mask, double radius);
