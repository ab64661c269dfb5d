/*
 * Checks the picture conversions byte for byte against a plain scalar reference, across processor
 * flag sets, awkward sizes, layouts and row orders. Each round installs a routine table for one
 * flag set, converts random input into buffers prefilled with 0x55, and compares whole buffers, so
 * bytes that should have stayed untouched count as well. Worked examples pin a few values by hand,
 * and further tests cover the routine table and the allocation, copying, swapping and border
 * repair of pictures. The installed table is shared by the whole process, so tests that change it
 * put the detected one back.
 */
#include <gtest/gtest.h>

#include <QByteArray>
#include <random>
#include "video/picture/ColorConvert.h"
#include "video/picture/PictureUnit.h"
#include "video/picture/tests/ConversionReference.h"

namespace {

// Every member of the table: no SIMD, MMX alone, with 3DNow!, with the MMX extensions, and what a
// current x86-64 processor has.
const std::uint32_t kFlagSets[] = {0, cpuMMX, cpuMMX | cpu3DNow, cpuMMX | cpuMMXExt,
                                   cpuMMX | cpuMMXExt | cpuSSE | cpuSSE2, cpuSSE};

// The tests install tables for reduced flag sets; without this reset, later tests in the same
// process would run with whichever set came last.
class PictureUnitFlags : public ::testing::Test {
 protected:
  void TearDown() override { InitPictureUnit(PictureUnitFlagsFromCpu()); }
};

// A picture over test-owned planes.
struct TPlanes {
  Bytes y, u, v;
  TYV12Image image;
  // v is copied from u, so u has to stay declared before it. The planes have a row more than an
  // even height needs, and the 0x55 fill, which the reference uses too, exposes writes into it.
  // The image points into this object's own vectors, so a copy of the object would still refer to
  // the first one's planes.
  TPlanes(int stride, int height) : y(std::size_t(stride) * (height + 1), 0x55), u(std::size_t(stride / 2) * (height / 2 + 1), 0x55), v(u) {
    image.y_plain = y.data(), image.u_plain = u.data(), image.v_plain = v.data();
    image.Width = stride, image.Height = height;
  }
};

// The generator's sequence is fixed by the C++ standard, so a failing seed gives the same bytes on
// each run.
Bytes randomBytes(std::size_t n, unsigned seed) {
  std::mt19937 g(seed);
  Bytes b(n);
  for (auto& x : b) x = std::uint8_t(g());
  return b;
}

// Sizes: even, odd, a stride wider than the width, rows shorter than one 16-pixel group, and odd
// pictures whose stride has no room for a last pixel pair or only just.
struct TShape {
  int width, height, stride;
};
// Width 41 with stride 41 has no room to round up to 42, so its pairs end at column 40; width 5
// with stride 6 just has room for a third pair. Widths 10 and 5 stay below one group of 16.
const TShape kShapes[] = {{322, 242, 322}, {321, 241, 336}, {64, 48, 80}, {10, 6, 10},
                          {40, 10, 41},    {41, 11, 41},    {5, 3, 6}};

// Runs each listed source layout, top-down and bottom-up, under each flag set. The assertions stop
// at the first mismatch, and the message names the combination to reproduce.
TEST_F(PictureUnitFlags, EveryCodeIntoTheTablesMembersMatchesTheArithmetic) {
  const std::uint32_t codes[] = {csYV12, csI420, csYV12Rows, csNV12, csYUY2, csUYVY, csYVYU, csRGB555, csRGB565,
                                 csABGR32, csRGBA32, csBGRA32In, csBGR24DIB};
  for (std::uint32_t flags : kFlagSets) {
    InitPictureUnit(flags);
    for (const TShape& s : kShapes)
      for (std::uint32_t code : codes)
        for (std::uint32_t up : {0u, csBottomUp}) {
          // Sized for four bytes a pixel, the widest layout, with 16 more pixels a row and one
          // more row, so one formula serves all codes.
          const Bytes src = randomBytes(std::size_t(s.stride + 16) * 4 * (s.height + 1), code + s.width);
          TPlanes got(s.stride, s.height);
          ConvertToYV12(&got.image, s.width, s.height, s.stride, src.data(), s.stride, code | up);
          const TRefPlanes want = RefToYV12(src.data(), s.width, s.height, s.stride, s.stride, code | up, flags);
          ASSERT_EQ(got.y, want.y) << "flags " << flags << " code " << code << " up " << up << " " << s.width;
          ASSERT_EQ(got.u, want.u) << "flags " << flags << " code " << code << " up " << up << " " << s.width;
          ASSERT_EQ(got.v, want.v) << "flags " << flags << " code " << code << " up " << up << " " << s.width;
        }
  }
}

// The opposite direction, which also tries chroma read one sample further right (shift).
TEST_F(PictureUnitFlags, EveryCodeOutOfTheTablesMembersMatchesTheArithmetic) {
  const std::uint32_t codes[] = {csYV12, csI420, csNV12, csYUY2, csUYVY, csYVYU, csRGB555,
                                 csRGB565, csBGR24, csBGRA32, csABGR32, csRGBA32};
  for (std::uint32_t flags : kFlagSets) {
    InitPictureUnit(flags);
    for (const TShape& s : kShapes)
      for (std::uint32_t code : codes)
        for (std::uint32_t up : {0u, csBottomUp})
          for (bool shift : {false, true}) {
            TRefPlanes p;
            p.width = s.width, p.height = s.height, p.yStride = s.stride;
            p.y = randomBytes(std::size_t(s.stride) * (s.height + 1), 7 + code);
            // The additional chroma row is needed by shifted reads: at width and stride 322 a row
            // has 161 samples, and the last shifted read takes sample 161, which is the first of
            // the next row.
            p.u = randomBytes(std::size_t(s.stride / 2) * (s.height / 2 + 1), 8 + code);
            // U and V get different seeds, so exchanged chroma planes would not go unnoticed.
            p.v = randomBytes(p.u.size(), 9 + code);
            TYV12Image img;
            img.y_plain = p.y.data(), img.u_plain = p.u.data(), img.v_plain = p.v.data();
            Bytes got(PackedBytes(code, s.stride, s.height), 0x55);
            ConvertFromYV12(&img, shift, s.width, s.height, s.stride, got.data(), s.stride, code | up, 1);
            ASSERT_EQ(got, RefFromYV12(p, shift, s.width, s.height, s.stride, code | up, flags))
                << "flags " << flags << " code " << code << " up " << up << " shift " << shift << " " << s.width;
          }
  }
}

// A picture of full-HD size is converted in row bands on several threads: the bands join
// without a seam, the interpolated chroma at their edges included.
TEST_F(PictureUnitFlags, HdPicturesInBandsMatchTheArithmetic) {
  // Both sizes are even and the stride 1936 is a multiple of 8, so top-down YUY2 takes the
  // interpolating path under the SIMD flag set. Under flags 0 the same code repeats chroma rows
  // instead, which covers both kinds of band edge.
  const TShape s{1922, 1082, 1936};
  for (std::uint32_t flags : {0u, std::uint32_t(cpuMMX | cpuMMXExt | cpuSSE | cpuSSE2)}) {
    InitPictureUnit(flags);
    for (std::uint32_t code : {csYV12, csYUY2, csBGRA32})
      for (std::uint32_t up : {0u, csBottomUp}) {
        TRefPlanes p;
        p.width = s.width, p.height = s.height, p.yStride = s.stride;
        p.y = randomBytes(std::size_t(s.stride) * (s.height + 1), 7 + code);
        p.u = randomBytes(std::size_t(s.stride / 2) * (s.height / 2 + 1), 8 + code);
        p.v = randomBytes(p.u.size(), 9 + code);
        TYV12Image img;
        img.y_plain = p.y.data(), img.u_plain = p.u.data(), img.v_plain = p.v.data();
        Bytes got(PackedBytes(code, s.stride, s.height), 0x55);
        ConvertFromYV12(&img, false, s.width, s.height, s.stride, got.data(), s.stride, code | up, 1);
        ASSERT_EQ(got, RefFromYV12(p, false, s.width, s.height, s.stride, code | up, flags))
            << "flags " << flags << " code " << code << " up " << up;
      }
  }
}

TEST_F(PictureUnitFlags, WorkedExamples) {
  // Y 235 on grey is 254 through the table formula and 253 through the MMX member's.
  for (auto [flags, white] : {std::pair{0u, 254}, std::pair{std::uint32_t(cpuMMX), 253}}) {
    InitPictureUnit(flags);
    TPlanes p(16, 2);
    std::fill(p.y.begin(), p.y.end(), 235);
    std::fill(p.u.begin(), p.u.end(), 128);
    std::fill(p.v.begin(), p.v.end(), 128);
    Bytes out(16 * 2 * 4);
    ConvertFromYV12(&p.image, false, 16, 2, 16, out.data(), 16, csBGRA32, 1);
    // With grey chroma just the luma term is left: 9535 * 219 = 2088165, shifted by 13, is 254,
    // while 74 * 219 = 16206, shifted by 6, is 253. The fourth byte is written as 0.
    EXPECT_EQ(Bytes(out.begin(), out.begin() + 4), (Bytes{std::uint8_t(white), std::uint8_t(white), std::uint8_t(white), 0}));
  }
  // Chroma rows 0, 100, 200: the interpolating YUY2 member gives rows 2 and 3 the values 75 and 125.
  InitPictureUnit(cpuMMX);
  TPlanes p(8, 6);
  for (int r = 0; r < 3; ++r)
    for (int x = 0; x < 4; ++x) p.u[std::size_t(r) * 4 + x] = p.v[std::size_t(r) * 4 + x] = std::uint8_t(100 * r);
  Bytes yuy2(8 * 6 * 2);
  ConvertFromYV12(&p.image, false, 8, 6, 8, yuy2.data(), 8, csYUY2, 1);
  // Output rows are 16 bytes long and byte 1 of a row is its first U. Row 2 leans on the chroma
  // row above, (0 + 3 * 100 + 2) >> 2 = 75, and row 3 on the one below, (200 + 3 * 100 + 2) >> 2 =
  // 125.
  EXPECT_EQ(yuy2[2 * 16 + 1], 75);
  EXPECT_EQ(yuy2[3 * 16 + 1], 125);
  // White and black RGB to studio-range luma with grey chroma.
  for (auto [rgb, luma] : {std::pair{255, 235}, std::pair{0, 16}}) {
    Bytes bgra(8 * 2 * 4, std::uint8_t(rgb));
    TPlanes q(8, 2);
    ConvertToYV12(&q.image, 8, 2, 8, bgra.data(), 8, csBGRA32In);
    // For white, 220 * 255 = 56100, shifted by 8, is 219, and adding 16 gives 235. The chroma
    // weights cancel for equal R, G and B, which leaves 128.
    EXPECT_EQ(q.y[0], luma);
    EXPECT_EQ(q.u[0], 128);
    EXPECT_EQ(q.v[0], 128);
  }
}

// A refused code is noticed by the fill values: 9 in the packed buffer and 0x55 in the luma plane
// must survive.
TEST_F(PictureUnitFlags, UnknownCodesAndOutputOnlyCodesWriteNothing) {
  TPlanes p(8, 2);
  Bytes out(8 * 2 * 4, 9);
  for (std::uint32_t code : {12u, 16u}) ConvertFromYV12(&p.image, false, 8, 2, 8, out.data(), 8, code, 1);
  EXPECT_EQ(out, Bytes(out.size(), 9));
  for (std::uint32_t code : {12u, 13u, 16u, 11u}) ConvertToYV12(&p.image, 8, 2, 8, out.data(), 8, code);
  EXPECT_EQ(p.y, Bytes(p.y.size(), 0x55));
}

// This test does not use the fixture, so it restores the detected table itself in its last line;
// EXPECT checks do not return early, so that line is reached after a mismatch too.
TEST(PictureUnit, TableTakesTheLastApplicableMember) {
  InitPictureUnit(0);
  EXPECT_EQ(PictureRoutines().yuy2ToYV12Direct, nullptr);
  EXPECT_EQ(PictureRoutines().yv12ToYUY2Direct, nullptr);
  EXPECT_EQ(PictureRoutines().toBGRA32, PlainPictureRoutines().toBGRA32);
  InitPictureUnit(cpuMMX | cpuSSE);
  EXPECT_NE(PictureRoutines().yv12ToYUY2Direct, nullptr);
  EXPECT_NE(PictureRoutines().toBGRA32, PlainPictureRoutines().toBGRA32);
  EXPECT_EQ(CpuFeatureFlags, std::uint32_t(cpuMMX | cpuSSE));
  EXPECT_EQ(Picture255Words()[16], 255);
  EXPECT_EQ(Picture255Words()[17], 0);
  EXPECT_EQ(PictureOneBytes()[16], 1);
  InitPictureUnit(PictureUnitFlagsFromCpu());
}

TEST(YV12Image, NewPictureIsBlackAndAlignedBlocksFree) {
  PYV12Image img = CreateYV12Image(16, 8, 16, 8);
  EXPECT_EQ(img->Width, 16);
  EXPECT_EQ(img->OldAlpha, 0);
  EXPECT_EQ(img->YMask, nullptr);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(img->y_plain) % 128, 0u);
  // The last byte of the allocation for doubled sizes: 32 * 21 = 672 luma bytes, and a quarter of
  // that, 168, for chroma.
  EXPECT_EQ(img->y_plain[32 * 21 - 1], 0);  // (2w) x (2h + 5) luma bytes
  EXPECT_EQ(img->u_plain[32 * 21 / 4 - 1], 128);
  FreeYV12Image(img);
  EXPECT_EQ(img, nullptr);
  EXPECT_THROW(CreateYV12Image(70000, 70000, 0, 0), std::overflow_error);
}

TEST(YV12Image, CopySwapAndBordersNeedTheSameSize) {
  PYV12Image a = CreateYV12Image(720, 576, 0, 0), b = CreateYV12Image(720, 480, 0, 0);
  a->y_plain[0] = 7;
  CopyYV12Planes(a, b, true, true, true);
  EXPECT_EQ(b->y_plain[0], 0);
  // The heights differ, 576 against 480, so the swap has to leave the pointer alone, just as the
  // copy above left the pixel at 0.
  std::uint8_t* before = b->y_plain;
  SwapYV12Planes(a, b, true, false, false);
  EXPECT_EQ(b->y_plain, before);
  PYV12Image c = CreateYV12Image(720, 576, 0, 0);
  CopyYV12Planes(a, c, true, false, false);
  EXPECT_EQ(c->y_plain[0], 7);
  SwapYV12Planes(a, c, false, true, false);
  // The swap crosses the working pointers but not the owning ones, which is why the three frees
  // below release each block once.
  EXPECT_EQ(a->u_plain, c->Real_U);
  EXPECT_EQ(c->u_plain, a->Real_U);
  for (PYV12Image* p : {&a, &b, &c}) FreeYV12Image(*p);  // each frees the blocks it allocated

  // A height-3 picture gets only row 0 of each plane back.
  PYV12Image s = CreateYV12Image(8, 3, 0, 0), d = CreateYV12Image(8, 3, 0, 0);
  std::fill(s->y_plain, s->y_plain + 24, 9);
  std::fill(s->u_plain, s->u_plain + 4, 9);
  // Row h - 2 is restored for heights above 3, so here it is left out. The column loop covers row
  // 0 alone in luma and no row of the single-row chroma plane.
  RestoreFilterBorders(s, d, true, true, false, 8);
  EXPECT_EQ(Bytes(d->y_plain, d->y_plain + 24), Bytes({9, 9, 9, 9, 9, 9, 9, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(d->u_plain[0], 9);
  FreeYV12Image(s);
  FreeYV12Image(d);
}

TEST(YV12Image, AssignSharesPlanesAndKeepsTheCache) {
  PYV12Image a = CreateYV12Image(16, 16, 0, 0);
  TYV12Image b;
  b.OldAlpha = 77;
  a->OldAlpha = 5;
  AssignYV12Image(a, &b);
  EXPECT_EQ(b.y_plain, a->y_plain);
  EXPECT_EQ(b.OldAlpha, 77);
  // b shares a's planes and owns nothing of its own, so a alone is freed and b's pointers are dead
  // afterwards.
  FreeYV12Image(a);
}

}  // namespace
