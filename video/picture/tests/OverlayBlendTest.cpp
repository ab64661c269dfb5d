// Overlay drawing: the row blenders' members, the rectangle clipping and chroma rows, the scaled
// mask cache, and the masks and alpha preparations made from bitmaps.
#include <gtest/gtest.h>

#include <random>
#include <vector>
#include "foundation/graphics/FastDIB.h"
#include "video/picture/BlendRows.h"
#include "video/picture/OverlayBlend.h"
#include "video/picture/OverlayMasks.h"
#include "video/picture/PictureUnit.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes randomBytes(std::size_t n, unsigned seed) {
  std::mt19937 g(seed);
  Bytes b(n);
  for (auto& x : b) x = std::uint8_t(g());
  return b;
}

int formula(int s, int d, int a) { return (a * s + (255 - a) * d) >> 8; }

// A flat picture: luma y, chroma c.
PYV12Image flat(int w, int h, int y, int c) {
  PYV12Image p = CreateYV12Image(w, h, 0, 0);
  std::fill_n(p->y_plain, std::size_t(w) * h, std::uint8_t(y));
  std::fill_n(p->u_plain, std::size_t(w / 2) * ((h + 1) / 2), std::uint8_t(c));
  std::fill_n(p->v_plain, std::size_t(w / 2) * ((h + 1) / 2), std::uint8_t(c));
  return p;
}

int chromaRowsChanged(const TYV12Image* p, int untouched) {
  int rows = 0;
  for (int r = 0; r < (p->Height + 1) / 2; ++r)
    if (p->u_plain[std::size_t(r) * (p->Width / 2)] != untouched) ++rows;
  return rows;
}

class OverlayBlend : public ::testing::Test {
 protected:
  void TearDown() override { InitPictureUnit(PictureUnitFlagsFromCpu()); }
};

}  // namespace

TEST(BlendRows, EveryMemberGivesTheFormulasBytes) {
  for (int count : {0, 1, 3, 4, 7, 8, 15, 16, 17, 31, 33, 100}) {
    const Bytes s = randomBytes(std::size_t(count), unsigned(count)), d0 = randomBytes(std::size_t(count), 99);
    for (int alpha : {1, 64, 128, 254}) {
      Bytes want = d0;
      for (int i = 0; i < count; ++i) want[std::size_t(i)] = std::uint8_t(formula(s[std::size_t(i)], d0[std::size_t(i)], alpha));
      for (auto member : {BlendRowPlain, BlendRowMmx, BlendRowSse2}) {
        Bytes d = d0;
        member(s.data(), d.data(), count, alpha);
        EXPECT_EQ(d, want) << "count " << count << " alpha " << alpha;
      }
    }
  }
}

// The plain mask blender uses the formula everywhere; the SIMD members skip four transparent
// bytes and copy four opaque ones, and use the formula on mixed groups (8 or 16 bytes from a
// mixed group of four where that many are left, else those four).
TEST(BlendRows, MaskMembersSkipAndCopyWholeGroups) {
  const int count = 53;
  const Bytes s = randomBytes(count, 1), d0 = randomBytes(count, 2);
  Bytes mask(count);
  for (int i = 0; i < count; ++i) mask[std::size_t(i)] = (i / 4) % 3 == 0 ? 0 : (i / 4) % 3 == 1 ? 255 : std::uint8_t(i * 5);
  auto grouped = [&](int step) {
    Bytes d = d0;
    int i = 0;
    while (count - i >= 4) {
      const bool zero = !mask[i] && !mask[i + 1] && !mask[i + 2] && !mask[i + 3];
      const bool full = mask[i] == 255 && mask[i + 1] == 255 && mask[i + 2] == 255 && mask[i + 3] == 255;
      const int n = zero || full ? 4 : count - i >= step ? step : 4;
      for (int k = i; k < i + n; ++k)
        d[k] = zero ? d0[k] : full ? s[k] : std::uint8_t(formula(s[k], d0[k], mask[k]));
      i += n;
    }
    for (; i < count; ++i) d[i] = std::uint8_t(formula(s[i], d0[i], mask[i]));
    return d;
  };
  Bytes plain = d0, mmx = d0, sse2 = d0;
  MaskBlendRowPlain(s.data(), plain.data(), count, mask.data());
  MaskBlendRowMmx(s.data(), mmx.data(), count, mask.data());
  MaskBlendRowSse2(s.data(), sse2.data(), count, mask.data());
  EXPECT_EQ(mmx, grouped(8));
  EXPECT_EQ(sse2, grouped(16));
  EXPECT_EQ(plain[0], formula(s[0], d0[0], 0));  // transparent loses a level
  EXPECT_EQ(plain[4], formula(s[4], d0[4], 255));
  EXPECT_EQ(sse2[0], d0[0]);
  EXPECT_EQ(sse2[4], s[4]);
}

TEST_F(OverlayBlend, AlphaBlendClipsAndWalksTheChromaRows) {
  for (std::uint32_t flags : {0u, std::uint32_t(cpuMMX | cpuSSE | cpuSSE2)}) {
    InitPictureUnit(flags);
    PYV12Image white = flat(64, 32, 235, 200), black = flat(64, 32, 16, 100);
    BlendYV12Rect(white, black, {0, 0, 64, 32}, {0, 0, 64, 32}, 128);
    EXPECT_EQ(black->y_plain[0], 125);
    EXPECT_EQ(black->u_plain[0], formula(200, 100, 128));
    FreeYV12Image(black);

    // A destination starting at x = -10 skips the first 10 source columns.
    PYV12Image ramp = flat(64, 32, 0, 128), into = flat(64, 32, 0, 128);
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 64; ++x) ramp->y_plain[y * 64 + x] = std::uint8_t(x);
    CopyYV12Rect(ramp, into, {0, 0, 64, 32}, {-10, 0, 54, 32});
    EXPECT_EQ(into->y_plain[0], 10);
    EXPECT_EQ(into->y_plain[53], 63);
    EXPECT_EQ(into->y_plain[54], 0);

    // A run one pixel wide draws nothing; two pixels draw one chroma column.
    PYV12Image dst = flat(64, 32, 16, 128);
    CopyYV12Rect(white, dst, {0, 0, 1, 32}, {0, 0, 1, 32});
    EXPECT_EQ(dst->y_plain[0], 16);
    CopyYV12Rect(white, dst, {0, 0, 2, 32}, {0, 0, 2, 32});
    EXPECT_EQ(dst->y_plain[1], 235);
    EXPECT_EQ(dst->u_plain[0], 200);
    EXPECT_EQ(dst->u_plain[1], 128);
    // Nothing at all when the rectangles miss the picture.
    CopyYV12Rect(white, dst, {0, 0, 64, 32}, {70, 0, 134, 32});
    EXPECT_EQ(dst->y_plain[63], 16);
    for (PYV12Image p : {white, ramp, into, dst}) FreeYV12Image(p);
  }
}

TEST_F(OverlayBlend, AnOddHeightCopiesOneChromaRowMoreThanItMaskBlends) {
  PYV12Image overlay = flat(16, 5, 235, 200);
  overlay->YMask = MakeMaskFromBits32(nullptr, nullptr, 16, 5);  // all opaque
  overlay->UVMask = MakeUVMask(nullptr, overlay->YMask, 16, 5, false);
  PYV12Image copied = flat(16, 6, 16, 100), blended = flat(16, 6, 16, 100);
  CopyYV12Rect(overlay, copied, {0, 0, 16, 5}, {0, 0, 16, 5});
  MaskCopyYV12Rect(overlay, blended, {0, 0, 16, 5}, {0, 0, 16, 5});
  EXPECT_EQ(chromaRowsChanged(copied, 100), 3);
  EXPECT_EQ(chromaRowsChanged(blended, 100), 2);
  for (PYV12Image p : {overlay, copied, blended}) FreeYV12Image(p);
}

// The masks scaled by alpha are kept while alpha stays; a mask rebuilt without resetting
// OldAlpha keeps drawing through the old scaled one.
TEST_F(OverlayBlend, DrawKeepsTheScaledMasksPerAlpha) {
  InitPictureUnit(0);
  PYV12Image overlay = flat(16, 4, 235, 128);
  overlay->YMask = MakeMaskFromBits32(nullptr, nullptr, 16, 4);
  overlay->UVMask = MakeUVMask(nullptr, overlay->YMask, 16, 4, false);
  PYV12Image a = flat(16, 4, 16, 128);
  DrawYV12Image(overlay, a, {0, 0, 16, 4}, {0, 0, 16, 4}, 128);
  EXPECT_EQ(a->y_plain[0], formula(235, 16, 128 * 255 / 255));
  std::fill_n(overlay->YMask, 16 * 4, std::uint8_t(0));  // rebuilt: now transparent
  PYV12Image b = flat(16, 4, 16, 128);
  DrawYV12Image(overlay, b, {0, 0, 16, 4}, {0, 0, 16, 4}, 128);
  EXPECT_EQ(b->y_plain[0], a->y_plain[0]);
  overlay->OldAlpha = 0;
  PYV12Image c = flat(16, 4, 16, 128);
  DrawYV12Image(overlay, c, {0, 0, 16, 4}, {0, 0, 16, 4}, 128);
  EXPECT_EQ(c->y_plain[0], formula(235, 16, 0));
  // Alpha 0 draws nothing; 255 copies through the masks themselves.
  PYV12Image e = flat(16, 4, 16, 128);
  DrawYV12Image(overlay, e, {0, 0, 16, 4}, {0, 0, 16, 4}, 0);
  EXPECT_EQ(e->y_plain[0], 16);
  for (PYV12Image p : {overlay, a, b, c, e}) FreeYV12Image(p);
}

TEST(OverlayMasks, KeyColoursAndAlphaBytes) {
  // A bottom-up 32-bit bitmap whose bottom-left pixel is magenta: every magenta pixel is
  // transparent and the mask comes out top-down.
  const int w = 4, h = 2;
  std::vector<std::uint32_t> bits = {0x00FF00FF, 0x00FFFFFF, 0x00FF00FF, 0x00000000,   // bottom row
                                     0x00123456, 0x00FF00FF, 0x00FFFFFF, 0x00FF00FF};  // top row
  std::uint8_t* mask = MakeMaskFromBits32(nullptr, reinterpret_cast<const std::uint8_t*>(bits.data()), w, h);
  EXPECT_EQ(Bytes(mask, mask + 8), (Bytes{255, 0, 255, 0, 0, 255, 0, 255}));
  FreeAlignedMem(mask);

  TFastDIB dib;
  dib.SetSize(4, 2);
  for (int i = 0; i < 8; ++i) dib.PBits()[i] = i % 2 ? 0x40FFFFFF : 0x00000000;
  std::uint8_t* keyed = MakeMaskFromDIB(nullptr, dib, -1);
  EXPECT_EQ(Bytes(keyed, keyed + 8), (Bytes{0, 255, 0, 255, 0, 255, 0, 255}));
  std::uint8_t* byAlpha = MakeMaskFromDIBAlpha(keyed, dib);
  EXPECT_EQ(byAlpha[1], 255 - 0x40);
  EXPECT_EQ(byAlpha[0], 255);
  FreeAlignedMem(keyed);

  ScaleDIBOpacity(dib, 255);
  EXPECT_EQ(dib.PBits()[0], 0x00000000u);
  ScaleDIBOpacity(dib, 128);
  EXPECT_EQ(dib.PBits()[0] >> 24, 128u);
  InvertScaleDIBAlpha(dib, 255);
  EXPECT_EQ(dib.PBits()[0] >> 24, std::uint32_t((255 - 128) * 255 >> 8));
}

TEST(OverlayMasks, ChromaMaskIsTheMeanOfTheUnsmoothedLuma) {
  const int w = 8, h = 6;
  std::uint8_t* y = MakeMaskFromBits32(nullptr, nullptr, w, h);
  for (int i = 0; i < w * h; ++i) y[i] = (i % w) < 4 ? 0 : 255;
  y[0] = 100;
  std::uint8_t* uv = MakeUVMask(nullptr, y, w, h, true);
  EXPECT_EQ(uv[0], (100 + 0 + 0 + 0) >> 2);
  EXPECT_EQ(uv[2], 255);
  EXPECT_EQ(uv[1], 0);
  // The luma edge is smoothed in place over rows 1 to h - 3, each pixel seeing the new values
  // above and to its left (worked by hand); the row h - 2 keeps its values.
  EXPECT_EQ(y[1 * w + 3], 85);
  EXPECT_EQ(y[1 * w + 4], 179);
  EXPECT_EQ(y[1 * w + 1], 11);
  EXPECT_EQ(y[(h - 2) * w + 3], 0);
  std::uint8_t* none = MakeUVMask(nullptr, nullptr, w, h, false);
  EXPECT_EQ(none[0], 255);
  for (std::uint8_t* p : {y, uv, none}) FreeAlignedMem(p);
}

TEST(OverlayMasks, SoftEdgesRiseAndFallAlongEachRow) {
  TFastDIB dib;
  dib.SetSize(4, 1);
  const std::uint32_t key = 0x00000000, text = 0x00FFFFFF;
  for (int i = 0; i < 4; ++i) dib.PBits()[i] = i == 1 || i == 2 ? text : key;
  SetDIBAlphaSoftEdge(dib, 200);
  std::vector<int> t;
  for (int i = 0; i < 4; ++i) t.push_back(int(dib.PBits()[i] >> 24));
  // b: 0 -> key 0; text (200 * 127) >> 8 = 99; text (200 * 177) >> 8 = 138; key (200 * 69) >> 8 = 53.
  EXPECT_EQ(t, (std::vector<int>{0, 99, 138, 53}));
  SetDIBAlphaByKeyColor(dib, 100);
  EXPECT_EQ(dib.PBits()[1] >> 24, 155u);
}
