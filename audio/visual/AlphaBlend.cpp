/*
 * Mixes two 32-bit pictures with integer weights that add up to 32. BlendFastDIB checks the
 * pictures and calls through the BlendPixels pointer; the wide routine passes a leftover odd pixel
 * to the plain one, and both yield the same bytes.
 */
#include "audio/visual/AlphaBlend.h"
#include <algorithm>
#include "audio/dsp/DspUtils.h"
#include "foundation/graphics/FastDIB.h"

void BlendPixelsPlain(const std::uint32_t* Src1, const std::uint32_t* Src2, std::uint32_t* Dest, int Alpha, int Height, int Width) {
  // An Alpha of 0 or less still counts as 1, while 32 makes b zero and copies Src2.
  const std::uint32_t a = std::uint32_t(std::clamp(Alpha, 1, 32)), b = 32 - a;
  const std::int64_t count = std::int64_t(Height) * Width;
  for (std::int64_t i = 0; i < count; ++i) {
    const std::uint32_t p = Src1[i], q = Src2[i];
    // Bytes 0 and 2 together, bytes 1 and 3 together (pre-shifted right by 5 and back).
    const std::uint32_t even = ((p & 0x00FF00FF) * b + (q & 0x00FF00FF) * a) >> 5 & 0x00FF00FF;
    // A lane holds at most 255 * 32 = 8160, so nothing carries into its neighbour. Shifting left
    // by 3 is the division by 32 and the move back up by 8 in one. Bytes 200 and 100 with Alpha 8
    // give (200 * 24 + 100 * 8) / 32 = 175.
    const std::uint32_t odd = (((p >> 8) & 0x00FF00FF) * b + ((q >> 8) & 0x00FF00FF) * a) << 3 & 0xFF00FF00;
    Dest[i] = even | odd;
  }
}

void BlendPixelsWide(const std::uint32_t* Src1, const std::uint32_t* Src2, std::uint32_t* Dest, int Alpha, int Height, int Width) {
  const std::uint64_t a = std::uint64_t(std::clamp(Alpha, 1, 32)), b = 32 - a;
  const std::int64_t count = std::int64_t(Height) * Width;
  constexpr std::uint64_t lanes = 0x00FF00FF00FF00FFull;
  std::int64_t i = 0;
  for (; i + 1 < count; i += 2) {
    const std::uint64_t p = std::uint64_t(Src1[i]) | (std::uint64_t(Src1[i + 1]) << 32);
    const std::uint64_t q = std::uint64_t(Src2[i]) | (std::uint64_t(Src2[i + 1]) << 32);
    const std::uint64_t even = ((p & lanes) * b + (q & lanes) * a) >> 5 & lanes;
    const std::uint64_t odd = ((((p >> 8) & lanes) * b + ((q >> 8) & lanes) * a) << 3) & (lanes << 8);
    const std::uint64_t r = even | odd;
    Dest[i] = std::uint32_t(r);
    Dest[i + 1] = std::uint32_t(r >> 32);
  }
  if (i < count) BlendPixelsPlain(Src1 + i, Src2 + i, Dest + i, Alpha, 1, 1);
}

const TBlendPixels BlendPixels = CPUFeatures().HasMMX ? &BlendPixelsWide : &BlendPixelsPlain;

void BlendFastDIB(const TFastDIB& Src1, const TFastDIB& Src2, TFastDIB& Dest, int Alpha) {
  const int w = Src1.Width(), h = Src1.Height();
  if (Src1.Empty() || Src2.Width() != w || Src2.Height() != h || Dest.Width() != w || Dest.Height() != h) return;
  // Dest stays untouched if any picture lacks pixels.
  if (!Src1.PBits() || !Src2.PBits() || !Dest.PBits()) return;
  BlendPixels(Src1.PBits(), Src2.PBits(), Dest.PBits(), Alpha, h, w);
}
