#include "foundation/graphics/FastDIB.h"
#include "foundation/numeric/CpuFeatures.h"
#include <QPainter>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
extern "C" {
#include <libswscale/swscale.h>
}

TFastDIB::TFastDIB(bool UsingDC) : FUsingDC(UsingDC), FOrgUsingDC(UsingDC) {}

TFastDIB::~TFastDIB() {
  Clear();
  FDC = false;
}

void TFastDIB::FreePixels() {
  FBitmap.reset();
  std::free(FPBits);
  FPBits = nullptr;
}

void TFastDIB::Clear() {
  FreePixels();
  FAlphaMap.reset();
  FWidth = FHeight = 0;
}

void TFastDIB::SetSize(std::int32_t width, std::int32_t height) {
  if (width == FWidth && height == FHeight) return;
  Clear();
  if (width > 0 && height > 0) {
    FPBits = static_cast<std::uint32_t*>(std::calloc(std::size_t(width) * std::size_t(height), 4));
    if (!FPBits) throw std::bad_alloc();
    if (FUsingDC) {
      FDC = true;
      FBitmap = std::make_unique<QImage>(reinterpret_cast<uchar*>(FPBits), width, height, qsizetype(width) * 4,
                                         QImage::Format_ARGB32);
    }
  }
  FWidth = width;
  FHeight = height;
  FBitCount = 32;
}

void TFastDIB::AttachDC() {
  if (!FPBits || (FBitmap && FDC)) return;
  FDC = true;
  FUsingDC = FOrgUsingDC = true;
  if (!FBitmap)
    FBitmap = std::make_unique<QImage>(reinterpret_cast<uchar*>(FPBits), FWidth, FHeight, qsizetype(FWidth) * 4,
                                       QImage::Format_ARGB32);
}

void TFastDIB::ReleaseDCIfUnused() {
  if (FOrgUsingDC) return;
  FDC = false;
  FUsingDC = false;
}

QImage* TFastDIB::GetCanvas() {
  AttachDC();
  return FBitmap.get();
}

std::uint8_t* TFastDIB::EnsureAlphaMap() {
  if (!FAlphaMap && FPBits) FAlphaMap.reset(new std::uint8_t[std::size_t(FWidth) * std::size_t(FHeight)]());
  return FAlphaMap.get();
}

void TFastDIB::UpdateBitmap() {
  if (Empty()) return;
  FTransparentColor = FPBits[0];
  if (!FAlphaMap) return;
  const std::size_t n = std::size_t(FWidth) * std::size_t(FHeight);
  for (std::size_t i = 0; i < n; ++i) FPBits[i] = (FPBits[i] & 0x00FFFFFF) | (std::uint32_t(FAlphaMap[i]) << 24);
}

void TFastDIB::ImportRGB24(const void* source) {
  const auto* src = static_cast<const std::uint8_t*>(source);
  const std::size_t stride = std::size_t(DibStride(FWidth, 24));
  for (int y = 0; y < FHeight; ++y) {
    const std::uint8_t* row = src + std::size_t(FHeight - 1 - y) * stride;
    std::uint32_t* dst = GetScanLine(y);
    for (int x = 0; x < FWidth; ++x, row += 3)
      dst[x] = std::uint32_t(row[0]) | (std::uint32_t(row[1]) << 8) | (std::uint32_t(row[2]) << 16);
  }
}

void FillDWords(std::uint32_t* destination, std::size_t count, std::uint32_t value) {
  std::fill_n(destination, count, value);
}

void TFastDIB::FillRect(int x, int y, int width, int height, std::uint32_t colour) {
  if (x < 0) width += x, x = 0;
  if (y < 0) height += y, y = 0;
  width = std::min(width, FWidth - x);
  height = std::min(height, FHeight - y);
  if (width <= 0 || height <= 0) return;
  for (int row = y; row < y + height; ++row) FillDWords(GetScanLine(row) + x, std::size_t(width), colour);
}

void TFastDIB::Clone(TFastDIB& destination) const {
  destination.Clear();
  destination.SetSize(FWidth, FHeight);
  if (FPBits && destination.FPBits) std::memcpy(destination.FPBits, FPBits, std::size_t(Size()));
}

void TFastDIB::Blur(int radius) {
  if (Empty() || radius == 0) return;
  const int r = radius < 0 ? -radius : radius;
  const int w = FWidth, h = FHeight;
  std::vector<std::uint32_t> copy(FPBits, FPBits + std::size_t(w) * std::size_t(h));
  // Per column: channel sums over the rows of the window.
  std::vector<std::int64_t> colB(std::size_t(w), 0), colG(std::size_t(w), 0), colR(std::size_t(w), 0);
  auto addRow = [&](int y, int sign) {
    const std::uint32_t* row = copy.data() + std::size_t(y) * std::size_t(w);
    for (int x = 0; x < w; ++x) {
      colB[std::size_t(x)] += sign * std::int64_t(row[x] & 0xFF);
      colG[std::size_t(x)] += sign * std::int64_t((row[x] >> 8) & 0xFF);
      colR[std::size_t(x)] += sign * std::int64_t((row[x] >> 16) & 0xFF);
    }
  };
  for (int y = 0; y < std::min(r, h); ++y) addRow(y, 1);
  for (int y = 0; y < h; ++y) {
    if (y + r < h) addRow(y + r, 1);
    if (y - r - 1 >= 0) addRow(y - r - 1, -1);
    const std::int64_t rows = std::min(h - 1, y + r) - std::max(0, y - r) + 1;
    std::int64_t sumB = 0, sumG = 0, sumR = 0;
    for (int x = 0; x < std::min(r, w); ++x) sumB += colB[std::size_t(x)], sumG += colG[std::size_t(x)], sumR += colR[std::size_t(x)];
    std::uint32_t* out = GetScanLine(y);
    for (int x = 0; x < w; ++x) {
      if (x + r < w) {
        const std::size_t i = std::size_t(x + r);
        sumB += colB[i], sumG += colG[i], sumR += colR[i];
      }
      if (x - r - 1 >= 0) {
        const std::size_t i = std::size_t(x - r - 1);
        sumB -= colB[i], sumG -= colG[i], sumR -= colR[i];
      }
      const std::int64_t count = rows * (std::min(w - 1, x + r) - std::max(0, x - r) + 1);
      out[x] = std::uint32_t(sumB / count) | (std::uint32_t(sumG / count) << 8) | (std::uint32_t(sumR / count) << 16);
    }
  }
}

namespace {

SwsContext* BicubicScaler(int sw, int sh, int dw, int dh) {
  return sws_getContext(sw, sh, AV_PIX_FMT_BGRA, dw, dh, AV_PIX_FMT_BGRA, SWS_BICUBIC | SWS_ACCURATE_RND, nullptr,
                        nullptr, nullptr);
}

// Scales BGRA rows; false when the scaler cannot be set up for these sizes.
bool ScaleBicubic(const std::uint32_t* src, int sw, int sh, std::uint32_t* dst, int dw, int dh) {
  SwsContext* ctx = BicubicScaler(sw, sh, dw, dh);
  if (!ctx) return false;
  const std::uint8_t* srcPlanes[1] = {reinterpret_cast<const std::uint8_t*>(src)};
  std::uint8_t* dstPlanes[1] = {reinterpret_cast<std::uint8_t*>(dst)};
  const int srcStride[1] = {sw * 4}, dstStride[1] = {dw * 4};
  sws_scale(ctx, srcPlanes, srcStride, 0, sh, dstPlanes, dstStride);
  sws_freeContext(ctx);
  return true;
}

}  // namespace

void TFastDIB::Resize(TFastDIB& destination) const {
  if (Empty() || destination.Empty()) return;
  ScaleBicubic(FPBits, FWidth, FHeight, destination.FPBits, destination.FWidth, destination.FHeight);
}

void TFastDIB::DrawImage(QPainter& dc, int x, int y, int width, int height) const {
  if (Empty() || width <= 0 || height <= 0) return;
  QImage scaled(width, height, QImage::Format_ARGB32);
  if (scaled.isNull()) return;
  if (!ScaleBicubic(FPBits, FWidth, FHeight, reinterpret_cast<std::uint32_t*>(scaled.bits()), width, height)) return;
  dc.drawImage(x, y, scaled);
}

void TFastDIB::LoadFromHandle(const QImage* bitmap) {
  if (!bitmap || bitmap->isNull()) return;
  const auto format = bitmap->format();
  if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32) return;
  SetSize(bitmap->width(), bitmap->height());
  for (int y = 0; y < FHeight; ++y) std::memcpy(GetScanLine(y), bitmap->constScanLine(y), std::size_t(FWidth) * 4);
}

// ---- Blending ----

void AlphaBlendRowPlain(std::uint32_t* d, const std::uint32_t* s, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint32_t sp = s[i], a = sp >> 24;
    if (a == 0) continue;
    if (a == 255) {
      d[i] = sp;
      continue;
    }
    const std::uint32_t dp = d[i], na = 255 - a;
    // Two channels per 32-bit word: the products stay within their 16-bit halves.
    auto blendPair = [&](std::uint32_t sv, std::uint32_t dv) {
      return (((sv * a + 0x00800080u) >> 8) & 0x00FF00FFu) + (((dv * na + 0x00800080u) >> 8) & 0x00FF00FFu);
    };
    const std::uint32_t rb = blendPair(sp & 0x00FF00FFu, dp & 0x00FF00FFu);
    const std::uint32_t ag = blendPair((sp >> 8) & 0x00FF00FFu, (dp >> 8) & 0x00FF00FFu);
    d[i] = rb | (ag << 8);
  }
}

namespace {

std::uint32_t BlendLanesScalar(std::uint32_t dp, std::uint32_t sp) {
  const std::uint32_t a = sp >> 24;
  if (a == 0) return dp;
  if (a == 255) return sp;
  std::uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const int dv = int((dp >> shift) & 0xFF), sv = int((sp >> shift) & 0xFF);
    out |= std::uint32_t(((dv * 256 + (sv - dv) * int(a) + 128) >> 8) & 0xFF) << shift;
  }
  return out;
}

}  // namespace

void AlphaBlendRowLanes(std::uint32_t* d, const std::uint32_t* s, std::size_t count) {
  std::size_t i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128(), round = _mm_set1_epi16(128);
  const __m128i all255 = _mm_set1_epi32(255);
  // d x 256 + (s - d) x a + 128 lies in 0..65408, so the 16-bit lanes may wrap in between.
  auto blendHalf = [&](__m128i d16, __m128i s16) {
    __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s16, 0xFF), 0xFF);
    __m128i v = _mm_add_epi16(_mm_slli_epi16(d16, 8), _mm_mullo_epi16(_mm_sub_epi16(s16, d16), a));
    return _mm_srli_epi16(_mm_add_epi16(v, round), 8);
  };
  for (; i + 4 <= count; i += 4) {
    const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
    const __m128i lo = blendHalf(_mm_unpacklo_epi8(dv, zero), _mm_unpacklo_epi8(sv, zero));
    const __m128i hi = blendHalf(_mm_unpackhi_epi8(dv, zero), _mm_unpackhi_epi8(sv, zero));
    __m128i res = _mm_packus_epi16(lo, hi);
    const __m128i alpha = _mm_srli_epi32(sv, 24);
    const __m128i opaque = _mm_cmpeq_epi32(alpha, all255), clear = _mm_cmpeq_epi32(alpha, zero);
    res = _mm_or_si128(_mm_andnot_si128(_mm_or_si128(opaque, clear), res),
                       _mm_or_si128(_mm_and_si128(opaque, sv), _mm_and_si128(clear, dv)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), res);
  }
#endif
  for (; i < count; ++i) d[i] = BlendLanesScalar(d[i], s[i]);
}

void DrawFastDIB(RECT clip, TFastDIB& destination, int dx, int dy, int width, int height, const TFastDIB& source,
                 int sx, int sy, int mode) {
  clip.left = std::max<LONG>(clip.left, 0);
  clip.top = std::max<LONG>(clip.top, 0);
  if (dx < clip.left) width -= clip.left - dx, sx += clip.left - dx, dx = clip.left;
  if (dy < clip.top) height -= clip.top - dy, sy += clip.top - dy, dy = clip.top;
  if (sx < 0) width += sx, dx -= sx, sx = 0;
  if (sy < 0) height += sy, dy -= sy, sy = 0;
  if (dx >= destination.Width() || dy >= destination.Height() || sx >= source.Width() || sy >= source.Height()) return;
  width = std::min({width, destination.Width() - dx, source.Width() - sx, int(clip.right - clip.left),
                    int(clip.right) - dx});
  height = std::min({height, destination.Height() - dy, source.Height() - sy, int(clip.bottom - clip.top),
                     int(clip.bottom) - dy});
  if (width <= 0 || height <= 0) return;

  const bool blend = mode == dmAlpha || (mode == dmAlphaMap && source.HasAlpha());
  const auto blendRow = CpuHasMMX ? AlphaBlendRowLanes : AlphaBlendRowPlain;
  const std::uint32_t key = source.TransparentColor() & ColourKeyMask;
  for (int row = 0; row < height; ++row) {
    std::uint32_t* d = destination.GetScanLine(dy + row) + dx;
    const std::uint32_t* s = source.GetScanLineReadOnly(sy + row) + sx;
    if (mode == dmCopy) {
      std::memcpy(d, s, std::size_t(width) * 4);
    } else if (blend) {
      blendRow(d, s, std::size_t(width));
    } else {
      for (int x = 0; x < width; ++x)
        if ((s[x] & ColourKeyMask) != key) d[x] = s[x];
    }
  }
}

QImage TFastDIB::ToOpaqueImage() const {
  if (Empty() || !FPBits) return {};
  QImage out(FWidth, FHeight, QImage::Format_RGB32);
  for (int y = 0; y < FHeight; ++y) {
    const std::uint32_t* from = GetScanLineReadOnly(y);
    auto* to = reinterpret_cast<std::uint32_t*>(out.scanLine(y));
    for (int x = 0; x < FWidth; ++x) to[x] = from[x] | 0xFF000000u;
  }
  return out;
}
