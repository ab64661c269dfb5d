/*
 * Sharpens, blurs and denoises the luma plane of a picture, whose rows lie exactly Width bytes
 * apart; the chroma planes are not touched here. Each filter first calls sized, which fits the
 * shared work planes to the picture, and gives up without writing when that fails. The work planes
 * are scratch space within one call, except the denoiser's previous output, which lives on from
 * picture to picture until the size changes. The sharpeners and the blur lean on 3x3
 * neighbourhoods and therefore treat the picture's border separately.
 */
#include "video/picture/EnhanceVideoFilter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include "video/picture/PictureOps.h"
#include "video/picture/PictureUnit.h"

namespace {

void copyRow(const std::uint8_t* src, std::uint8_t* dst, int w, int y) {
  std::memcpy(dst + std::ptrdiff_t(y) * w, src + std::ptrdiff_t(y) * w, std::size_t(w));
}

}  // namespace

// A picture needs at least 3 x 3 pixels to have an interior. A size change in whichever filter
// sees it first reallocates the planes and also drops the denoiser's history, so pointers into the
// planes must be taken after this call.
bool TEnhanceVideoFilter::sized(int w, int h) {
  if (w <= 2 || h <= 2) return false;
  if (w == FWidth && h == FHeight) return true;
  // Work planes follow the picture size, so a larger picture never overruns them.
  FWidth = w, FHeight = h;
  const std::size_t n = std::size_t(w) * std::size_t(h + 20);
  FMin.assign(n, 0), FMax.assign(n, 0), FTemp.assign(n, 0), FBlur.assign(n, 0), FWork.assign(n, 0), FPrev.assign(n, 0);
  FALine.assign(std::size_t(w) * 2, 0);
  FBlurSums.assign(std::size_t(h) * std::size_t(w + 16), 0);
  FLast1.assign(std::size_t(h), 0), FLast2.assign(std::size_t(h), 0);
  FPrevValid = false;
  return true;
}

// Moves a pixel towards the nearer of the darkest and brightest values in its 3x3 neighbourhood.
// The extremes are found per row first and then combined over three rows, which spares comparing
// nine samples for each pixel.
void TEnhanceVideoFilter::ProcessXsharpen(const TYV12Image* oldImg, TYV12Image* newImg, int strength, int threshold) {
  const int w = newImg->Width, h = newImg->Height;
  if (!sized(w, h)) return;
  const std::uint8_t* src = oldImg->y_plain;
  std::uint8_t* dst = newImg->y_plain;
  for (int y = 0; y < h; ++y) {
    const std::uint8_t* r = src + std::ptrdiff_t(y) * w;
    std::uint8_t* mn = FMin.data() + std::ptrdiff_t(y) * w;
    std::uint8_t* mx = FMax.data() + std::ptrdiff_t(y) * w;
    for (int x = 0; x < w; ++x) {
      const std::uint8_t a = r[std::max(0, x - 1)], b = r[x], c = r[std::min(w - 1, x + 1)];
      mn[x] = std::min({a, b, c});
      mx[x] = std::max({a, b, c});
    }
  }
  copyRow(src, dst, w, 0);
  copyRow(src, dst, w, h - 1);
  for (int y = 1; y < h - 1; ++y) {
    const std::uint8_t* r = src + std::ptrdiff_t(y) * w;
    std::uint8_t* out = dst + std::ptrdiff_t(y) * w;
    const std::uint8_t *n0 = FMin.data() + std::ptrdiff_t(y - 1) * w, *n1 = n0 + w, *n2 = n1 + w;
    const std::uint8_t *x0 = FMax.data() + std::ptrdiff_t(y - 1) * w, *x1 = x0 + w, *x2 = x1 + w;
    out[0] = r[0];
    out[w - 1] = r[w - 1];
    for (int x = 1; x < w - 1; ++x) {
      const int p = r[x], mn = std::min({n0[x], n1[x], n2[x]}), mx = std::max({x0[x], x1[x], x2[x]});
      // The sentinel is -1 because 0 is a valid extreme.
      int choice = -1;
      // A tie goes to the minimum; a distance of threshold or more leaves the pixel as it is.
      if (mx - p < p - mn) {
        if (mx - p < threshold) choice = mx;
      } else if (p - mn < threshold) {
        choice = mn;
      }
      // The weights add up to 127 over 128, so the result falls slightly short: p 100, extreme 110
      // and strength 64 give 13340 / 128 = 104.
      out[x] = choice < 0 ? std::uint8_t(p) : std::uint8_t((strength * choice + (127 - strength) * p) / 128);
    }
  }
}

void TEnhanceVideoFilter::ProcessUnsharpen(const TYV12Image* oldImg, TYV12Image* newImg, int strength, int) {
  // The SIMD member, the one every processor here runs: no threshold, 16-bit products.
  const int w = newImg->Width, h = newImg->Height;
  if (!sized(w, h)) return;
  const std::uint8_t* src = oldImg->y_plain;
  std::uint8_t* dst = newImg->y_plain;
  // The gain is in 32nds, so strength 0 gives 32 and adds the plain difference back to the mean,
  // which returns the original pixel.
  const int k = strength + 32;
  for (int y = 1; y < h - 1; ++y) {
    // Rows above and pixels to the left are read after their outputs are written, so oldImg and
    // newImg need separate planes.
    const std::uint8_t *a = src + std::ptrdiff_t(y - 1) * w, *b = a + w, *c = b + w;
    std::uint8_t* out = dst + std::ptrdiff_t(y) * w;
    for (int x = 1; x < w - 1; ++x) {
      const int sum = a[x - 1] + a[x] + a[x + 1] + b[x - 1] + b[x] + b[x + 1] + c[x - 1] + c[x] + c[x + 1];
      // 7281 / 65536 stands in for a division by 9 and lands just under it: nine samples of 100
      // give 99.
      const int m = (sum * 7281) >> 16;
      const std::int16_t prod = std::int16_t((b[x] - m) * k);
      out[x] = ClampByte(m + (prod >> 5));
    }
  }
  // The source is put back over the three top and bottom rows and the four columns at each side,
  // replacing what the loop above wrote there.
  for (int y = 0; y < h; ++y) {
    const bool whole = y < 3 || y >= h - 3;
    const std::uint8_t* r = src + std::ptrdiff_t(y) * w;
    std::uint8_t* out = dst + std::ptrdiff_t(y) * w;
    if (whole) {
      std::memcpy(out, r, std::size_t(w));
    } else {
      // With w = 3 this copies the whole row and the right-hand copy is skipped.
      std::memcpy(out, r, std::size_t(std::min(4, w)));
      if (w > 4) std::memcpy(out + w - 4, r + w - 4, 4);
    }
  }
}

void TEnhanceVideoFilter::Blur3x3(const std::uint8_t* src, std::uint8_t* dst, int w, int h) {
  // The destination may be one of the work planes, so the caller has to have called sized with the
  // same size already; then nothing is reallocated under dst.
  if (!sized(w, h)) return;
  const int sw = w + 16;
  for (int y = 0; y < h; ++y) {
    const std::uint8_t* r = src + std::ptrdiff_t(y) * w;
    std::uint16_t* s = FBlurSums.data() + std::ptrdiff_t(y) * sw;
    // The edge pixel counts three times, so the outer columns need no neighbour outside the row.
    s[0] = std::uint16_t(3 * r[0]);
    for (int x = 1; x < w - 1; ++x) s[x] = std::uint16_t(r[x - 1] + r[x] + r[x + 1]);
    s[w - 1] = std::uint16_t(3 * r[w - 1]);
  }
  copyRow(src, dst, w, 0);
  copyRow(src, dst, w, h - 1);
  for (int y = 1; y < h - 1; ++y) {
    const std::uint16_t *a = FBlurSums.data() + std::ptrdiff_t(y - 1) * sw, *b = a + sw, *c = b + sw;
    std::uint8_t* out = dst + std::ptrdiff_t(y) * w;
    for (int x = 0; x < w; ++x) out[x] = std::uint8_t(((a[x] + b[x] + c[x]) * 7281) >> 16);
  }
}

// Marks edge pixels in a mask, then pushes only those away from their blurred value; the rest are
// copied unchanged.
void TEnhanceVideoFilter::ProcessMsharpen(const TYV12Image* oldImg, TYV12Image* newImg, int strength, int threshold,
                                          bool hq, bool sm) {
  const int w = newImg->Width, h = newImg->Height;
  if (!sized(w, h)) return;
  const std::uint8_t* src = oldImg->y_plain;
  std::uint8_t* dst = newImg->y_plain;
  std::uint8_t* blur = FBlur.data();
  Blur3x3(src, blur, w, h);
  // The threshold works in reverse: 235 asks for a difference of 20, and a higher setting marks
  // more pixels.
  const int T = 255 - threshold;
  // With sm the mask itself becomes the output picture, and the method returns before blending.
  std::uint8_t* mask = sm ? dst : FWork.data();
  for (int y = 0; y < h - 1; ++y) {
    const std::uint8_t *p = src + std::ptrdiff_t(y) * w, *q = p + w;
    const std::uint8_t *bp = blur + std::ptrdiff_t(y) * w, *bq = bp + w;
    std::uint8_t* m = mask + std::ptrdiff_t(y) * w;
    for (int x = 0; x < w - 1; ++x) {
      bool edge = std::abs(p[x] - q[x + 1]) >= T || std::abs(p[x + 1] - q[x]) >= T;
      if (hq) edge = edge || std::abs(bp[x] - bq[x]) >= T || std::abs(bp[x] - bp[x + 1]) >= T;
      m[x] = edge ? 255 : 0;
    }
  }
  // The detection loop never writes the last row and column, which could still hold an earlier
  // picture's values, so the border is cleared here.
  for (int y = 0; y < h; ++y) {
    std::uint8_t* m = mask + std::ptrdiff_t(y) * w;
    if (y < 2 || y >= h - 2) {
      std::memset(m, 0, std::size_t(w));
    } else {
      m[0] = m[1] = m[w - 2] = m[w - 1] = 0;
    }
  }
  if (sm) return;
  // A strength above 127 would make the blend weight pass 255.
  const int d = std::min(2 * strength, 255);
  copyRow(src, dst, w, 0);
  copyRow(src, dst, w, h - 1);
  for (int y = 1; y < h - 1; ++y) {
    const std::uint8_t *p = src + std::ptrdiff_t(y) * w, *b = blur + std::ptrdiff_t(y) * w, *m = mask + std::ptrdiff_t(y) * w;
    std::uint8_t* out = dst + std::ptrdiff_t(y) * w;
    out[0] = p[0];
    out[w - 1] = p[w - 1];
    for (int x = 1; x < w - 1; ++x) {
      if (!m[x]) {
        out[x] = p[x];
        continue;
      }
      // This is p plus three times its distance from the blur: p 100 and blur 90 give 130. With
      // strength 64, d is 128 and the blend below yields 29340 >> 8 = 114.
      const int u = ClampByte(4 * p[x] - 3 * b[x]);
      out[x] = std::uint8_t((u * d + p[x] * (255 - d)) >> 8);
    }
  }
}

// Works in place on newImg through the routine behind getAsharp, and does nothing when that
// pointer is null.
void TEnhanceVideoFilter::ProcessAsharpen(TYV12Image* newImg, int width, int strength, int threshold, int block,
                                          bool hq) {
  if (!getAsharp) return;
  const int w = newImg->Width, h = newImg->Height;
  if (!sized(w, h)) return;
  // Percentages become fixed-point values with 512 for 100, clamped to the ranges given here.
  const int T = std::clamp(int(strength / 100.0 * 512), -512, 16384);
  const int D = std::clamp(int(threshold / 100.0 * 512), 0, 8192);
  int B = 256, B2 = 256;
  if (block) {
    const double b = block / 100.0;
    // A block setting of 100 gives 192 and 208; 0 leaves both at 256.
    B = std::clamp(int(256 - 64 * b), 0, 256);
    B2 = std::clamp(int(256 - 48 * b), 0, 256);
  }
  // At least two columns are needed, since hq saves and restores the last two visible ones around
  // the call.
  const int vis = std::clamp(width, 2, w);
  if (hq)
    for (int y = 0; y < h; ++y) {
      FLast2[std::size_t(y)] = newImg->y_plain[std::ptrdiff_t(y) * w + vis - 2];
      FLast1[std::size_t(y)] = newImg->y_plain[std::ptrdiff_t(y) * w + vis - 1];
    }
  getAsharp(newImg->y_plain, w, h, vis, T, D, B, B2, hq, FALine.data());
  if (hq)
    for (int y = 0; y < h; ++y) {
      newImg->y_plain[std::ptrdiff_t(y) * w + vis - 2] = FLast2[std::size_t(y)];
      newImg->y_plain[std::ptrdiff_t(y) * w + vis - 1] = FLast1[std::size_t(y)];
    }
}

void TEnhanceVideoFilter::ProcessBlur(const TYV12Image* oldImg, TYV12Image* newImg, int strength) {
  // Only the SIMD member blurs; without MMX nothing happens.
  if (!(CpuFeatureFlags & cpuMMX)) return;
  const int w = newImg->Width, h = newImg->Height;
  if (!sized(w, h)) return;
  Blur3x3(oldImg->y_plain, FTemp.data(), w, h);
  // Even strength 127 gives the blur only 63 of 128 parts. With strength 100, a pixel of 200 and a
  // blur of 100 give (77 * 200 + 50 * 100) >> 7 = 159.
  const int wt = strength / 2;
  const std::size_t n = std::size_t(w) * std::size_t(h);
  const std::uint8_t* p = oldImg->y_plain;
  for (std::size_t i = 0; i < n; ++i)
    newImg->y_plain[i] = std::uint8_t(std::min(255, ((127 - wt) * p[i] + wt * FTemp[i]) >> 7));
}

void TEnhanceVideoFilter::ProcessDeNoise(const TYV12Image* oldImg, TYV12Image* newImg, int strength) {
  const int w = newImg->Width, h = newImg->Height;
  // The strength is tested first because it is a divisor below; a value of 0 or less leaves both
  // newImg and the history alone.
  if (strength <= 0 || !sized(w, h)) return;
  const std::size_t n = std::size_t(w) * std::size_t(h);
  const std::uint8_t* cur = oldImg->y_plain;
  std::uint8_t* out = newImg->y_plain;
  std::uint8_t* prev = FPrev.data();
  if (!FPrevValid) {
    // The history starts from the first picture.
    std::memcpy(prev, cur, n);
    FPrevValid = true;
  }
  const bool simd = CpuFeatureFlags & cpuMMX;
  // The rounded reciprocal of strength in 16 fraction bits replaces a division per group: strength
  // 64 gives 1024.
  const std::uint32_t R = std::uint32_t((strength / 2 + 65536) / strength);
  // The plain formula over a group of up to four pixels.
  auto plainGroup = [&](std::size_t at, int count) {
    int s = 0;
    for (int i = 0; i < count; ++i) s += std::abs(prev[at + i] - cur[at + i]);
    // The more a group has changed, the more of the new picture it takes: strength 64 and a total
    // difference of 16 give G = 64, a quarter. Once the total reaches strength, G is 256 and the
    // history is dropped for that group.
    int G = s * 256 / strength;
    if (G > 255) G = 256;
    for (int i = 0; i < count; ++i) {
      out[at + i] = std::uint8_t((prev[at + i] * (256 - G) + cur[at + i] * G + 128) >> 8);
      prev[at + i] = out[at + i];
    }
  };
  for (int y = 0; y < h; ++y) {
    const std::size_t row = std::size_t(y) * std::size_t(w);
    int x = 0;
    if (simd) {
      for (; x + 8 <= w; x += 8) {
        const std::size_t at = row + std::size_t(x);
        std::uint32_t s = 0;
        for (int i = 0; i < 8; ++i) s += std::uint32_t(std::abs(cur[at + i] - prev[at + i]));
        const std::uint32_t k = std::min<std::uint32_t>(s * R, 65535);
        for (int i = 0; i < 8; ++i) {
          const int c = cur[at + i], p = prev[at + i], d = std::abs(c - p);
          // A saturated k takes the whole difference, as multiplying by 65535 would lose one
          // level. Otherwise a differing pixel moves at least 1, so the history reaches a still
          // picture instead of stalling: k 16384 turns d = 2 into 0, raised to 1.
          const int step = k == 65535 ? d : std::max(int((std::uint32_t(d) * k) >> 16), d > 0 ? 1 : 0);
          out[at + i] = ClampByte(c > p ? p + step : p - step);
          prev[at + i] = out[at + i];
        }
      }
      // The last columns, which the SIMD member leaves unwritten, take the plain formula.
      for (; x < w; x += 4) plainGroup(row + std::size_t(x), std::min(4, w - x));
    } else {
      for (; x < w; x += 4) plainGroup(row + std::size_t(x), std::min(4, w - x));
    }
  }
}
