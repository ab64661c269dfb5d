/*
 * Changes planar pictures sample by sample, either from a source into a destination or in place.
 * The planes are walked as tightly packed rows, with the luma stride equal to Width and both
 * chroma planes half as wide and half as high. Kernels read neighbours and therefore need separate
 * pictures, while the medians work in place by writing only samples that no later step reads.
 * Automatic gain and the gamma tables carry state between calls, held by the caller in
 * TAutoLevelState and TGammaTables. CpuFeatureFlags decides how InvertPicture runs and whether
 * LumaGainOffset does anything.
 */
#include "video/picture/PlaneEffects.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include "video/picture/PictureOps.h"
#include "video/picture/PictureUnit.h"
#include "video/picture/RGB32Adjust.h"
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// The kernel is a template argument, so its formula is picked at compile time and the pixel loop
// has no switch. src and dst must not overlap, because a written sample would be read again as a
// neighbour of the next one. A plane narrower or lower than 4 samples gets no output, as both
// loops then end at once.
template <TPlaneKernel K>
void kernelRows(const std::uint8_t* src, std::uint8_t* dst, int w, int h, int stride) {
  for (int y = 1; y <= h - 3; ++y) {
    const std::uint8_t* up = src + std::ptrdiff_t(y - 1) * stride;
    const std::uint8_t* mid = up + stride;
    const std::uint8_t* dn = mid + stride;
    std::uint8_t* out = dst + std::ptrdiff_t(y) * stride;
    for (int x = 1; x <= w - 3; ++x) {
      const int c = mid[x], n = up[x], s = dn[x], wv = mid[x - 1], e = mid[x + 1];
      const int tl = up[x - 1], tr = up[x + 1], bl = dn[x - 1], br = dn[x + 1];
      const int k = n + s + wv + e + tl + tr + bl + br;
      // Results may leave the byte range until ClampByte. For Sharpen with a centre of 100 and
      // eight neighbours of 90, k is 720 and r is (1600 - 720) >> 3 = 110. On a flat area
      // HighPass, Sharpen and EdgeEnhance give back the centre value, while Laplace and EdgeFind
      // give 0.
      int r;
      if constexpr (K == TPlaneKernel::LowPass) r = (c + k) / 9;
      else if constexpr (K == TPlaneKernel::HighPass) r = 9 * c - k;
      else if constexpr (K == TPlaneKernel::Sharpen) r = (16 * c - k) >> 3;
      else if constexpr (K == TPlaneKernel::EdgeEnhance) r = 5 * c - n - wv - e - s;
      else if constexpr (K == TPlaneKernel::Laplace) r = 8 * c - k;
      else if constexpr (K == TPlaneKernel::EdgeFind) r = (tl + n + tr) + wv + e - 2 * c - (bl + s + br);
      else if constexpr (K == TPlaneKernel::ColorEmboss) r = tl + tr + bl - 2 * br;
      else r = (n + wv + 2 * c + e + s) / 6;
      out[x] = ClampByte(r);
    }
  }
}

}  // namespace

void ApplyKernelToPlane(TPlaneKernel kernel, const std::uint8_t* src, std::uint8_t* dst, int w, int h, int stride) {
  switch (kernel) {
    case TPlaneKernel::LowPass: return kernelRows<TPlaneKernel::LowPass>(src, dst, w, h, stride);
    case TPlaneKernel::HighPass: return kernelRows<TPlaneKernel::HighPass>(src, dst, w, h, stride);
    case TPlaneKernel::Sharpen: return kernelRows<TPlaneKernel::Sharpen>(src, dst, w, h, stride);
    case TPlaneKernel::EdgeEnhance: return kernelRows<TPlaneKernel::EdgeEnhance>(src, dst, w, h, stride);
    case TPlaneKernel::Laplace: return kernelRows<TPlaneKernel::Laplace>(src, dst, w, h, stride);
    case TPlaneKernel::EdgeFind: return kernelRows<TPlaneKernel::EdgeFind>(src, dst, w, h, stride);
    case TPlaneKernel::ColorEmboss: return kernelRows<TPlaneKernel::ColorEmboss>(src, dst, w, h, stride);
    case TPlaneKernel::Mean: return kernelRows<TPlaneKernel::Mean>(src, dst, w, h, stride);
  }
}

// Pictures of different size are refused because one width and stride serve both sides. A plane
// that is not chosen is not copied either, so dst keeps its old content there.
void ApplyPlaneKernel(TPlaneKernel kernel, const TYV12Image* src, TYV12Image* dst, bool y, bool u, bool v) {
  if (!src || !dst || src->Width != dst->Width || src->Height != dst->Height) return;
  const int w = src->Width, h = src->Height;
  if (y) ApplyKernelToPlane(kernel, src->y_plain, dst->y_plain, w, h, w);
  if (u) ApplyKernelToPlane(kernel, src->u_plain, dst->u_plain, w / 2, h / 2, w / 2);
  if (v) ApplyKernelToPlane(kernel, src->v_plain, dst->v_plain, w / 2, h / 2, w / 2);
}

void MedianBlockPicture(TYV12Image* img) {
  const int w = img->Width, h = img->Height;
  std::uint8_t* p = img->y_plain;
  // Only odd rows are written and only even rows serve as neighbours, so working in place never
  // feeds a result into a later step. The loop stops early at the bottom: with h = 8, k runs over
  // 0 and 1, and rows 1 and 3 change.
  for (int k = 0; k <= h / 2 - 3; ++k) {
    const std::uint8_t* a = p + std::ptrdiff_t(2 * k) * w;
    std::uint8_t* b = p + std::ptrdiff_t(2 * k + 1) * w;
    const std::uint8_t* c = b + w;
    // This is the median of three. For 10, 200, 12 the inner terms are min 10 and min(200, 12) =
    // 12, so the outlier 200 becomes 12.
    for (int x = 0; x < w; ++x) b[x] = std::max(std::min(a[x], b[x]), std::min(std::max(a[x], b[x]), c[x]));
  }
}

void MedianCrossPicture(TYV12Image* img) {
  const int w = img->Width, h = img->Height;
  for (int y = 0; y < h; ++y) {
    std::uint8_t* r = img->y_plain + std::ptrdiff_t(y) * w;
    // The same median along the row: odd columns take the median of themselves and their even
    // neighbours, which are never written. The bound keeps 2k + 2 inside the row; with w = 8, only
    // columns 1 and 3 change.
    for (int k = 0; k <= w / 2 - 3; ++k) {
      const std::uint8_t a = r[2 * k], b = r[2 * k + 1], c = r[2 * k + 2];
      r[2 * k + 1] = std::max(std::min(a, b), std::min(std::max(a, b), c));
    }
  }
}

// Rows are stepped by the full picture width even when fewer columns are reversed. With Width 8
// and visibleWidth 6, luma columns 0..5 and chroma columns 0..2 are reversed and the rest stay
// put.
void MirrorPicture(TYV12Image* img, int visibleWidth) {
  const int w = std::min(visibleWidth, img->Width), h = img->Height;
  auto mirror = [](std::uint8_t* plane, int width, int rows, int stride) {
    for (int y = 0; y < rows; ++y) std::reverse(plane + std::ptrdiff_t(y) * stride, plane + std::ptrdiff_t(y) * stride + width);
  };
  mirror(img->y_plain, w, h, img->Width);
  mirror(img->u_plain, w / 2, h / 2, img->Width / 2);
  mirror(img->v_plain, w / 2, h / 2, img->Width / 2);
}

void GrayScalePicture(TYV12Image* img) {
  const std::size_t n = std::size_t(img->Width / 2) * std::size_t(img->Height / 2);
  // 128 is the zero point of chroma, the value HueSaturation subtracts before rotating, so luma
  // alone carries the picture afterwards.
  std::memset(img->u_plain, 128, n);
  std::memset(img->v_plain, 128, n);
}

void InvertBytesPlain(std::uint8_t* p, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) p[i] = std::uint8_t(255 - p[i]);
}

// XOR with all ones equals 255 - p for a byte, so both members give identical results. For 35
// bytes the vector loop takes 32 and the plain one the last 3; in a build without SSE2, i stays 0
// and the plain loop does everything.
void InvertBytesMmx(std::uint8_t* p, std::size_t count) {
  std::size_t i = 0;
#if defined(__SSE2__)
  const __m128i ones = _mm_set1_epi8(-1);
  for (; i + 16 <= count; i += 16) {
    auto* q = reinterpret_cast<__m128i*>(p + i);
    _mm_storeu_si128(q, _mm_xor_si128(_mm_loadu_si128(q), ones));
  }
#endif
  InvertBytesPlain(p + i, count - i);
}

void InvertPicture(TYV12Image* img) {
  const auto invert = (CpuFeatureFlags & cpuMMX) ? InvertBytesMmx : InvertBytesPlain;
  const std::size_t luma = std::size_t(img->Width) * std::size_t(img->Height);
  const std::size_t chroma = std::size_t(img->Width / 2) * std::size_t(img->Height / 2);
  invert(img->y_plain, luma);
  invert(img->u_plain, chroma);
  invert(img->v_plain, chroma);
}

// The default counter of 100 makes the first call measure, so the initial gain of 0 is replaced
// before it could be applied. After that, eleven calls only count up and reuse the gain, and the
// next one measures again.
void AutoLevelPicture(TYV12Image* img, TAutoLevelState& s) {
  const std::size_t n = std::size_t(img->Width) * std::size_t(img->Height);
  if (!n) return;
  if (s.counter > 10) {
    std::size_t count = 1;
    for (std::size_t i = 0; i < n; ++i) count += img->y_plain[i] < 35;
    const int p = int(count * 100 / n);
    // The target grows with the percentage p of samples darker than 35. For p = 50 it is (75 +
    // 192) / 4 = 66; from a gain of 64 the new gain is (64 + 66) / 2 = 65. The clamp never lets
    // the gain fall below 64, which counts as no change and skips the pass below.
    const int target = (3 * (p / 2) + 192) / 4;
    s.gain = std::clamp((s.gain + target) / 2, 64, 128);
    s.counter = 0;
  } else {
    ++s.counter;
  }
  if (s.gain != 64) GainBytes(img->y_plain, n, s.gain);
}

void DrawHistogram(TYV12Image* img) {
  const int w = img->Width, h = img->Height;
  if (w <= 0 || h <= 0) return;
  // All levels are counted before any bar is drawn, since the bars overwrite the luma being
  // counted.
  std::array<std::uint32_t, 256> count{};
  const std::size_t n = std::size_t(w) * std::size_t(h);
  for (std::size_t i = 0; i < n; ++i) ++count[img->y_plain[i]];
  const std::uint32_t m = std::max<std::uint32_t>(1, *std::max_element(count.begin(), count.end()));
  const int cw = w / 2, ch = h / 2;
  for (int v = 0; v < std::min(256, w); ++v) {
    // Bars are scaled to the fullest level, which reaches half the height plus one row: 241 rows
    // for h = 480. An empty level still gets one row. The 64-bit product keeps large pictures from
    // overflowing.
    const int bar = int(std::int64_t(h / 2) * count[std::size_t(v)] / m) + 1;
    for (int k = 0; k < std::min(bar, h); ++k) img->y_plain[std::ptrdiff_t(h - 1 - k) * w + v] = std::uint8_t(v);
    // One V column covers two luma columns, so only even levels draw there, at about half the bar
    // height.
    if (v % 2 == 0 && v / 2 < cw)
      for (int k = 0; k < std::min(bar / 2 + 1, ch); ++k) img->v_plain[std::ptrdiff_t(ch - 1 - k) * cw + v / 2] = std::uint8_t(v);
  }
}

void LumaGainOffset(const TYV12Image* src, TYV12Image* dst, int gain, int offset) {
  // Only the SIMD member exists: without MMX the picture is left alone.
  if (!(CpuFeatureFlags & cpuMMX)) return;
  // A gain of 128 leaves v unchanged before the offset. Above 257 the 16-bit product wraps for
  // bright samples: 300 x 255 = 76500 becomes 10964, which gives 85 after the shift.
  const std::size_t n = std::size_t(src->Width) * std::size_t(src->Height);
  for (std::size_t i = 0; i < n; ++i)
    dst->y_plain[i] = ClampByte(offset + (std::uint16_t(gain * src->y_plain[i]) >> 7));
}

// Values are truncated, not rounded: with exponent 0.5, entry 64 is 127.75 and is stored as 127.
void FillGammaTable(std::array<std::uint8_t, 256>& t, double exponent) {
  for (int i = 0; i < 256; ++i) t[std::size_t(i)] = std::uint8_t(std::clamp(int(std::pow(i / 255.0, exponent) * 255), 0, 255));
}

void TGammaTables::LumaGamma(const TYV12Image* src, TYV12Image* dst, int gamma) {
  if (gamma <= 0) return;
  // Building a table takes 256 pow calls, so it is kept until the gamma changes. FGamma starts at
  // -1, which no accepted gamma equals, so the first call always builds.
  if (gamma != FGamma) {
    FillGammaTable(FLuma, 100.0 / gamma);
    FGamma = gamma;
  }
  const std::size_t n = std::size_t(src->Width) * std::size_t(src->Height);
  for (std::size_t i = 0; i < n; ++i) dst->y_plain[i] = FLuma[src->y_plain[i]];
}

// Zero and negative gammas are refused because they would break the divisions and square roots
// below. Luma uses the weighted mean of the three, while chroma depends only on the ratios to
// green: equal gammas give U and V exponent 1, and b = 400 with g = 100 gives U exponent 1 /
// sqrt(4) = 0.5.
void TGammaTables::ChannelGamma(TYV12Image* img, int r, int g, int b) {
  if (r <= 0 || g <= 0 || b <= 0) return;
  if (r != FR || g != FG || b != FB) {
    const double rr = r / 100.0, gg = g / 100.0, bb = b / 100.0;
    FillGammaTable(FChY, 1.0 / (0.299 * rr + 0.587 * gg + 0.114 * bb));
    FillGammaTable(FChU, 1.0 / std::sqrt(bb / gg));
    FillGammaTable(FChV, 1.0 / std::sqrt(rr / gg));
    FR = r, FG = g, FB = b;
  }
  const std::size_t n = std::size_t(img->Width) * std::size_t(img->Height);
  const std::size_t c = std::size_t(img->Width / 2) * std::size_t(img->Height / 2);
  for (std::size_t i = 0; i < n; ++i) img->y_plain[i] = FChY[img->y_plain[i]];
  for (std::size_t i = 0; i < c; ++i) {
    img->u_plain[i] = FChU[img->u_plain[i]];
    img->v_plain[i] = FChV[img->v_plain[i]];
  }
}

// Rotates each (U, V) pair around 128 with sine and cosine in 128ths, then scales it by saturation
// / 64. At hue 90, sn is 128 and cs is 0, so u = 10, v = 20 becomes u2 = 20, v2 = -10, stored as
// 148 and 118 at saturation 64. Luma is not copied to dst. Both samples are read before either is
// written, so src and dst may be the same picture.
void HueSaturation(const TYV12Image* src, TYV12Image* dst, int hue, int saturation) {
  hue = std::clamp(hue, -180, 180);
  const int sn = HueSin128(hue), cs = HueCos128(hue);
  const std::size_t c = std::size_t(src->Width / 2) * std::size_t(src->Height / 2);
  // The SIMD member's arithmetic shifts (rounding down) are the result on every processor here.
  for (std::size_t i = 0; i < c; ++i) {
    const int u = src->u_plain[i] - 128, v = src->v_plain[i] - 128;
    const int u2 = ((cs * u) >> 7) + ((sn * v) >> 7);
    const int v2 = ((cs * v) >> 7) - ((sn * u) >> 7);
    dst->u_plain[i] = ClampByte(((saturation * u2) >> 6) + 128);
    dst->v_plain[i] = ClampByte(((saturation * v2) >> 6) + 128);
  }
}
