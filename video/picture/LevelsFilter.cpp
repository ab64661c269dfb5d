/*
 * Remaps a picture's samples in place through two 256-entry tables, one for luma and one shared by
 * both chroma planes. Process settles the input range first, rebuilds the tables when needed, then
 * does one lookup per sample. In automatic mode the range comes from the luma histogram, smoothed
 * through two rings that persist between calls, so a result also depends on earlier pictures.
 */
#include "video/picture/LevelsFilter.h"

#include <algorithm>
#include <cmath>

void TLevelsFilter::autoInput(const TYV12Image* img, TLevelsParams& p) {
  if (!FRingsStarted) {
    FLoRing.fill(0);
    FHiRing.fill(255);
    FRingsStarted = true;
  }
  std::array<std::uint32_t, 256> hist{};
  const std::size_t n = std::size_t(img->Width) * std::size_t(img->Height);
  for (std::size_t i = 0; i < n; ++i) ++hist[img->y_plain[i]];
  // A level counts only when about 1 pixel in 7000 has it, so stray specks do not set the range:
  // 1920x1080 needs 296 pixels.
  const std::uint32_t need = std::uint32_t(n / 7000);
  int lo = 250;
  for (int v = 0; v < 250; ++v)
    if (hist[std::size_t(v)] >= need) {
      lo = v;
      break;
    }
  int hi = 255;
  for (int v = 255; v > lo; --v)
    if (hist[std::size_t(v)] >= need) {
      hi = v;
      break;
    }
  if (hi - lo < 40) {
    lo = std::clamp(lo - 20, 0, 254);
    hi = std::clamp(hi + 20, 1, 255);
  }
  FLoRing[std::size_t(FRingPos)] = lo;
  FHiRing[std::size_t(FRingPos)] = hi;
  FRingPos = (FRingPos + 1) % 32;
  int sl = 0, sh = 0;
  for (int i = 0; i < 32; ++i) sl += FLoRing[std::size_t(i)], sh += FHiRing[std::size_t(i)];
  // The rings start at 0 and 255, so the range moves gradually: a first picture with 16 and 235
  // gives 16 / 32 = 0 and 8140 / 32 = 254.
  p.inMin = sl / 32;
  p.inMax = sh / 32;
}

void TLevelsFilter::BuildTables(const TLevelsParams& q) {
  TLevelsParams p = q;
  // A reversed range collapses onto its upper end; the spans below then become 1, which avoids a
  // division by zero.
  p.inMin = std::min(p.inMin, p.inMax);
  p.outMin = std::min(p.outMin, p.outMax);
  const int E = p.inMax == p.inMin ? 1 : p.inMax - p.inMin;
  const double inSpan = p.inMax == p.inMin ? p.inMax + 1 - p.inMin : p.inMax - p.inMin;
  const double outSpan = p.outMax == p.outMin ? p.outMax + 1 - p.outMin : p.outMax - p.outMin;
  const double L = 100.0 / std::max(1, p.gamma);
  for (int v = 0; v < 256; ++v) {
    const double x = p.fullLuma ? v : (v - 16) * 1.1643835616438356;
    double out;
    if (p.mode == 0) {
      const double t = std::clamp((x - p.inMin) / E, 0.0, 1.0);
      out = p.outMin + (p.outMax - p.outMin) * std::pow(t, L);
    } else {
      const double t = std::max(0.0, (x - p.inMin) / inSpan);
      const double P = std::pow(t, L);
      const double linear = p.outMin + outSpan * t, curved = p.outMin + outSpan * P;
      switch (p.mode) {
        case 1: out = curved; break;
        case 2: out = curved * (1 - x / 255) + x * linear / 255; break;
        case 3: {
          // The angle reaches about pi / 2 at x = 255, so dark levels follow the curve and bright
          // ones the straight line.
          const double s = std::sin(x / 162.338);
          out = s * linear + (1 - s) * curved;
          break;
        }
        case 4: {
          const double k = std::cos(x / 162.338);
          out = (1 - k) * linear + k * curved;
          break;
        }
        default: out = curved; break;
      }
      if (!p.fullLuma) out = out * 0.8588235294117647 + 16.5;
    }
    const int lo = p.fullLuma ? 0 : 16, hi = p.fullLuma ? 255 : 235;
    FLuma[std::size_t(v)] = std::uint8_t(std::clamp(int(std::trunc(out)), lo, hi));
    // Neutral 128 stays 128. With input 16 to 235 and output 0 to 255, 138 gives (2550 + 109) /
    // 219 = 12, stored as 140.
    FChroma[std::size_t(v)] =
        std::uint8_t(std::clamp(int(std::trunc(double((p.outMax - p.outMin) * (v - 128) + E / 2) / E)) + 128, 16, 240));
  }
  // Keeps the parameters as passed, not the reordered copy, because Process compares its own
  // against them.
  FBuilt = q;
  FHaveTables = true;
}

void TLevelsFilter::Process(TYV12Image* img, const TLevelsParams& params) {
  if (!img) return;
  TLevelsParams p = params;
  if (!p.autoIn && p.inMin == 0 && p.inMax == 255 && p.outMin == 0 && p.outMax == 255 && p.gamma == 100) return;
  if (p.autoIn) autoInput(img, p);
  if (p.autoIn || !FHaveTables || !(FBuilt == p)) BuildTables(p);
  const std::size_t n = std::size_t(img->Width) * std::size_t(img->Height);
  for (std::size_t i = 0; i < n; ++i) img->y_plain[i] = FLuma[img->y_plain[i]];
  if (p.onlyLuma) return;
  const std::size_t c = std::size_t(img->Width / 2) * std::size_t(img->Height / 2);
  for (std::size_t i = 0; i < c; ++i) {
    img->u_plain[i] = FChroma[img->u_plain[i]];
    img->v_plain[i] = FChroma[img->v_plain[i]];
  }
}
