/*
 * Expands the run lengths of an XSUB picture into the FDib pixels, after checking the size fields
 * and building four colours. The first h / 2 coded rows go to the even lines, the others to the
 * odd ones. FBits points into the caller's data and is read through PeekBits during Decode, while
 * the pixels stay until the next Decode.
 */
#include "subtitles/picture/XSubImage.h"

#include <algorithm>

namespace {
constexpr int kHeader = 26;
constexpr int kMaxSide = 4096;
int le16(const std::uint8_t* p) { return p[0] | p[1] << 8; }
// Index of the highest set bit of an 8-bit value, 0 for 0.
int highestBit(int v) {
  int n = 0;
  while (v > 1) v >>= 1, ++n;
  return n;
}
}  // namespace

TXSubImage::TXSubImage() : FDib(std::make_unique<TFastDIB>()) {}
TXSubImage::~TXSubImage() = default;

void TXSubImage::Invalidate() { iLang = iIdx = -1; }

int TXSubImage::PeekBits(std::int64_t pos, int count) const {
  int v = 0;
  for (int k = 0; k < count; ++k, ++pos) {
    // Bits past the end read as zero.
    const int bit = pos < FBitCount ? (FBits[pos >> 3] >> (7 - (pos & 7))) & 1 : 0;
    v = v << 1 | bit;
  }
  return v;
}

bool TXSubImage::Decode(const std::uint8_t* lpData, int length) {
  if (!lpData || length < kHeader) return false;
  const int w = le16(lpData), h = le16(lpData + 2);
  if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide) return false;
  const int x1 = le16(lpData + 4), y1 = le16(lpData + 6), x2 = le16(lpData + 8), y2 = le16(lpData + 10);
  // The colours are stored red, green, blue.
  std::uint32_t colours[4];
  for (int i = 0; i < 4; ++i) {
    const std::uint8_t* c = lpData + 14 + 3 * i;
    colours[i] = std::uint32_t(i ? 0xFF000000u : 0u) | std::uint32_t(c[0]) << 16 | std::uint32_t(c[1]) << 8 | c[2];
  }
  // Rounds up to a multiple of 8: 61 becomes 64.
  const int padded = (w + 7) & ~7;
  // Odd heights put the last bottom-field row one line below the picture.
  FDib->SetSize(padded, h + (h & 1));
  FPBits = FDib->PBits();
  std::fill_n(FPBits, std::size_t(padded) * std::size_t(FDib->Height()), 0u);
  FBits = lpData + kHeader;
  FBitCount = std::int64_t(length - kHeader) * 8;
  std::int64_t pos = 0;
  const int top = h / 2;
  for (int row = 0; row < h; ++row) {
    const int line = row < top ? row * 2 : (row - top) * 2 + 1;
    std::uint32_t* out = FPBits + std::size_t(line) * std::size_t(padded);
    for (int x = 0; x < w;) {
      if (pos >= FBitCount) break;
      const int n = highestBit(PeekBits(pos, 8));
      // More leading zeros mean a longer length field: n of 6 or 7 gives 2 bits, 4 or 5 gives 6, 2
      // or 3 gives 10, and 0 or 1 gives 14.
      const int bits = 14 - 4 * (n / 2);
      int run = PeekBits(pos, bits);
      pos += bits;
      const int colour = PeekBits(pos, 2);
      pos += 2;
      // A zero length means the rest of the row; clipping longer runs keeps the fill inside it.
      if (run == 0 || run > w - x) run = w - x;
      std::fill_n(out + x, run, colours[colour]);
      x += run;
    }
    // Each coded row starts on a byte boundary.
    pos = (pos + 7) & ~std::int64_t(7);
  }
  FImfRect = RECT{0, 0, padded, h};
  FOrgRect = RECT{x1, y1, x1 + padded, y2};
  FSubRect = FOrgRect;
  (void)x2;
  return true;
}
