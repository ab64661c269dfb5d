/*
 * Smooths each sample in three table-driven steps: towards its left neighbour, towards the row
 * above, and towards the previous output of the same plane. The front end rebuilds the tables of
 * both engines when a setting changes, then runs one engine over the luma and the two chroma
 * planes. Each plane of each engine keeps its own history between calls, so pictures have to
 * arrive in display sequence for the temporal step to mean anything.
 */
#include "video/picture/Denoise3D.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Rounds to the nearest integer, halves to the even neighbour.
std::int32_t nearest(double v) { return std::int32_t(std::nearbyint(v)); }

// Returns true only when the history was started anew, which lets the caller seed it. The running
// line is not cleared between pictures, because row 0 overwrites it.
template <class S, class R>
bool prepare(TDenoisePlaneState<S, R>& s, int w, int h, int stride) {
  if (s.width == w && s.height == h && s.stride == stride && !s.prev.empty()) return false;
  // A new size starts the history anew.
  s.width = w, s.height = h, s.stride = stride;
  s.prev.assign(std::size_t(stride) * std::size_t(h), 0);
  s.line.assign(std::size_t(w), 0);
  return true;
}

}  // namespace

// Gamma is solved so that a difference equal to strength keeps a quarter of itself: (1 -
// strength/255)^gamma is 0.25. Smaller differences keep more than that share and larger ones less,
// so noise is averaged while edges stay.
void TDenoise3DNormal::BuildTable(int table, double strength) {
  const double gamma = std::log(0.25) / std::log(1.0 - strength / 255.0);
  auto& t = Coefs[std::size_t(table)];
  for (int i = -256; i <= 255; ++i) {
    const double s = 1.0 - std::abs(i) / 255.0;
    // Only i = -256 makes s negative; its sign is turned before the power, which would otherwise
    // be undefined for a fractional gamma.
    t[std::size_t(256 + i)] = s >= 0 ? nearest(i * std::pow(s, gamma) + 0.5) : nearest(-std::pow(-s, gamma) * i - 0.5);
  }
}

void TDenoise3DNormal::plane(TDenoisePlaneState<std::uint8_t, std::uint8_t>& s, const std::uint8_t* src,
                             std::uint8_t* dst, int w, int h, int stride, const std::int32_t* S, const std::int32_t* T) {
  if (w <= 0 || h <= 0) return;
  // The history has a stride of its own, always wider than w: 720 gives 752, 719 gives 736.
  prepare(s, w, h, (w & ~15) + 32);
  const std::int32_t* sp = S + 256;
  const std::int32_t* tp = T + 256;
  auto lp = [](int a, int b, const std::int32_t* t) { return std::uint8_t(b + t[a - b]); };
  std::uint8_t* line = s.line.data();
  for (int y = 0; y < h; ++y) {
    const std::uint8_t* in = src + std::ptrdiff_t(y) * stride;
    std::uint8_t* out = dst + std::ptrdiff_t(y) * stride;
    std::uint8_t* prev = s.prev.data() + std::ptrdiff_t(y) * s.stride;
    int a = in[0];
    // Until this assignment line[x] still holds the smoothed value of the row above, so it has to
    // be read and replaced in one step.
    line[0] = y == 0 ? std::uint8_t(a) : lp(line[0], a, sp);
    out[0] = lp(prev[0], line[0], tp);
    for (int x = 1; x < w; ++x) {
      a = lp(a, in[x], sp);
      line[x] = y == 0 ? std::uint8_t(a) : lp(line[x], a, sp);
      out[x] = lp(prev[x], line[x], tp);
    }
    // The finished output, not the input, becomes the history, which makes the temporal smoothing
    // recursive.
    std::memcpy(prev, out, std::size_t(w));
  }
}

void TDenoise3DNormal::process(int ddx, int ddy, const std::uint8_t* sy, const std::uint8_t* su, const std::uint8_t* sv,
                               std::uint8_t* dy, std::uint8_t* du, std::uint8_t* dv, int stride) {
  plane(FPlanes[0], sy, dy, ddx, ddy, stride, Coefs[0].data(), Coefs[1].data());
  plane(FPlanes[1], su, du, ddx / 2, ddy / 2, stride / 2, Coefs[2].data(), Coefs[3].data());
  plane(FPlanes[2], sv, dv, ddx / 2, ddy / 2, stride / 2, Coefs[2].data(), Coefs[3].data());
}

void TDenoise3DHighQuality::BuildTable(int table, double strength) {
  // The small extra term keeps the logarithm below zero at strength 0, so gamma stays finite.
  const double gamma = std::log(0.25) / std::log(1.0 - strength / 255.0 - 0.00001);
  auto& t = Coefs[std::size_t(table)];
  for (int i = -4096; i <= 4095; ++i) {
    // Beyond 4080 the similarity turns negative and its power undefined: those differences
    // (never met by 8-bit samples) take 0.
    if (std::abs(i) > 4080) {
      t[std::size_t(4096 + i)] = 0;
      continue;
    }
    const double s = 1.0 - std::abs(i) / 4080.0;
    // An entry is a correction with 16 fraction bits for a difference of i sixteenths: at strength
    // 1, i = 16 is one level and gives about 16384, a quarter of 65536.
    const double c = std::pow(s, gamma) * 65536.0 * i / 16.0;
    t[std::size_t(4096 + i)] = c < 0 ? nearest(c - 0.5) : nearest(c + 0.5);
  }
}

void TDenoise3DHighQuality::plane(TDenoisePlaneState<std::uint16_t, std::uint32_t>& s, const std::uint8_t* src,
                                  std::uint8_t* dst, int w, int h, int stride, const std::int32_t* S,
                                  const std::int32_t* T) {
  if (w <= 0 || h <= 0) return;
  // A new history is seeded with this picture in 8.8 fixed point, so the first temporal
  // differences are not taken against black.
  if (prepare(s, w, h, (w & ~15) + 32))
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        s.prev[std::size_t(y) * std::size_t(s.stride) + std::size_t(x)] = std::uint16_t(src[std::ptrdiff_t(y) * stride + x] << 8);
  // Differences in 16ths of a level pick the table entry; every value carries 16 fraction bits.
  auto lpm = [](std::uint32_t a, std::uint32_t b, const std::int32_t* t) {
    // Adding 0x1000000 moves the difference to the table's centre and 0x7FF rounds it: one level,
    // 65536, becomes index 4096 + 16. Unsigned wrap-around carries the negative differences and
    // corrections.
    return b + std::uint32_t(t[((a - b + 0x10007FFu) >> 12) & 8191]);
  };
  std::uint32_t* line = s.line.data();
  for (int y = 0; y < h; ++y) {
    const std::uint8_t* in = src + std::ptrdiff_t(y) * stride;
    std::uint8_t* out = dst + std::ptrdiff_t(y) * stride;
    std::uint16_t* frame = s.prev.data() + std::ptrdiff_t(y) * s.stride;
    auto put = [&](int x) {
      const std::uint32_t d = lpm(std::uint32_t(frame[x]) << 8, line[x], T);
      // The 0x7F rounds away 8 of the 16 fraction bits; the high bit of the constant is lost in
      // the cast.
      frame[x] = std::uint16_t((d + 0x1000007Fu) >> 8);
      // Exact halves round down: 5.5 levels, 0x58000, gives 5.
      out[x] = std::uint8_t((d + 0x10007FFFu) >> 16);
    };
    std::uint32_t a = std::uint32_t(in[0]) << 16;
    line[0] = y == 0 ? a : lpm(line[0], a, S);
    put(0);
    for (int x = 1; x < w; ++x) {
      a = lpm(a, std::uint32_t(in[x]) << 16, S);
      line[x] = y == 0 ? a : lpm(line[x], a, S);
      put(x);
    }
  }
}

void TDenoise3DHighQuality::process(int ddx, int ddy, const std::uint8_t* sy, const std::uint8_t* su,
                                    const std::uint8_t* sv, std::uint8_t* dy, std::uint8_t* du, std::uint8_t* dv,
                                    int stride) {
  plane(FPlanes[0], sy, dy, ddx, ddy, stride, Coefs[0].data(), Coefs[1].data());
  plane(FPlanes[1], su, du, ddx / 2, ddy / 2, stride / 2, Coefs[2].data(), Coefs[3].data());
  plane(FPlanes[2], sv, dv, ddx / 2, ddy / 2, stride / 2, Coefs[2].data(), Coefs[3].data());
}

void TDenoise3D::peocess(int ddx, int ddy, const std::uint8_t* sy, const std::uint8_t* su, const std::uint8_t* sv,
                         std::uint8_t* dy, std::uint8_t* du, std::uint8_t* dv, int stride, int luma, int chroma,
                         int time, bool usehq) {
  if (luma <= 0) return;  // the chroma temporal strength divides by it
  if (luma != oldLuma || chroma != oldChroma || time != oldTime) {
    oldLuma = luma, oldChroma = chroma, oldTime = time;
    // Chroma's temporal strength keeps the luma ratio of time to space: luma 400, chroma 300 and
    // time 600 give 6 * 3 / 4 = 4.5.
    const double ls = luma / 100.0, lt = time / 100.0, cs = chroma / 100.0, ct = lt * cs / ls;
    const double strengths[4] = {ls, lt, cs, ct};
    for (int t = 0; t < 4; ++t) {
      LQ.BuildTable(t, strengths[t]);
      HQ.BuildTable(t, strengths[t]);
    }
    ++FTableBuilds;
  }
  // The engine not chosen keeps its old history, which it resumes from when usehq changes back at
  // the same size.
  if (usehq) HQ.process(ddx, ddy, sy, su, sv, dy, du, dv, stride);
  else LQ.process(ddx, ddy, sy, su, sv, dy, du, dv, stride);
}
