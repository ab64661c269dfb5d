/*
 * Computes, one sample at a time, what the picture conversions should produce, so that faster
 * routines can be compared with it. One function turns a packed or planar source into three
 * planes, the other turns planes into a packed or planar picture; both start from buffers filled
 * with 0x55 and write just the bytes a conversion is expected to touch. Small helpers settle how
 * many columns count, which memory row a picture row lands in, and which rounding applies. In the
 * output direction the processor flags choose between formulas, because the SIMD routines round
 * differently from the plain ones.
 */
#include "video/picture/tests/ConversionReference.h"

#include <algorithm>
#include "tests/support/TestChildProcess.h"
#include "video/picture/ColorConvert.h"

namespace {

using Byte = std::uint8_t;

// Flipping is its own inverse, so the same call serves source and target rows: row 0 of 10 maps to
// 9, and 9 to 0.
int memRow(int r, int rows, bool up) { return up ? rows - 1 - r : r; }
// An odd width is rounded up when both strides have room for the additional pixel, otherwise down:
// 5 with strides of 6 gives 6, 41 with strides of 41 gives 40.
int evenUp(int width, int a, int b) { return ((width + 1) & ~1) <= std::min(a, b) ? (width + 1) & ~1 : width & ~1; }
Byte avg(int a, int b) { return Byte((a + b + 1) >> 1); }

// No clamp is needed: the weights sum to 220, so the result runs from 16 for black to 235 for
// white.
Byte lumaOf(int r, int g, int b) { return Byte(((66 * r + 129 * g + 25 * b) >> 8) + 16); }

// Table formula of the plain routines.
Byte clamp13(long s) { return s < 0 ? 0 : s >= 256 * 8192 ? 255 : Byte(s >> 13); }
// Thirteen fraction bits, cut off rather than rounded: Y = 235 with grey chroma gives 2088165 >>
// 13 = 254. Sums are limited before the shift, so negative ones end at 0.
void plainRgb(int Y, int U, int V, Byte& b, Byte& g, Byte& r) {
  const long y = 9535L * (Y - 16);
  b = clamp13(y + 16531L * (U - 128));
  g = clamp13(y - 3203L * (U - 128) - 6660L * (V - 128));
  r = clamp13(y + 13074L * (V - 128));
}
// 16-bit saturating formula of the MMX member.
int sat(int x) { return std::clamp(x, -32768, 32767); }
Byte clip(int x) { return Byte(std::clamp(x, 0, 255)); }
// Six fraction bits in 16-bit arithmetic. Y = 255 with U = 255 adds 17686 and 16383 to 34069,
// which saturates to 32767 and still clips to 255; a wrapping sum would turn negative and give 0.
void mmxRgb(int Y, int U, int V, Byte& b, Byte& g, Byte& r) {
  const int t = (Y - 16) * 74, u = U - 128, v = V - 128;
  b = clip(sat(t + u * 129) >> 6);
  g = clip(sat(t - sat(u * 25 + v * 52)) >> 6);
  r = clip(sat(t + v * 102) >> 6);
}

// The default of 2 covers packed YUV and 16-bit RGB. Planar codes would land there as well, so
// PackedBytes handles them before asking.
int bppOf(std::uint32_t layout) {
  switch (layout) {
    case csBGR24: case csBGR24DIB: return 3;
    case csBGRA32: case csBGRA32In: case csABGR32: case csRGBA32: return 4;
    default: return 2;
  }
}

}  // namespace

// Has ffmpeg render a single synthetic frame to its standard output. An empty array means the
// program did not start or Wait returned something other than 0, so callers have to test for it.
QByteArray RawTestFrame(const QString& pixFmt, int width, int height) {
  TestChildProcess p;
  const QStringList args{"-v", "error", "-nostdin", "-f", "lavfi", "-i",
                         QStringLiteral("testsrc2=size=%1x%2").arg(width).arg(height), "-frames:v", "1", "-pix_fmt",
                         pixFmt, "-f", "rawvideo", "-"};
  QByteArray out;
  if (!p.Start("ffmpeg", args, {}, true)) return {};
  return p.Wait(30000, &out) == 0 ? out : QByteArray();
}

std::size_t PackedBytes(std::uint32_t code, int stridePixels, int height) {
  const std::uint32_t layout = code & ~csBottomUp;
  // Chroma rows round up while the chroma stride rounds down: stride 41 and height 11 need 451 + 2
  // * 20 * 6 + 16 = 707 bytes. The 16 bytes at the end belong to no row and reveal writes past the
  // picture.
  if (layout == csYV12 || layout == csI420 || layout == csNV12)
    return std::size_t(stridePixels) * height + 2 * std::size_t(stridePixels / 2) * ((height + 1) / 2) + 16;
  return std::size_t(stridePixels) * bppOf(layout) * height + 16;
}

// The flags parameter has no name because this direction gives the same result for all flag sets.
TRefPlanes RefToYV12(const Byte* src, int width, int height, int srcStride, int dstStride, std::uint32_t code,
                     std::uint32_t) {
  TRefPlanes o;
  o.width = width, o.height = height, o.yStride = dstStride;
  // Plane sizes and fill have to agree with the planes the tests hand to the real conversion,
  // since whole vectors are compared.
  o.y.assign(std::size_t(dstStride) * (height + 1), 0x55);
  o.u.assign(std::size_t(dstStride / 2) * (height / 2 + 1), 0x55);
  o.v = o.u;
  const bool up = code & csBottomUp;
  const std::uint32_t layout = code & ~csBottomUp;
  // Odd sizes have chroma of their own for the last column and row; planar sources are tight.
  const int cs = dstStride / 2, area = width * height, cw = (width + 1) / 2, ch = (height + 1) / 2, cplane = cw * ch;
  auto Y = [&](int x, int r) -> Byte& { return o.y[std::size_t(r) * dstStride + x]; };
  auto U = [&](int x, int r) -> Byte& { return o.u[std::size_t(r) * cs + x]; };
  auto V = [&](int x, int r) -> Byte& { return o.v[std::size_t(r) * cs + x]; };
  if (layout == csYV12 || layout == csI420 || layout == csYV12Rows) {
    // Step 2's block copies read an unflipped source.
    const bool flip = up && !(code == csYV12 && width == srcStride && width == dstStride && width % 2 == 0 && height % 2 == 0);
    const Byte* first = src + area;
    const Byte* second = first + cplane;
    // I420 stores U first; the two other layouts in this branch store V first.
    const Byte* su = layout == csI420 ? first : second;
    const Byte* sv = layout == csI420 ? second : first;
    for (int r = 0; r < height; ++r)
      for (int x = 0; x < width; ++x) Y(x, memRow(r, height, flip)) = src[std::size_t(r) * width + x];
    // At width 41 and stride 41 a source row has 21 samples but a target row holds 20: the last
    // one is dropped, while source rows still advance by 21.
    for (int r = 0; r < ch; ++r)
      for (int x = 0; x < std::min(cw, cs); ++x) {
        U(x, memRow(r, ch, flip)) = su[std::size_t(r) * cw + x];
        V(x, memRow(r, ch, flip)) = sv[std::size_t(r) * cw + x];
      }
    return o;
  }
  if (layout == csNV12) {
    for (int r = 0; r < height; ++r)
      for (int x = 0; x < width; ++x) Y(x, memRow(r, height, up)) = src[std::size_t(r) * width + x];
    for (int r = 0; r < ch; ++r)
      for (int x = 0; x < std::min(cw, cs); ++x) {
        U(x, memRow(r, ch, up)) = src[area + std::size_t(r) * 2 * cw + 2 * x];
        V(x, memRow(r, ch, up)) = src[area + std::size_t(r) * 2 * cw + 2 * x + 1];
      }
    return o;
  }
  // Packed and RGB: 2x2 blocks of the source, the source row r read bottom-up when asked.
  const bool rgb16 = layout == csRGB555 || layout == csRGB565;
  const int bpp = bppOf(layout);
  // 16-bit sources are packed to the width, not the stride. The DIB layout pads rows to four
  // bytes: a stride of 5 pixels takes 120 bits, rounded up to 128, or 16 bytes.
  const std::size_t stride = rgb16 ? std::size_t(width) * 2
                             : layout == csBGR24DIB ? std::size_t((srcStride * 24 + 31) & ~31) / 8
                                                    : std::size_t(srcStride) * bpp;
  // 16-bit sources take every column; the others their pairs, and an RGB column past the pairs
  // as a pair of itself.
  const int pairs = rgb16 ? width : evenUp(width, srcStride, dstStride);
  // A lone last column is converted if the target has a chroma sample for it. Width and source
  // stride 41 give 40 paired columns; a target stride of 42 has 21 samples and takes column 40, a
  // stride of 41 has 20 and does not.
  const bool edge = !rgb16 && bpp > 2 && pairs < width && pairs / 2 < cs;
  const int w = edge ? width : pairs;
  // Here the source row is flipped and the target is filled top-down, the reverse of the planar
  // branches, which flip the target row.
  auto pix = [&](int x, int r) { return src + std::size_t(memRow(r, height, up)) * stride + std::size_t(x) * bpp; };
  // Short channels are moved to the top of a byte with zeros below, so a full 5-bit channel reads
  // as 248, not 255.
  auto rgbAt = [&](int x, int r, int& R, int& G, int& B) {
    const Byte* p = pix(x, r);
    switch (layout) {
      case csRGB555: case csRGB565: {
        const int v = p[0] | (p[1] << 8);
        if (layout == csRGB565) R = (v >> 8) & 0xF8, G = (v >> 3) & 0xFC, B = (v << 3) & 0xF8;
        else R = (v >> 7) & 0xF8, G = (v >> 2) & 0xF8, B = (v << 3) & 0xF8;
        break;
      }
      case csABGR32: B = p[1], G = p[2], R = p[3]; break;
      case csRGBA32: R = p[0], G = p[1], B = p[2]; break;
      default: B = p[0], G = p[1], R = p[2]; break;
    }
  };
  // Blocks of 2x2; an odd last row or column counts twice in its block.
  for (int r = 0; r < height; r += 2)
    for (int x = 0; x < w; x += 2) {
      const int r1 = std::min(r + 1, height - 1), x1 = x + 1 < w ? x + 1 : x;
      if (layout == csYUY2 || layout == csUYVY || layout == csYVYU) {
        const int y0 = layout == csUYVY ? 1 : 0, c0 = layout == csUYVY ? 0 : 1;
        const Byte* a = pix(x, r);
        const Byte* b = pix(x, r1);
        Y(x, r) = a[y0], Y(x + 1, r) = a[y0 + 2], Y(x, r1) = b[y0], Y(x + 1, r1) = b[y0 + 2];
        // Packed chroma already has half the horizontal resolution, so just the two rows are
        // averaged, rounding up.
        Byte first = avg(a[c0], b[c0]), second = avg(a[c0 + 2], b[c0 + 2]);
        if (layout == csYVYU) std::swap(first, second);
        U(x / 2, r / 2) = first, V(x / 2, r / 2) = second;
        continue;
      }
      // Each chroma sample comes from the sums of four pixels. At an odd edge a pixel is counted
      // twice, so the shift by 10 (4 pixels times 256) stays right.
      int rs = 0, gs = 0, bs = 0;
      for (int k = 0; k < 4; ++k) {
        int R, G, B;
        const int px = k % 2 ? x1 : x, py = k / 2 ? r1 : r;
        rgbAt(px, py, R, G, B);
        Y(px, py) = lumaOf(R, G, B);
        rs += R, gs += G, bs += B;
      }
      // The luma above is already written when the block has no chroma sample to go to, as for
      // column 40 of a 16-bit source at stride 41.
      if (x / 2 >= cs) continue;
      // A block of pure blue has bs = 1020, and 112 * 1020 = 114240, shifted by 10, is 111, so U
      // becomes 239.
      U(x / 2, r / 2) = Byte(((112 * bs - 38 * rs - 74 * gs) >> 10) + 128);
      V(x / 2, r / 2) = Byte(((112 * rs - 94 * gs - 18 * bs) >> 10) + 128);
    }
  return o;
}

Bytes RefFromYV12(const TRefPlanes& p, bool shift, int width, int height, int dstStride, std::uint32_t code,
                  std::uint32_t flags) {
  const std::uint32_t layout = code & ~csBottomUp;
  const bool up = code & csBottomUp;
  Bytes o(PackedBytes(code, dstStride, height), 0x55);
  const int ss = p.yStride, cs = ss / 2;
  auto Yat = [&](int x, int r) { return int(p.y[std::size_t(r) * ss + x]); };
  auto Uat = [&](int x, int r) { return int(p.u[std::size_t(r) * cs + x]); };
  auto Vat = [&](int x, int r) { return int(p.v[std::size_t(r) * cs + x]); };
  const bool mmx = flags & cpuMMX, sse = flags & cpuSSE;
  // The interpolating path needs all of this together; code is compared whole, so bottom-up YUY2
  // takes the general path below.
  if (code == csYUY2 && (mmx || sse) && dstStride % 8 == 0 && ss % 8 == 0 && width % 2 == 0 && height % 2 == 0) {
    const int ch = height / 2;
    for (int r = 0; r < (height & ~1); ++r) {
      // An even row leans on the chroma row above, an odd one on the row below. The first and last
      // chroma rows are used unmixed, which also keeps far inside the plane.
      const int j = r / 2, far = (r & 1) ? j + 1 : j - 1;
      const bool mix = j >= 1 && j <= ch - 2;
      for (int x = 0; x < (width & ~1); x += 2) {
        // With SSE the 3:1 mix is built from two rounding averages, with 1 taken off between them.
        // For f = 2 and n = 0 that gives 0, where the exact formula gives 1, so the two need
        // separate expectations.
        auto mixed = [&](auto at) {
          const int n = at(x / 2, j);
          if (!mix) return n;
          const int f = at(x / 2, far);
          if (!sse) return (f + 3 * n + 2) >> 2;
          const int m = std::max(((f + n + 1) >> 1) - 1, 0);
          return (m + n + 1) >> 1;
        };
        Byte* d = &o[std::size_t(r) * dstStride * 2 + std::size_t(x) * 2];
        d[0] = Byte(Yat(x, r)), d[1] = Byte(mixed(Uat)), d[2] = Byte(Yat(x + 1, r)), d[3] = Byte(mixed(Vat));
      }
    }
    return o;
  }
  if (layout == csYV12 || layout == csI420 || layout == csNV12) {
    const int sh = shift ? 1 : 0;
    const std::size_t area = std::size_t(dstStride) * height;
    for (int r = 0; r < height; ++r)
      for (int x = 0; x < width; ++x) o[std::size_t(memRow(r, height, up)) * dstStride + x] = Byte(Yat(x, r));
    const int ch = (height + 1) / 2, full = std::min({(width + 1) / 2, cs, dstStride / 2});
    // Shifted chroma takes an odd width's last sample only where its row holds one more.
    const int cw = shift && width % 2 ? std::min(full, cs - 1) : full;
    // The bound on cw keeps an odd width's shifted read inside its row. With an even width and no
    // spare stride the last read takes the first sample of the next row, so the planes need one
    // chroma row more than the picture.
    for (int r = 0; r < ch; ++r)
      for (int x = 0; x < cw; ++x) {
        const std::size_t row = memRow(r, ch, up);
        const Byte u = Byte(Uat(x + sh, r)), v = Byte(Vat(x + sh, r));
        if (layout == csNV12) {
          o[area + row * dstStride + 2 * x] = u;
          o[area + row * dstStride + 2 * x + 1] = v;
        } else {
          const std::size_t second = area, third = area + std::size_t(ch) * (dstStride / 2);
          o[(layout == csI420 ? second : third) + row * (dstStride / 2) + x] = u;
          o[(layout == csI420 ? third : second) + row * (dstStride / 2) + x] = v;
        }
      }
    return o;
  }
  const int bpp = bppOf(layout);
  const bool rgb16 = layout == csRGB555 || layout == csRGB565;
  const int pairs = rgb16 ? width : evenUp(width, ss, dstStride);
  const bool edge = !rgb16 && bpp > 2 && pairs < width && pairs / 2 < cs;
  const int w = edge ? width : pairs;
  // Columns the MMX member writes: all, or only whole groups of 16 when the stride is short.
  const bool useMmx = mmx && (layout == csBGR24 || layout == csBGRA32);
  // Width 40 at stride 41 cannot hold three groups of 16, so 32 columns use the MMX formula and
  // the remaining 8 the plain one. At stride 48 or more all 40 use the MMX formula.
  const int mmxCols = std::size_t(dstStride) * bpp < std::size_t((pairs + 15) & ~15) * bpp ? pairs & ~15 : pairs;
  for (int r = 0; r < height; r += 2) {
    for (int rr = r; rr < std::min(r + 2, height); ++rr) {
      Byte* row = &o[std::size_t(memRow(rr, height, up)) * dstStride * bpp];
      // The carry starts at zero in each row, so rows do not depend on one another.
      int carry[3] = {0, 0, 0};
      for (int x = 0; x < w; ++x) {
        // A 16-bit target at width 41 and stride 41 asks for chroma sample 20 of 20, so the last
        // sample, 19, is repeated.
        const int c = std::min(x / 2, std::max(cs - 1, 0));
        const int Y = Yat(x, rr), U = Uat(c, rr / 2), V = Vat(c, rr / 2);
        Byte* d = row + std::size_t(x) * bpp;
        switch (layout) {
          case csYUY2: case csYVYU: case csUYVY: {
            const bool uyvy = layout == csUYVY;
            d[uyvy ? 1 : 0] = Byte(Y);
            if (x % 2 == 0) d[uyvy ? 0 : 1] = Byte(layout == csYVYU ? V : U);
            else d[uyvy ? 0 : 1] = Byte(layout == csYVYU ? U : V);
            break;
          }
          case csRGB555: case csRGB565: {
            const long y = 9535L * (Y - 16);
            const long sums[3] = {y + 16531L * (U - 128), y - 3203L * (U - 128) - 6660L * (V - 128),
                                  y + 13074L * (V - 128)};
            int c[3];
            for (int k = 0; k < 3; ++k) {
              // The low three bits of each channel pass to the next pixel as a simple dither: a
              // value of 101 adds 5 to its right neighbour. The carry is taken from the value
              // before clamping.
              const int v = int(sums[k] >> 13) + (carry[k] & 7);
              carry[k] = v;
              c[k] = std::clamp(v, 0, 255);
            }
            // White fills all colour bits, 0xFFFF for 565 and 0x7FFF for 555, and the word is
            // stored low byte first.
            const int word = layout == csRGB565 ? ((c[2] << 8) & 0xF800) | ((c[1] << 3) & 0x07E0) | (c[0] >> 3)
                                                : ((c[2] << 7) & 0x7C00) | ((c[1] << 2) & 0x03E0) | (c[0] >> 3);
            d[0] = Byte(word), d[1] = Byte(word >> 8);
            break;
          }
          default: {
            Byte b, g, rc;
            if (useMmx && x < mmxCols) mmxRgb(Y, U, V, b, g, rc);
            else plainRgb(Y, U, V, b, g, rc);
            // Byte positions of blue, green and red in a pixel. The byte left over in the
            // four-byte layouts is written as 0: the first for csABGR32, the last for the others.
            const int off[3] = {layout == csABGR32 ? 1 : layout == csRGBA32 ? 2 : 0, layout == csABGR32 ? 2 : 1,
                                layout == csABGR32 ? 3 : layout == csRGBA32 ? 0 : 2};
            d[off[0]] = b, d[off[1]] = g, d[off[2]] = rc;
            if (bpp == 4) d[layout == csABGR32 ? 0 : 3] = 0;
          }
        }
      }
    }
  }
  return o;
}
