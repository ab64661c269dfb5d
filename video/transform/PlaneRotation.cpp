/*
 * Writes the cropped part of a turned plane by computing, for each output pixel, the source pixel
 * it comes from.
 */
#include "video/transform/PlaneRotation.h"

#include <cstddef>

void RotatePlane(const std::uint8_t* src, int srcStride, int srcW, int srcH, std::uint8_t* dst, int dstStride, int mode,
                 int cropX, int cropY, int outW, int outH) {
  for (int y = 0; y < outH; ++y) {
    std::uint8_t* d = dst + std::ptrdiff_t(y) * dstStride;
    const int oy = y + cropY;  // row of the turned picture
    for (int x = 0; x < outW; ++x) {
      const int ox = x + cropX;
      int sx, sy;
      switch (mode) {
        case 1: sx = oy, sy = ox; break;
        // Output row 0 reads the last source column, so the right edge becomes the top.
        case 2: sx = srcW - 1 - oy, sy = ox; break;
        case 3: sx = oy, sy = srcH - 1 - ox; break;
        default: sx = srcW - 1 - oy, sy = srcH - 1 - ox; break;
      }
      d[x] = src[std::ptrdiff_t(sy) * srcStride + sx];
    }
  }
}
