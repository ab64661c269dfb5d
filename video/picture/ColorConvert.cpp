#include "video/picture/ColorConvert.h"

#include <array>
#include <cstring>

namespace {

// BT.601 studio range, 13 fractional bits.
struct TYuvTables {
  std::array<std::int32_t, 256> y, ub, ug, vg, vr;
  TYuvTables() {
    for (int i = 0; i < 256; ++i) {
      y[size_t(i)] = 9535 * (i - 16);
      ub[size_t(i)] = 16531 * (i - 128);
      ug[size_t(i)] = 3203 * (i - 128);
      vg[size_t(i)] = 6660 * (i - 128);
      vr[size_t(i)] = 13074 * (i - 128);
    }
  }
};
const TYuvTables kTables;

inline std::uint8_t clamp13(std::int32_t s) { return s < 0 ? 0 : s >= 256 * 8192 ? 255 : std::uint8_t(s >> 13); }

struct TPlanes {
  const std::uint8_t* y;
  const std::uint8_t* u;
  const std::uint8_t* v;
  int yStride, cStride;
  const std::uint8_t* Y(int row) const { return y + std::ptrdiff_t(row) * yStride; }
  const std::uint8_t* U(int row) const { return u + std::ptrdiff_t(row / 2) * cStride; }
  const std::uint8_t* V(int row) const { return v + std::ptrdiff_t(row / 2) * cStride; }
};

// Destination row of picture row r, top-down or bottom-up.
inline int destRow(int r, int height, bool bottomUp) { return bottomUp ? height - 1 - r : r; }

void planarCopy(const TPlanes& s, std::uint8_t* dest, int width, int height, int dstStride, bool bottomUp,
                bool uFirst) {
  const int cw = width / 2, ch = height / 2, cs = dstStride / 2;
  std::uint8_t* first = dest + std::ptrdiff_t(dstStride) * height;
  std::uint8_t* second = first + std::ptrdiff_t(ch) * cs;
  std::uint8_t* dU = uFirst ? first : second;
  std::uint8_t* dV = uFirst ? second : first;
  for (int r = 0; r < height; ++r)
    std::memcpy(dest + std::ptrdiff_t(destRow(r, height, bottomUp)) * dstStride, s.Y(r), size_t(width));
  for (int r = 0; r < ch; ++r) {
    const std::ptrdiff_t at = std::ptrdiff_t(destRow(r, ch, bottomUp)) * cs;
    std::memcpy(dU + at, s.u + std::ptrdiff_t(r) * s.cStride, size_t(cw));
    std::memcpy(dV + at, s.v + std::ptrdiff_t(r) * s.cStride, size_t(cw));
  }
}

void nv12(const TPlanes& s, std::uint8_t* dest, int width, int height, int dstStride, bool bottomUp) {
  const int ch = height / 2;
  for (int r = 0; r < height; ++r)
    std::memcpy(dest + std::ptrdiff_t(destRow(r, height, bottomUp)) * dstStride, s.Y(r), size_t(width));
  std::uint8_t* uv = dest + std::ptrdiff_t(dstStride) * height;
  for (int r = 0; r < ch; ++r) {
    std::uint8_t* d = uv + std::ptrdiff_t(destRow(r, ch, bottomUp)) * dstStride;
    const std::uint8_t* u = s.u + std::ptrdiff_t(r) * s.cStride;
    const std::uint8_t* v = s.v + std::ptrdiff_t(r) * s.cStride;
    for (int i = 0; i < width / 2; ++i) {
      d[2 * i] = u[i];
      d[2 * i + 1] = v[i];
    }
  }
}

// Packed 4:2:2 with the byte positions of Y0, U, Y1 and V in each 4-byte group.
void packed422(const TPlanes& s, std::uint8_t* dest, int width, int height, int dstStride, bool bottomUp, int y0,
               int u, int y1, int v) {
  for (int r = 0; r < height; ++r) {
    std::uint8_t* d = dest + std::ptrdiff_t(destRow(r, height, bottomUp)) * dstStride * 2;
    const std::uint8_t* ys = s.Y(r);
    const std::uint8_t* us = s.U(r);
    const std::uint8_t* vs = s.V(r);
    for (int i = 0; i < width / 2; ++i, d += 4) {
      d[y0] = ys[2 * i];
      d[y1] = ys[2 * i + 1];
      d[u] = us[i];
      d[v] = vs[i];
    }
  }
}

// RGB with the byte positions of B, G, R (and alpha, written 0; -1: none) in each pixel.
void rgb(const TPlanes& s, std::uint8_t* dest, int width, int height, int dstStride, bool bottomUp, int bpp, int b,
         int g, int rr, int a) {
  const TYuvTables& t = kTables;
  for (int r = 0; r < height; ++r) {
    std::uint8_t* d = dest + std::ptrdiff_t(destRow(r, height, bottomUp)) * dstStride * bpp;
    const std::uint8_t* ys = s.Y(r);
    const std::uint8_t* us = s.U(r);
    const std::uint8_t* vs = s.V(r);
    for (int i = 0; i < width; ++i, d += bpp) {
      const std::int32_t y = t.y[ys[i]];
      const std::uint8_t u = us[i / 2], v = vs[i / 2];
      d[b] = clamp13(y + t.ub[u]);
      d[g] = clamp13(y - t.ug[u] - t.vg[v]);
      d[rr] = clamp13(y + t.vr[v]);
      if (a >= 0) d[a] = 0;
    }
  }
}

// 16-bit RGB with the low bits carried along each row.
void rgb16(const TPlanes& s, std::uint8_t* dest, int width, int height, int dstStride, bool bottomUp, bool is565) {
  const TYuvTables& t = kTables;
  for (int r = 0; r < height; ++r) {
    auto* d = reinterpret_cast<std::uint16_t*>(dest + std::ptrdiff_t(destRow(r, height, bottomUp)) * dstStride * 2);
    const std::uint8_t* ys = s.Y(r);
    const std::uint8_t* us = s.U(r);
    const std::uint8_t* vs = s.V(r);
    std::int32_t cb = 0, cg = 0, cr = 0;
    auto carry = [](std::int32_t sum, std::int32_t& c) {
      const std::int32_t v = (sum >> 13) + (c & 7);
      c = v;
      return v < 0 ? 0 : v > 255 ? 255 : v;
    };
    for (int i = 0; i < (width & ~1); ++i) {
      const std::int32_t y = t.y[ys[i]];
      const std::uint8_t u = us[i / 2], v = vs[i / 2];
      const std::int32_t B = carry(y + t.ub[u], cb);
      const std::int32_t G = carry(y - t.ug[u] - t.vg[v], cg);
      const std::int32_t R = carry(y + t.vr[v], cr);
      d[i] = is565 ? std::uint16_t(((R << 8) & 0xF800) | ((G << 3) & 0x07E0) | (B >> 3))
                   : std::uint16_t(((R << 7) & 0x7C00) | ((G << 2) & 0x03E0) | (B >> 3));
    }
  }
}

}  // namespace

void ConvertFromYV12(const TYV12Image* picture, bool chromaShift, int width, int height, int srcStride,
                     std::uint8_t* dest, int dstStride, std::uint32_t code, int) {
  if (!picture || !dest || width <= 0 || height <= 0) return;
  const bool bottomUp = (code & csBottomUp) != 0;
  const std::uint32_t layout = code & ~csBottomUp;
  TPlanes s{picture->y_plain, picture->u_plain, picture->v_plain, srcStride, srcStride / 2};
  switch (layout) {
    case csYV12:
    case csI420:
    case csNV12:
      if (chromaShift) {
        s.u += 1;
        s.v += 1;
      }
      if (layout == csNV12) nv12(s, dest, width, height, dstStride, bottomUp);
      else planarCopy(s, dest, width, height, dstStride, bottomUp, layout == csI420);
      break;
    case csYUY2: packed422(s, dest, width, height, dstStride, bottomUp, 0, 1, 2, 3); break;
    case csUYVY: packed422(s, dest, width, height, dstStride, bottomUp, 1, 0, 3, 2); break;
    case csYVYU: packed422(s, dest, width, height, dstStride, bottomUp, 0, 3, 2, 1); break;
    case csRGB555: rgb16(s, dest, width, height, dstStride, bottomUp, false); break;
    case csRGB565: rgb16(s, dest, width, height, dstStride, bottomUp, true); break;
    case csBGR24: rgb(s, dest, width, height, dstStride, bottomUp, 3, 0, 1, 2, -1); break;
    case csBGRA32: rgb(s, dest, width, height, dstStride, bottomUp, 4, 0, 1, 2, 3); break;
    case csABGR32: rgb(s, dest, width, height, dstStride, bottomUp, 4, 1, 2, 3, 0); break;
    case csRGBA32: rgb(s, dest, width, height, dstStride, bottomUp, 4, 2, 1, 0, 3); break;
    default: break;
  }
}
