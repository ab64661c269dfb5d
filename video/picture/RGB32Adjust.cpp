#include "video/picture/RGB32Adjust.h"
#include <algorithm>
#include <array>
#include <cmath>
#include "video/picture/PictureOps.h"

// The clones' resolver runs before the thread sanitizer's runtime is up: that build has one.
#if defined(__SANITIZE_THREAD__)
#define ZUV_AVX2_CLONES
#else
#define ZUV_AVX2_CLONES __attribute__((target_clones("avx2", "default")))
#endif

namespace {

struct TDegreeTables {
  std::array<int, 361> Sin{}, Cos{};
  TDegreeTables() {
    for (int d = -180; d <= 180; ++d) {
      const double r = d * M_PI / 180.0;
      Sin[std::size_t(d + 180)] = int(std::trunc(std::sin(r) * 128));
      Cos[std::size_t(d + 180)] = int(std::trunc(std::cos(r) * 128));
    }
  }
};
const TDegreeTables& tables() {
  static const TDegreeTables t;
  return t;
}

}  // namespace

int HueSin128(int degrees) { return tables().Sin[std::size_t(std::clamp(degrees, -180, 180) + 180)]; }
int HueCos128(int degrees) { return tables().Cos[std::size_t(std::clamp(degrees, -180, 180) + 180)]; }

void AdjustRGB32Balance(std::uint8_t* bits, int byteCount, int red, int green, int blue) {
  if (!bits || byteCount <= 0 || (red == 0 && green == 0 && blue == 0)) return;
  // One lookup per channel keeps the loop free of branches.
  std::array<std::uint8_t, 256> r{}, g{}, b{};
  for (int v = 0; v < 256; ++v) {
    r[std::size_t(v)] = ClampByte(v + red);
    g[std::size_t(v)] = ClampByte(v + green);
    b[std::size_t(v)] = ClampByte(v + blue);
  }
  const int pixels = byteCount / 4;
  for (int i = 0; i < pixels; ++i) {
    std::uint8_t* p = bits + std::size_t(i) * 4;
    p[0] = b[p[0]];
    p[1] = g[p[1]];
    p[2] = r[p[2]];
  }
}

namespace {

// Branch-free over whole pixels, so that the compiler can widen it; the AVX2 copy is chosen at
// run time where the processor has it.
ZUV_AVX2_CLONES void hueSaturationRun(std::uint32_t* px, std::size_t n, int sat,
                                                                         int sn, int cs) {
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint32_t p = px[i];
    const int B = int(p & 0xFF), G = int((p >> 8) & 0xFF), R = int((p >> 16) & 0xFF);
    const int y = (299 * R + 587 * G + 114 * B) / 1000;
    const int u = (B - y) * 565 / 1000;
    const int v = (R - y) * 713 / 1000;
    const int ur = (cs * u) / 128 + (sn * v) / 128;
    const int vr = (cs * v) / 128 - (sn * u) / 128;
    const int us = std::min(std::max((sat * ur) / 64, -128), 127);
    const int vs = std::min(std::max((sat * vr) / 64, -128), 127);
    const int l = 1164 * y - 18624;
    const int b = std::min(std::max((l + 2018 * us) / 1000, 0), 255);
    const int g = std::min(std::max((l - 813 * vs - 391 * us) / 1000, 0), 255);
    const int r = std::min(std::max((l + 1596 * vs) / 1000, 0), 255);
    px[i] = (p & 0xFF000000u) | std::uint32_t(r) << 16 | std::uint32_t(g) << 8 | std::uint32_t(b);
  }
}

}  // namespace

void AdjustHueSaturationRGB32(std::uint8_t* bits, int width, int height, int sat, int hue) {
  if (!bits || width <= 0 || height <= 0 || (hue == 0 && sat == 64) || hue > 180) return;
  const std::size_t pixels = std::size_t(width) * std::size_t(height);
  // Pixel memory is 4-byte aligned: bitmaps and single pixels alike.
  hueSaturationRun(reinterpret_cast<std::uint32_t*>(bits), pixels, sat, HueSin128(hue), HueCos128(hue));
}
