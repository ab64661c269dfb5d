#pragma once
// A sub or message picture of one premultiplied 32-bit value (the alpha byte holds transparency).
#include <cstdint>
#include <memory>
#include "foundation/graphics/FastDIB.h"

inline std::unique_ptr<TFastDIB> picture(int w, int h, std::uint32_t value) {
  auto dib = std::make_unique<TFastDIB>();
  dib->SetSize(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) dib->SetPixel(x, y, value);
  return dib;
}
