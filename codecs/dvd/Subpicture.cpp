/*
 * Decodes DVD sub-picture units and blends them onto planar pictures. ParseSubpicture walks the
 * chain of control sequences for area, colours, field offsets and timing; DrawSubpicture runs it
 * again on each call, then reads the run-length codes of the two interleaved fields and hands each
 * run to TDrawer. TDrawer cuts the run to the area and the picture, picks normal or highlight
 * colours and blends. No lock is taken, so callers must keep the unit unchanged meanwhile.
 */
#include "codecs/dvd/Subpicture.h"

#include <algorithm>
#include <cstring>

namespace {

// Big-endian; the caller makes sure that at + 1 lies inside d.
std::uint16_t be16(const std::vector<std::uint8_t>& d, std::size_t at) {
  return std::uint16_t(d[at] << 8 | d[at + 1]);
}

// Palette index and contrast of pixel value c in a record's colour and contrast bytes.
void colourOf(const std::uint8_t colCon[4], int c, int& index, int& contrast) {
  // Values 0 to 3 sit in byte 1 low, byte 1 high, byte 0 low and byte 0 high. With colCon[1] =
  // 0x10, value 1 has index 1.
  const int colour = c < 2 ? colCon[1] : colCon[0], alpha = c < 2 ? colCon[3] : colCon[2];
  const bool high = c % 2 == 1;
  index = high ? colour >> 4 : colour & 15;
  contrast = high ? alpha >> 4 : alpha & 15;
}

// old - floor(a (old - target) / 16)
std::uint8_t blend(std::uint8_t old, std::uint8_t target, int a) {
  const int d = a * (int(old) - int(target));
  // Division truncates towards zero, so a negative d is rounded by hand: 200 towards 224 with a =
  // 15 gives d = -360, q = -23 and 223. With a up to 15 the result never passes the target.
  const int q = d >= 0 ? d / 16 : -((-d + 15) / 16);
  return std::uint8_t(int(old) - q);
}

struct TRect {
  int x0, y0, x1, y1;  // right and bottom exclusive
  bool empty() const { return x1 <= x0 || y1 <= y0; }
};

// Keeps references to the record and palette and raw plane pointers, so all must outlive it.
class TDrawer {
 public:
  TDrawer(const TSpHli& rec, const std::uint8_t* hli, const TSubpicPalette& pal, std::uint8_t* y, std::uint8_t* u,
          std::uint8_t* v, int w, int h)
      : FRec(rec), FPal(pal), FY(y), FU(u), FV(v), FW(w), FH(h) {
    FArea = {rec.StartX, rec.StartY, rec.StopX, rec.StopY};
    if (hli) {
      std::memcpy(&FHli, hli, sizeof FHli);
      FHasHli = true;
      FHl = {std::max<int>(FHli.StartX, FArea.x0), std::max<int>(FHli.StartY, FArea.y0),
             std::min<int>(FHli.StopX, FArea.x1), std::min<int>(FHli.StopY, FArea.y1)};
    }
  }

  void run(int x, int y, int n, int c) {
    if (y < FArea.y0 || y >= FArea.y1 || y < 0 || y >= FH) return;
    int from = std::max({x, FArea.x0, 0}), to = std::min({x + n, FArea.x1, FW});
    if (from >= to) return;
    int index = 0, alpha = 0, hIndex = 0, hAlpha = 0;
    colourOf(FRec.ColCon, c, index, alpha);
    if (FHasHli) colourOf(FHli.ColCon, c, hIndex, hAlpha);
    if (alpha == 0) {
      // Transparent unless the highlight shows it.
      const bool touches = FHasHli && hAlpha != 0 && !FHl.empty() && y >= FHl.y0 && y <= FHl.y1 && from <= FHl.x1 &&
                           to - 1 >= FHl.x0;
      if (!touches) return;
    }
    for (int px = from; px < to; ++px) {
      const bool inHl = FHasHli && px >= FHl.x0 && px <= FHl.x1 && y >= FHl.y0 && y <= FHl.y1;
      const int a = inHl ? hAlpha : alpha;
      const std::uint8_t* p = FPal[inHl ? hIndex : index];
      std::uint8_t& luma = FY[std::size_t(y) * FW + px];
      luma = blend(luma, p[1], a);
      if (y % 2 == 0) {
        // Pixels 5 and 6 share chroma column 3, which is blended for each of them; the check below
        // stops the last pixel of a line from spilling into the next row.
        const int cx = (px + 1) / 2;
        if (cx >= FW / 2) continue;
        const std::size_t at = std::size_t(y / 2) * (FW / 2) + cx;
        FU[at] = blend(FU[at], p[3], a);
        FV[at] = blend(FV[at], p[2], a);
      }
    }
  }

  const TRect& area() const { return FArea; }

 private:
  const TSpHli& FRec;
  TSpHli FHli{};
  bool FHasHli = false;
  TRect FArea{}, FHl{};
  const TSubpicPalette& FPal;
  std::uint8_t *FY, *FU, *FV;
  int FW, FH;
};

}  // namespace

bool ParseSubpicture(TSubpicture& sp, TSpHli& record, std::uint32_t offset[2]) {
  // Results restart from zero on each parse, but rtStop is left alone, so an end set by the next
  // unit survives.
  record = {};
  offset[0] = offset[1] = 0;
  sp.bForced = false;
  const std::vector<std::uint8_t>& d = sp.data;
  if (d.size() < 4) return false;
  const std::uint32_t size = be16(d, 0), first = be16(d, 2);
  // A unit whose later bytes have not arrived fails here.
  if (size > d.size() || first > size) return false;
  std::uint32_t at = first;
  for (;;) {
    if (at + 4 > size) return true;
    const std::uint32_t delay = be16(d, at), next = be16(d, at + 2);
    if (next < first || next > size) return false;
    std::uint32_t pos = at + 4;
    bool ended = false;
    while (!ended) {
      if (pos >= size) return true;
      const std::uint8_t cmd = d[pos++];
      auto needs = [&](std::uint32_t n) { return pos + n <= size; };
      switch (cmd) {
        case 0x00: sp.bForced = true; break;
        case 0x01: sp.bForced = false; break;
        // The delay counts steps of 1024 ticks at 90 kHz: 9 gives 1000 * 1024 = 1,024,000 units of
        // 100 ns after the start.
        case 0x02: sp.rtStop = sp.rtStart + std::int64_t(double(delay) * 10000 / 90) * 1024; break;
        case 0x03:
          if (!needs(2)) return true;
          record.ColCon[0] = d[pos], record.ColCon[1] = d[pos + 1], pos += 2;
          break;
        case 0x04:
          if (!needs(2)) return true;
          record.ColCon[2] = d[pos], record.ColCon[3] = d[pos + 1], pos += 2;
          break;
        case 0x05:
          if (!needs(6)) return true;
          // Two 12-bit numbers share three bytes, and adding 1 makes the inclusive end exclusive:
          // 00 40 0D gives 4 and 14, ten pixels.
          record.StartX = std::uint16_t(d[pos] << 4 | d[pos + 1] >> 4);
          record.StopX = std::uint16_t(((d[pos + 1] & 15) << 8 | d[pos + 2]) + 1);
          record.StartY = std::uint16_t(d[pos + 3] << 4 | d[pos + 4] >> 4);
          record.StopY = std::uint16_t(((d[pos + 4] & 15) << 8 | d[pos + 5]) + 1);
          pos += 6;
          break;
        case 0x06:
          if (!needs(4)) return true;
          offset[0] = be16(d, pos), offset[1] = be16(d, pos + 2), pos += 4;
          break;
        default: ended = true; break;  // 0xFF or unknown
      }
    }
    // The last sequence points to itself; a link that goes back also ends the walk, so at only
    // grows and the loop ends.
    if (pos > next || size <= next || next == at) return true;
    at = next;
  }
}

void DrawSubpicture(TSubpicture& sp, const TSubpicPalette& palette, std::uint8_t* yy, std::uint8_t* uu,
                    std::uint8_t* vv, int w, int h) {
  TSpHli rec{};
  std::uint32_t offset[2];
  if (!ParseSubpicture(sp, rec, offset) || w <= 0 || h <= 0) return;
  const std::uint32_t first = be16(sp.data, 2);
  TDrawer draw(rec, sp.hli.size() >= sizeof(TSpHli) ? sp.hli.data() : nullptr, palette, yy, uu, vv, w, h);
  const TRect& area = draw.area();
  if (area.empty()) return;
  // Nibble positions of the two fields and where each one's data ends.
  std::uint32_t pos[2] = {offset[0] * 2, offset[1] * 2};
  // The first field's codes end where the second's begin, the second's at the first control
  // sequence.
  const std::uint32_t end[2] = {offset[1] * 2, first * 2};
  const std::size_t nibbles = sp.data.size() * 2;
  int field = 0, x = area.x0, y = area.y0;
  auto nibble = [&](int f) -> int {
    const std::uint32_t p = pos[f]++;
    if (p >= nibbles) return 0;
    const std::uint8_t b = sp.data[p / 2];
    return p % 2 ? b & 15 : b >> 4;
  };
  while (y < area.y1 && pos[field] < end[field] && pos[field] < nibbles) {
    // 4, 8, 12 or 16 bits: each step reads on only while the code is below its bound.
    int code = nibble(field);
    // Small codes are longer: 0x29 takes two nibbles and means 10 pixels of value 1; 0x0001 takes
    // four and, with n = 0, fills the line.
    if (code < 0x4) {
      code = code << 4 | nibble(field);
      if (code < 0x10) {
        code = code << 4 | nibble(field);
        if (code < 0x40) code = code << 4 | nibble(field);
      }
    }
    const int n = code >> 2, c = code & 3;
    const bool toEnd = n == 0;
    const int len = toEnd ? area.x1 - x : n;
    draw.run(x, y, len, c);
    x += len;
    if (toEnd || x >= area.x1) {
      // Each line starts on a whole byte, and lines alternate between the fields.
      if (pos[field] % 2) ++pos[field];
      ++y;
      x = area.x0;
      field ^= 1;
    }
  }
}
