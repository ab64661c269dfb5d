/*
 * Applies brightness, contrast, hue and saturation to one raw video frame on the CPU. ApplyProcAmp
 * copies the frame to the output and changes the copy in place: YUV samples go straight through
 * TProcAmpMaths, while RGB pixels are turned into YUV and back around it. ProcAmpRange holds the
 * limits that ClampProcAmp enforces; ApplyProcAmp takes its values as they are.
 */
#include "platform/dshow/renderers/ProcAmp.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include "platform/dshow/MediaGuids.h"
#include "platform/dshow/ProcAmpInterfaces.h"

namespace {

std::uint8_t clip(long v) { return std::uint8_t(std::clamp(v, 0L, 255L)); }

// The luma table and the chroma turn, worked out once per frame.
struct TProcAmpMaths {
  // With contrast 1.5 and brightness 10, luma 100 becomes 84 x 1.5 + 26 = 152, while 235 comes to
  // 354.5 and is held at 255. The chroma factors are 16.16 fixed point, so that Chroma works in
  // integers.
  explicit TProcAmpMaths(const TProcAmpValues& v) {
    for (int y = 0; y < 256; ++y) luma[std::size_t(y)] = clip(std::lround((y - 16) * v.Contrast + v.Brightness + 16));
    const double turn = v.Hue * M_PI / 180, scale = double(v.Contrast) * v.Saturation * 65536;
    cosine = std::lround(std::cos(turn) * scale);
    sine = std::lround(std::sin(turn) * scale);
  }
  // Adding 32768 before the shift rounds to the nearest. Hue 90 with contrast and saturation 1
  // gives cosine 0 and sine 65536: u 148, v 118 (20 and -10 from the centre) become u 118, v 108.
  void Chroma(std::uint8_t& u, std::uint8_t& v) const {
    const long cb = long(u) - 128, cr = long(v) - 128;
    u = clip(((cb * cosine + cr * sine + 32768) >> 16) + 128);
    v = clip(((cr * cosine - cb * sine + 32768) >> 16) + 128);
  }
  std::array<std::uint8_t, 256> luma{};
  long cosine = 0, sine = 0;
};

void rgbPixel(const TProcAmpMaths& m, std::uint8_t* p) {
  // BT.601 studio range there and back.
  const double r = p[2], g = p[1], b = p[0];
  // The bytes lie B, G, R, and the fourth is left alone. White at contrast 0.5 has y 235, which
  // the table turns into 126; Y is then 1.164 x 110 = 128.04 and the chroma stays 128, so all
  // three bytes end at 128.
  const long y = std::lround(16 + (65.738 * r + 129.057 * g + 25.064 * b) / 256);
  std::uint8_t u = clip(std::lround(128 + (-37.945 * r - 74.494 * g + 112.439 * b) / 256));
  std::uint8_t v = clip(std::lround(128 + (112.439 * r - 94.154 * g - 18.285 * b) / 256));
  const double Y = 1.164 * (m.luma[std::size_t(std::clamp(y, 0L, 255L))] - 16);
  m.Chroma(u, v);
  p[2] = clip(std::lround(Y + 1.596 * (v - 128)));
  p[1] = clip(std::lround(Y - 0.813 * (v - 128) - 0.391 * (u - 128)));
  p[0] = clip(std::lround(Y + 2.018 * (u - 128)));
}

}  // namespace

// Each default sits where the player's colour record puts its neutral value (the middle of the
// range, and three tenths of it for saturation), so that its steps move the picture smoothly.
bool ProcAmpRange(unsigned property, float& min, float& max, float& def, float& step) {
  switch (property) {
    case ProcAmpControl9_Brightness: min = -100, max = 100, def = 0, step = 1; return true;
    case ProcAmpControl9_Contrast: min = 0, max = 2, def = 1, step = 0.01f; return true;
    case ProcAmpControl9_Hue: min = -180, max = 180, def = 0, step = 1; return true;
    case ProcAmpControl9_Saturation: min = 0, max = 10.f / 3, def = 1, step = 0.01f; return true;
    default: return false;
  }
}

float ClampProcAmp(unsigned property, float value) {
  float min = 0, max = 0, def = 0, step = 0;
  // An unknown property gives 0, as ProcAmpRange leaves `def` alone then; NaN or infinity gives
  // the property's default.
  if (!ProcAmpRange(property, min, max, def, step) || !std::isfinite(value)) return def;
  return std::clamp(value, min, max);
}

bool ApplyProcAmp(const TProcAmpValues& values, const TVideoFrameFormat& fmt, const std::uint8_t* data,
                  std::size_t length, std::vector<std::uint8_t>& out) {
  if (values.Neutral() || !data || length < fmt.FrameBytes() || fmt.FrameBytes() == 0) return false;
  const bool yv12 = fmt.subtype == MEDIASUBTYPE_YV12, nv12 = fmt.subtype == MEDIASUBTYPE_NV12,
             yuy2 = fmt.subtype == MEDIASUBTYPE_YUY2,
             rgb = fmt.subtype == MEDIASUBTYPE_RGB32 || fmt.subtype == MEDIASUBTYPE_ARGB32;
  if (!yv12 && !nv12 && !yuy2 && !rgb) return false;
  const TProcAmpMaths m(values);
  // `data` must not point into `out`, which is overwritten here.
  out.assign(data, data + length);
  const std::size_t s = std::size_t(fmt.stride), h = std::size_t(fmt.height), w = std::size_t(fmt.width);
  std::uint8_t* p = out.data();
  if (yuy2) {
    // Each step takes two pixels, stored Y, U, Y, V; the width is rounded down to whole pairs.
    for (std::size_t y = 0; y < h; ++y)
      for (std::uint8_t *q = p + y * s, *end = q + (w & ~std::size_t(1)) * 2; q < end; q += 4) {
        q[0] = m.luma[q[0]];
        q[2] = m.luma[q[2]];
        m.Chroma(q[1], q[3]);
      }
    return true;
  }
  if (rgb) {
    for (std::size_t y = 0; y < h; ++y)
      for (std::size_t x = 0; x < w; ++x) rgbPixel(m, p + y * s + x * 4);
    return true;
  }
  for (std::size_t y = 0; y < h; ++y)
    for (std::uint8_t *q = p + y * s, *end = q + w; q < end; ++q) *q = m.luma[*q];
  // Chroma rounds up: 5 rows of luma have 3 of chroma.
  const std::size_t ch = (h + 1) / 2, cw = (w + 1) / 2;
  std::uint8_t* chroma = p + s * h;
  if (nv12) {
    for (std::size_t y = 0; y < ch; ++y)
      for (std::size_t x = 0; x < cw; ++x) m.Chroma(chroma[y * s + 2 * x], chroma[y * s + 2 * x + 1]);
  } else {
    const std::size_t cs = s / 2;
    // YV12 stores V before U, each at half the stride. The min below keeps to the row: width and
    // stride 5 give cw 3 but cs 2.
    std::uint8_t *v = chroma, *u = chroma + cs * ch;
    for (std::size_t y = 0; y < ch; ++y)
      for (std::size_t x = 0; x < std::min(cw, cs); ++x) m.Chroma(u[y * cs + x], v[y * cs + x]);
  }
  return true;
}
