/*
 * Turns one sub-picture unit into 32-bit pixels. Decode first reads the control sequences for the
 * rectangle, the colours and the start of each of the two fields, then gets buffers of that size
 * and unpacks the run-length codes, taking lines from the fields in turn. FSubRect gives both the
 * place of the picture and the row width of lpPixels, so trimming and resizing must change the two
 * together. lpPixels owns nothing: it points into lpTemp1 after decoding and into lpTemp2 after
 * trimming.
 */
#include "subtitles/picture/VobSubImage.h"

#include <algorithm>
#include <new>

namespace {
// The rectangle's corners are 12-bit values.
constexpr int kMaxSide = 4096;
int width(const RECT& r) { return r.right - r.left; }
int height(const RECT& r) { return r.bottom - r.top; }
std::uint16_t be16(const std::uint8_t* p) { return std::uint16_t(p[0] << 8 | p[1]); }
}  // namespace

TVobSubImage::TVobSubImage() = default;

void TVobSubImage::Invalidate() { iLang = iIdx = -1; }

void TVobSubImage::FreePixels() {
  lpTemp1 = {};
  lpTemp2 = {};
  org = SIZE{0, 0};
  lpPixels = nullptr;
}

bool TVobSubImage::AllocPixels(int w, int h) {
  if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide) return false;
  // The margin of ten leaves room for the border of one pixel per side that TrimSubImage adds in
  // lpTemp2.
  const std::size_t n = std::size_t(w + 10) * std::size_t(h + 10);
  // The buffers only grow. A smaller picture reuses them and clears just its own w * h pixels,
  // since rows are packed at width w; org therefore keeps the size of the last allocation.
  if (n > lpTemp1.size()) {
    FreePixels();
    try {
      lpTemp1.assign(n, 0);
      lpTemp2.assign(n, 0);
    } catch (const std::bad_alloc&) {
      FreePixels();
      return false;
    }
    org = SIZE{w, h};
  } else {
    std::fill_n(lpTemp1.begin(), std::size_t(w) * std::size_t(h), 0u);
  }
  lpPixels = lpTemp1.data();
  return true;
}

void TVobSubImage::GetPacketInfo(const std::uint8_t* lpData, int packetsize, int datasize) {
  FSubdelay = 0;
  paletteWord = contrastWord = 0;
  int i = datasize, next = 0;
  // Follows each sequence's link forwards only. A link to the sequence itself or to an earlier one
  // ends the walk, so it cannot loop forever.
  do {
    if (i < 0 || i + 4 > packetsize) break;
    const int delay = be16(lpData + i);
    next = be16(lpData + i + 2);
    if (next > packetsize || next < datasize) return;
    i += 4;
    for (bool more = true; more && i < packetsize;) {
      const std::uint8_t command = lpData[i++];
      // A command whose arguments would reach the unit's end ends the sequence.
      auto has = [&](int n) {
        if (i + n < packetsize) return true;
        i = packetsize;
        return false;
      };
      switch (command) {
        case 0x00: fForced = true; break;
        case 0x01: fForced = false; break;
        // The delay is scaled by 1024 / 90 in 64 bits: 100 gives 102400 / 90 = 1137.
        case 0x02: FSubdelay = std::int64_t(delay) * 1024 / 90; break;
        case 0x03:
          if (!has(2)) break;
          paletteWord = be16(lpData + i), i += 2;
          break;
        case 0x04:
          if (!has(2)) break;
          contrastWord = be16(lpData + i), i += 2;
          break;
        case 0x05: {
          if (!has(6)) break;
          const std::uint8_t* p = lpData + i;
          // Two 12-bit values share three bytes: 00 02 CF gives x1 = 0 and x2 = 0x2CF = 719. The
          // stored corner is inclusive, hence the + 1 below, which makes right 720.
          const int x1 = p[0] << 4 | p[1] >> 4, x2 = (p[1] & 0xF) << 8 | p[2];
          const int y1 = p[3] << 4 | p[4] >> 4, y2 = (p[4] & 0xF) << 8 | p[5];
          FSubRect = RECT{x1, y1, x2 + 1, y2 + 1};
          i += 6;
          break;
        }
        case 0x06:
          if (!has(4)) break;
          nOffset[0] = be16(lpData + i), nOffset[1] = be16(lpData + i + 2);
          i += 4;
          break;
        default: more = false; break;
      }
    }
  } while (next >= i && i < packetsize && (i = next, true));
  // The lowest four bits belong to colour 0: a palette word of 0x3F21 gives colour 0 entry 1 and
  // colour 3 entry 3.
  for (int c = 0; c < 4; ++c) {
    FSubpal[c].pal = std::uint8_t((paletteWord >> (4 * c)) & 0xF);
    FSubpal[c].tr = std::uint8_t((contrastWord >> (4 * c)) & 0xF);
  }
}

int TVobSubImage::GetNibble(const std::uint8_t* lpData, int size) {
  std::uint16_t& off = nOffset[nPlane];
  // Past the unit's end reads as zero but still advances, so the field loop ends.
  const int byte = off < size ? lpData[off] : 0;
  int nibble;
  if (fAligned) {
    nibble = byte >> 4;
  } else {
    nibble = byte & 0xF;
    // The offset moves on only after the low half, so two calls share a byte, high half first.
    ++off;
  }
  fAligned = !fAligned;
  return nibble;
}

// Takes x and y in the coordinates of FSubRect and cuts the run to it, so runs or lines beyond the
// rectangle write nothing outside the buffer.
void TVobSubImage::DrawPixels(int x, int y, int length, int colorid) {
  const RECT& r = FSubRect;
  if (length <= 0 || y < r.top || y >= r.bottom || x >= r.right || x + length <= r.left) return;
  if (x < r.left) length -= r.left - x, x = r.left;
  length = std::min(length, int(r.right - x));
  std::uint32_t c;
  if (fCustomPal) {
    // Custom colours are used as they are, alpha included; the unit's contrast has no effect on
    // them.
    c = cuspal ? cuspal[colorid & 3] : 0;
  } else {
    const std::uint32_t p = orgpal ? orgpal[FSubpal[colorid].pal] : 0;
    // Widens 0..15 to 0..255. Nearly opaque becomes opaque: 11 gives 187 and so 255, while 10
    // stays at 170.
    std::uint32_t alpha = std::uint32_t(FSubpal[colorid].tr) * 17;
    if (alpha > 180) alpha = 255;
    std::uint32_t rgb = p & 0xFFFFFF;
    const std::uint32_t b = p & 0xFF, g = (p >> 8) & 0xFF, red = (p >> 16) & 0xFF;
    // Light greys become pure white: 0xC8C8C8 does, 0xB4B4B4 (180) does not.
    if (b == g && g == red && b > 180) rgb = 0xFFFFFF;
    c = alpha << 24 | rgb;
  }
  std::fill_n(lpPixels + std::size_t(y - r.top) * std::size_t(width(r)) + std::size_t(x - r.left), length, c);
}

bool TVobSubImage::Decode(const std::uint8_t* lpData, int packetsize, int datasize, bool afCustomPal, int atridx,
                          const std::uint32_t* aorgpal, const std::uint32_t* acuspal, bool fTrim) {
  if (!lpData || packetsize < 4) return false;
  GetPacketInfo(lpData, packetsize, datasize);
  const int w = width(FSubRect), h = height(FSubRect);
  if (!AllocPixels(w, h)) return false;
  orgpal = aorgpal;
  cuspal = acuspal;
  fCustomPal = afCustomPal;
  tridx = atridx;
  nPlane = 0;
  fAligned = 1;
  int x = FSubRect.left, y = FSubRect.top;
  const int end = std::min(datasize, packetsize);
  // The first field ends where the second begins, and the second ends at the control data. The
  // test looks at the field whose line comes next.
  while ((nPlane == 0 && nOffset[0] < nOffset[1]) || (nPlane == 1 && nOffset[1] < end)) {
    int code = GetNibble(lpData, end);
    bool lineEnd = false;
    // A small value means the code is longer. Nibble B alone is a run of 2 in colour 3; 1 then 5
    // make 0x15, a run of 5 in colour 1.
    if (code < 0x4) {
      code = code << 4 | GetNibble(lpData, end);
      if (code < 0x10) {
        code = code << 4 | GetNibble(lpData, end);
        if (code < 0x40) {
          code = code << 4 | GetNibble(lpData, end);
          lineEnd = code < 0x100;  // four nibbles without a run: to the end of the line
        }
      }
    }
    const int colour = code & 3;
    if (!lineEnd) {
      const int run = code >> 2;
      DrawPixels(x, y, run, colour);
      x += run;
      lineEnd = x >= FSubRect.right;
    }
    if (lineEnd) {
      if (x < FSubRect.right) DrawPixels(x, y, FSubRect.right - x, colour);
      // Lines start on a whole byte, so a left-over half is skipped. fAligned serves both fields
      // and must be set again before the switch.
      if (!fAligned) GetNibble(lpData, end);
      x = FSubRect.left;
      ++y;
      nPlane = std::uint16_t(1 - nPlane);
    }
  }
  // Data that ends early shortens the picture to the lines completed.
  FSubRect.bottom = std::min<LONG>(y, FSubRect.bottom);
  if (fTrim) TrimSubImage();
  return true;
}

void TVobSubImage::TrimSubImage() {
  const int w = width(FSubRect), h = height(FSubRect);
  if (w <= 0 || h <= 0 || !lpPixels) return;
  int left = w, right = -1, top = h, bottom = -1;
  for (int y = 0; y < h; ++y) {
    const std::uint32_t* row = lpPixels + std::size_t(y) * std::size_t(w);
    for (int x = 0; x < w; ++x) {
      if (!(row[x] >> 24)) continue;
      left = std::min(left, x), right = std::max(right, x);
      top = std::min(top, y), bottom = std::max(bottom, y);
    }
  }
  // A wholly transparent picture keeps its rectangle and pixels.
  if (right < 0) return;
  const int bw = right - left + 1, bh = bottom - top + 1, ow = bw + 2;
  std::fill_n(lpTemp2.begin(), std::size_t(ow) * std::size_t(bh + 2), 0u);
  for (int y = 0; y < bh; ++y)
    std::copy_n(lpPixels + std::size_t(top + y) * std::size_t(w) + std::size_t(left), bw,
                lpTemp2.begin() + std::ptrdiff_t(std::size_t(y + 1) * std::size_t(ow) + 1));
  lpPixels = lpTemp2.data();
  const LONG l = FSubRect.left, t = FSubRect.top;
  // One pixel wider on each side, to match the transparent border: the width is right - left + 3,
  // which equals ow.
  FSubRect = RECT{l + left - 1, t + top - 1, l + right + 2, t + bottom + 2};
}

void TVobSubImage::ResizeSubImage(int Width, int Height) {
  const int w = width(FSubRect), h = height(FSubRect);
  // Only shrinks; a larger size leaves the picture as it was. Rows can then be packed in place
  // from the top, because a row never moves past its source.
  if (!lpPixels || Width <= 0 || Height <= 0 || w < Width || h < Height) return;
  for (int y = 0; y < Height; ++y)
    std::copy_n(lpPixels + std::size_t(y) * std::size_t(w), Width, lpPixels + std::size_t(y) * std::size_t(Width));
  // Keeps the horizontal centre: 100..300 cut to a width of 100 becomes 150..250.
  FSubRect.left = (FSubRect.left + FSubRect.right - Width) / 2;
  FSubRect.right = FSubRect.left + Width;
}
