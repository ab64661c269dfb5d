#pragma once
// Planar pictures copied plane by plane between strides (one plane for grey, three for 4:2:0).
#include <cstddef>
#include <cstdint>
#include <cstring>

inline void CopyPlanes420(const std::uint8_t* const src[], const std::int32_t srcStride[], std::uint8_t* const dst[],
                          const std::int32_t dstStride[], int width, int height, int planes = 3) {
  for (int p = 0; p < planes; ++p) {
    const int w = p ? width / 2 : width, h = p ? height / 2 : height;
    // memmove: a failing filter hands the picture back to the same planes.
    for (int y = 0; y < h; ++y)
      std::memmove(dst[p] + std::ptrdiff_t(y) * dstStride[p], src[p] + std::ptrdiff_t(y) * srcStride[p], std::size_t(w));
  }
}
