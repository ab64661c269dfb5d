// Whole-plane operations: the row routines' members, the blend deinterlacer, and the warped
// resizer's positions, weights and field rule.
#include <gtest/gtest.h>

#include <random>
#include <stdexcept>
#include <vector>
#include "video/picture/PictureOps.h"
#include "video/picture/PictureUnit.h"
#include "video/picture/SimpleResize.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// The fixed seed gives the same bytes on every run, so a failure can be repeated.
Bytes randomBytes(std::size_t n, unsigned seed) {
  std::mt19937 g(seed);
  Bytes b(n);
  for (auto& x : b) x = std::uint8_t(g());
  return b;
}

// The factor counts in 64ths: at 128 a byte of 100 becomes 200, while 150 would become 300 and
// stops at 255. Words stop at both ends, so -20000 gives -32768.
TEST(PictureOps, GainRoutinesSaturateInEveryMember) {
  for (TGainBytes gain : {GainBytesPlain, GainBytesMmx}) {
    // Eleven bytes are one group of eight and three left over, so the MMX member has to get the
    // tail right too.
    Bytes b{100, 150, 0, 255, 64, 127, 128, 10, 100, 150, 1};
    gain(b.data(), b.size(), 128);
    EXPECT_EQ(b, (Bytes{200, 255, 0, 255, 128, 254, 255, 20, 200, 255, 2}));
  }
  for (TGainWords gain : {GainWordsPlain, GainWordsMmx}) {
    std::vector<std::int16_t> w{20000, -20000, 100, -100, 16383, -16384, 1, 0, 20000};
    // The length is in bytes for words as well: nine words are passed as 18.
    gain(w.data(), w.size() * 2, 128);
    EXPECT_EQ(w, (std::vector<std::int16_t>{32767, -32768, 200, -200, 32766, -32768, 2, 0, 32767}));
  }
  // Factor 64 leaves the data as it is; the SIMD members agree with the plain ones everywhere.
  const Bytes src = randomBytes(1003, 1);
  for (int factor : {0, 17, 64, 90, 255, 300}) {
    Bytes a = src, b = src;
    GainBytesPlain(a.data(), a.size(), factor);
    GainBytesMmx(b.data(), b.size(), factor);
    EXPECT_EQ(a, b) << factor;
    if (factor == 64) EXPECT_EQ(a, src);
  }
}

TEST(PictureOps, RowAveragesOfTheSimdMembersAreExact) {
  // Three rows of 203 bytes: the two-row average reads the first two, the three-row one all of
  // them. 203 is 25 * 8 + 3, which leaves a tail here too.
  const Bytes src = randomBytes(3 * 203, 2);
  Bytes a(203), b(203);
  AverageRows2Plain(a.data(), src.data(), 203, 203);
  AverageRows2Mmx(b.data(), src.data(), 203, 203);
  EXPECT_EQ(a, b);
  AverageRows3Plain(a.data(), src.data(), 203, 203);
  AverageRows3Mmx(b.data(), src.data(), 203, 203);
  EXPECT_EQ(a, b);
  // The middle row counts twice and the added 2 rounds to nearest: 10, 21 and 30 give (10 + 42 +
  // 30 + 2) >> 2 = 21.
  EXPECT_EQ(a[0], (src[0] + 2 * src[203] + src[406] + 2) >> 2);
}

TEST(PictureOps, BlendDeinterlaceBlendsNeighbourRows) {
  // Two rows: both become their average.
  Bytes two{10, 200, 21, 100}, out(4);
  // Halves round up: (10 + 21 + 1) >> 1 = 16.
  BlendDeinterlacePlane(out.data(), two.data(), 2, 2, 2);
  EXPECT_EQ(out, (Bytes{16, 150, 16, 150}));
  Bytes one(4);
  // A single row has no neighbour to blend with, so the call must throw instead of reading past
  // the plane.
  EXPECT_THROW(BlendDeinterlacePlane(out.data(), one.data(), 4, 1, 4), std::invalid_argument);

  // The aligned SSE2 path stays within one of the exact 1-2-1 blend; the plain one is exact.
  const int w = 64, h = 9;
  // The alignment holds for each of the three arrays, and as rows are 64 bytes long, every row
  // starts on a 16-byte boundary as well.
  alignas(16) std::uint8_t src[w * h], fast[w * h], exact[w * h];
  const Bytes r = randomBytes(w * h, 3);
  std::copy(r.begin(), r.end(), src);
  // Flags of 0 select the plain members. The table has to be set before each call, since
  // BlendDeinterlacePlane takes no flags itself.
  InitPictureUnit(0);
  BlendDeinterlacePlane(exact, src, w, h, w);
  InitPictureUnit(PictureUnitFlagsFromCpu());
  BlendDeinterlacePlane(fast, src, w, h, w);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int i = y * w + x;
      // The first and last rows have one neighbour only and take a rounded mean of two; the rows
      // between use the 1-2-1 weights.
      const int want = y == 0       ? (src[x] + src[w + x] + 1) >> 1
                       : y == h - 1 ? (src[i - w] + src[i] + 1) >> 1
                                    : (src[i - w] + 2 * src[i] + src[i + w] + 2) >> 2;
      ASSERT_EQ(exact[i], want);
      ASSERT_LE(std::abs(fast[i] - want), 1);
    }
}

TEST(SimpleResize, LinearTablesReadTheRightColumnsAndRows) {
  TSimpleResize* c = InitSimpleResize({720, 576, false, true}, 360, 288, 1.0, 1.0, false, 0);
  ASSERT_TRUE(c->ready);
  // 719 x 256 div 359 = 512: column 2 with all the weight.
  EXPECT_EQ(c->lumaColumns[1].column, 2);
  EXPECT_EQ(c->lumaColumns[1].w0, 256);
  // The last target column reads the last source column whole.
  EXPECT_EQ(c->lumaColumns[359].column, 719);
  EXPECT_EQ(c->lumaColumns[359].w0, 256);
  // The second weight must be 0 here, as there is no source column 720 to take it from.
  EXPECT_EQ(c->lumaColumns[359].w1, 0);
  // Linear chroma columns are the luma table's first entries.
  for (int j = 0; j < 179; ++j) EXPECT_EQ(c->chromaColumns[std::size_t(j)].column, c->lumaColumns[std::size_t(j)].column) << j;
  DeleteSimpleResize(c);
  // A source that is not planar 4:2:0 gives a context that resizes nothing.
  c = InitSimpleResize({720, 576, true, false}, 360, 288, 1.0, 1.0, false, 0);
  // Even a context that is not ready is a real object, which the caller still has to delete.
  EXPECT_FALSE(c->ready);
  DeleteSimpleResize(c);
}

TEST(SimpleResize, InterlacedTablesKeepTheFieldsApart) {
  // One shrinking pair, one growing pair, and one that grows by 3.75, where several target rows
  // share a source row.
  for (auto [oldH, newH] : {std::pair{576, 480}, {480, 576}, {288, 1080}}) {
    TSimpleResize* c = InitSimpleResize({720, oldH, false, true}, 720, newH, 1.0, 1.0, true, 0);
    // An even target row must start from an even source row and an odd one from an odd row, or
    // lines of the two fields would mix.
    for (int i = 0; i < newH; ++i) EXPECT_EQ(c->lumaRows[std::size_t(i)].row % 2, i % 2) << oldH << "->" << newH << " row " << i;
    for (const TResizeRow& r : c->chromaRows) EXPECT_LT(r.row, oldH / 2);
    DeleteSimpleResize(c);
  }
}

TEST(SimpleResize, WarpStretchesTheEdgesAgainstTheCentre) {
  EXPECT_DOUBLE_EQ(WarpPosition(0, 1.15), 0);
  EXPECT_DOUBLE_EQ(WarpPosition(0.5, 1.15), 0.5);
  EXPECT_DOUBLE_EQ(WarpPosition(1, 1.15), 1);
  const double e = 1e-6;
  EXPECT_NEAR((WarpPosition(0.5 + e, 1.15) - WarpPosition(0.5 - e, 1.15)) / (2 * e), 0.85, 1e-6);
  // Position 0 is the end of the range, so the slope is taken from one side only; that is less
  // exact, hence the wider tolerance.
  EXPECT_NEAR((WarpPosition(e, 1.15) - WarpPosition(0, 1.15)) / e, 1.3, 1e-5);
  for (double x : {0.1, 0.3, 0.7}) EXPECT_DOUBLE_EQ(WarpPosition(x, 1.0), x);
}

TEST(SimpleResize, AFlatPictureStaysFlatAtAnySize) {
  // Doubling without warp, shrinking with a warp above 1, and growing 20 by 15 times with one
  // below 1.
  for (auto [w, h, nw, nh, warp] : {std::tuple{320, 240, 640, 480, 1.0}, {720, 576, 352, 288, 1.15}, {64, 48, 1280, 720, 0.9}}) {
    // Each plane has its own value, so swapped planes would fail.
    std::vector<std::uint8_t> y(std::size_t(w) * h, 90), u(std::size_t(w / 2) * (h / 2), 40), v(u.size(), 200);
    // The targets start at zero, so a pixel left unwritten lowers the counts below.
    std::vector<std::uint8_t> dy(std::size_t(nw) * nh), du(std::size_t(nw / 2) * (nh / 2)), dv(du.size());
    TSimpleResize* c = InitSimpleResize({w, h, false, true}, nw, nh, warp, warp, false, PictureUnitFlagsFromCpu());
    TResizeFrame s{{y.data(), u.data(), v.data()}, {w, w / 2, w / 2}, {w, w / 2, w / 2}, {h, h / 2, h / 2}};
    TResizeFrame d{{dy.data(), du.data(), dv.data()}, {nw, nw / 2, nw / 2}, {nw, nw / 2, nw / 2}, {nh, nh / 2, nh / 2}};
    GetFrame_YV12(c, s, d);
    DeleteSimpleResize(c);
    EXPECT_EQ(std::count(dy.begin(), dy.end(), 90), std::ptrdiff_t(dy.size()));
    EXPECT_EQ(std::count(du.begin(), du.end(), 40), std::ptrdiff_t(du.size()));
    EXPECT_EQ(std::count(dv.begin(), dv.end(), 200), std::ptrdiff_t(dv.size()));
  }
}

}  // namespace
