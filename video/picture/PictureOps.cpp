#include "video/picture/PictureOps.h"

#include <algorithm>
#include <cstring>

void GainBytes(std::uint8_t* buffer, std::size_t count, int factor) {
  if (factor == 64) return;
  for (std::size_t i = 0; i < count; ++i) {
    const int v = buffer[i] * factor;
    buffer[i] = v >= 16384 ? 255 : std::uint8_t(v >> 6);
  }
}

void FillPlaneRect(std::uint8_t* plane, int stride, int planeHeight, int left, int top, int width, int height,
                   std::uint8_t value) {
  const int x0 = std::max(0, left), x1 = std::min(stride, left + width);
  const int y0 = std::max(0, top), y1 = std::min(planeHeight, top + height);
  if (x1 <= x0) return;
  for (int y = y0; y < y1; ++y) std::memset(plane + std::ptrdiff_t(y) * stride + x0, value, std::size_t(x1 - x0));
}
