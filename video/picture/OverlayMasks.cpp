/*
 * Builds luma opacity masks from bitmaps, derives the half-size chroma mask from them, and
 * rewrites the fourth byte of 32-bit bitmaps for blending. The mask makers fill the caller's block
 * or allocate one when given null, so the caller has to keep the returned pointer. A chroma mask
 * is made after its luma mask, because it averages the luma values. The bitmap functions work in
 * place and leave the low 24 bits alone, except where key pixels are turned black.
 */
#include "video/picture/OverlayMasks.h"

#include <cstring>
#include "foundation/graphics/FastDIB.h"
#include "video/picture/YV12Image.h"

namespace {

std::size_t maskBytes(int width, int height) { return std::size_t(CheckedPictureProduct(width, std::int64_t(height) + 10)); }

// An existing mask is returned with its contents unchanged, and it must already be large enough
// for the picture.
std::uint8_t* lumaMask(std::uint8_t* mask, int width, int height) {
  return mask ? mask : AllocFilledBlock(maskBytes(width, height), 255);
}

template <int Bytes>
std::uint8_t* maskFromBits(std::uint8_t* mask, const std::uint8_t* bits, int width, int height) {
  mask = lumaMask(mask, width, height);
  if (!bits || width <= 0 || height <= 0) return mask;
  auto value = [](const std::uint8_t* p) -> std::uint32_t {
    // 16-bit pixels are compared whole; 32-bit ones ignore their fourth byte.
    if constexpr (Bytes == 2) return std::uint32_t(p[0] | (p[1] << 8));
    return std::uint32_t(p[0] | (p[1] << 8) | (p[2] << 16));  // the low 24 bits
  };
  const std::uint32_t key = value(bits);
  const std::size_t row = std::size_t(width) * Bytes;
  for (int i = 0; i < height; ++i) {
    // The last row in memory becomes mask row 0. Rows are packed without padding: 5 pixels of 24
    // bits take 15 bytes.
    const std::uint8_t* s = bits + std::size_t(height - 1 - i) * row;
    std::uint8_t* m = mask + std::size_t(i) * std::size_t(width);
    for (int x = 0; x < width; ++x) m[x] = value(s + std::size_t(x) * Bytes) == key ? 0 : 255;
  }
  return mask;
}

template <class F>
void eachPixel(TFastDIB& bitmap, F f) {
  for (int y = 0; y < bitmap.Height(); ++y) {
    std::uint32_t* row = bitmap.GetScanLine(y);
    for (int x = 0; x < bitmap.Width(); ++x) f(row[x]);
  }
}

// Only the low 8 bits of t are kept, so a value outside 0 to 255 wraps.
std::uint32_t withFourth(std::uint32_t p, int t) { return (p & 0x00FFFFFFu) | (std::uint32_t(t & 255) << 24); }

}  // namespace

std::uint8_t* MakeMaskFromDIB(std::uint8_t* mask, const TFastDIB& bitmap, std::int64_t key) {
  const int w = bitmap.Width(), h = bitmap.Height();
  mask = lumaMask(mask, w, h);
  if (bitmap.Empty() || !bitmap.PBits()) return mask;
  // The key is 64 bits wide so that -1 stays distinct from the colour 0xFFFFFFFF.
  const std::uint32_t k = key == -1 ? bitmap.PBits()[0] & 0x00FFFFFFu : std::uint32_t(key) & 0x00FFFFFFu;
  for (int y = 0; y < h; ++y) {
    const std::uint32_t* row = bitmap.GetScanLineReadOnly(y);
    std::uint8_t* m = mask + std::size_t(y) * std::size_t(w);
    for (int x = 0; x < w; ++x) m[x] = (row[x] & 0x00FFFFFFu) == k ? 0 : 255;
  }
  return mask;
}

std::uint8_t* MakeMaskFromDIBAlpha(std::uint8_t* mask, const TFastDIB& bitmap) {
  const int w = bitmap.Width(), h = bitmap.Height();
  mask = lumaMask(mask, w, h);
  if (bitmap.Empty() || !bitmap.PBits()) return mask;
  for (int y = 0; y < h; ++y) {
    const std::uint32_t* row = bitmap.GetScanLineReadOnly(y);
    std::uint8_t* m = mask + std::size_t(y) * std::size_t(w);
    // The fourth byte counts as transparency here: 0 gives an opaque 255.
    for (int x = 0; x < w; ++x) m[x] = std::uint8_t(255 - (row[x] >> 24));
  }
  return mask;
}

std::uint8_t* MakeMaskFromBits32(std::uint8_t* mask, const std::uint8_t* bits, int width, int height) {
  return maskFromBits<4>(mask, bits, width, height);
}
std::uint8_t* MakeMaskFromBits24(std::uint8_t* mask, const std::uint8_t* bits, int width, int height) {
  return maskFromBits<3>(mask, bits, width, height);
}
std::uint8_t* MakeMaskFromBits16(std::uint8_t* mask, const std::uint8_t* bits, int width, int height) {
  return maskFromBits<2>(mask, bits, width, height);
}

std::uint8_t* MakeUVMask(std::uint8_t* uvMask, std::uint8_t* yMask, int width, int height, bool smooth) {
  const std::size_t size = maskBytes(width, height) / 4;
  // A reused block is refilled over its full size, so it must hold a quarter of width x (height +
  // 10) bytes, not just the visible chroma.
  if (uvMask) std::memset(uvMask, 255, size);
  else uvMask = AllocFilledBlock(size, 255);
  if (!yMask || width <= 0 || height <= 0) return uvMask;
  const int cw = width / 2;
  for (int r = 0; r < height / 2; ++r) {
    const std::uint8_t* a = yMask + std::size_t(2 * r) * std::size_t(width);
    const std::uint8_t* b = a + width;
    std::uint8_t* c = uvMask + std::size_t(r) * std::size_t(cw);
    // Two opaque and two transparent pixels give 510 >> 2 = 127.
    for (int x = 0; x < cw; ++x) c[x] = std::uint8_t((a[2 * x] + a[2 * x + 1] + b[2 * x] + b[2 * x + 1]) >> 2);
  }
  // Smoothing comes last, so the chroma mask is averaged from the unsmoothed luma mask.
  if (smooth && height > 3) SmoothMask3x3(yMask, width, height);
  return uvMask;
}

void SmoothMask3x3(std::uint8_t* mask, int width, int height) {
  if (!mask || width < 3 || height < 4) return;
  // In place, left to right and row by row: a pixel sees the new values above and to its left.
  for (int y = 1; y <= height - 3; ++y)
    for (int x = 1; x < width - 1; ++x) {
      int sum = 0;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) sum += mask[std::size_t(y + dy) * std::size_t(width) + std::size_t(x + dx)];
      // A lone 255 among zeros gives 255 / 9 = 28 at its upper left neighbour, then (28 + 255) / 9
      // = 31 directly above it.
      mask[std::size_t(y) * std::size_t(width) + std::size_t(x)] = std::uint8_t(sum / 9);
    }
}

void SetDIBAlphaSoftEdge(TFastDIB& bitmap, int alpha) {
  if (bitmap.Empty() || !bitmap.PBits()) return;
  // Copied before the loop overwrites the first pixel. The comparison covers all 32 bits, so key
  // pixels must share the fourth byte too.
  const std::uint32_t key = bitmap.PBits()[0];
  for (int y = 0; y < bitmap.Height(); ++y) {
    std::uint32_t* row = bitmap.GetScanLine(y);
    int b = 0;
    for (int x = 0; x < bitmap.Width(); ++x) {
      // Each value moves about halfway from its left neighbour's. With alpha 255, text after
      // background gives 126, 189, 221, and a key pixel after that drops to 109.
      const int t = row[x] == key ? (alpha * (b / 2)) >> 8 : (alpha * ((b + 255) >> 1)) >> 8;
      row[x] = withFourth(row[x], t);
      b = t;
    }
  }
}

void SetDIBAlphaByKeyColor(TFastDIB& bitmap, int alpha) {
  if (bitmap.Empty() || !bitmap.PBits()) return;
  const std::uint32_t key = bitmap.PBits()[0];
  eachPixel(bitmap, [&](std::uint32_t& p) { p = p == key ? 0xFF000000u : withFourth(p, 255 - alpha); });
}

void ScaleDIBOpacity(TFastDIB& bitmap, int factor) {
  // Without this exit, factor 255 would still cost a step: 255 * 255 >> 8 is 254, turning a fourth
  // byte of 0 into 1.
  if (factor > 254) return;
  eachPixel(bitmap, [&](std::uint32_t& p) { p = withFourth(p, 255 - (((255 - int(p >> 24)) * factor) >> 8)); });
}

void InvertScaleDIBAlpha(TFastDIB& bitmap, int factor) {
  // Factor 256 is the exact inversion; with 128, a fourth byte of 55 becomes 200 * 128 >> 8 = 100.
  // Larger factors can wrap in withFourth.
  eachPixel(bitmap, [&](std::uint32_t& p) { p = withFourth(p, ((255 - int(p >> 24)) * factor) >> 8); });
}
