/*
 * Checks ReduceTo8Bit against a plain scalar rounding of the same samples. The first test fills
 * 4:2:0 frames of 10, 12 and 16 bits with noise, converts them and compares each output byte with
 * a value worked out from the source, which the conversion has to leave unchanged. The second
 * covers what must be refused: other pixel formats, and a target of another size.
 */
#include <gtest/gtest.h>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}
#include <cstdint>
#include <random>
#include "outside/libcodec/DepthReduce.h"

namespace {

struct TFrame {
  AVFrame* f = av_frame_alloc();
  TFrame(int format, int w, int h) {
    f->format = format;
    f->width = w;
    f->height = h;
    av_frame_get_buffer(f, 64);
  }
  ~TFrame() { av_frame_free(&f); }
  // linesize counts bytes and may include padding, so the row is found in bytes before the cast to
  // 16-bit samples.
  std::uint16_t& Deep(int plane, int x, int y) {
    return reinterpret_cast<std::uint16_t*>(f->data[plane] + std::ptrdiff_t(y) * f->linesize[plane])[x];
  }
  std::uint8_t Byte(int plane, int x, int y) const { return f->data[plane][std::ptrdiff_t(y) * f->linesize[plane] + x]; }
};

}  // namespace

// Every sample of every plane is rounded to 8 bits, on all the row bands of an odd-sized HD
// picture whose last chroma row has one luma row.
TEST(DepthReduce, RoundsEverySampleOfEachPlane) {
  struct TCase {
    int format, bits;
  };
  for (const TCase c : {TCase{AV_PIX_FMT_YUV420P10LE, 10}, TCase{AV_PIX_FMT_YUV420P12LE, 12}, TCase{AV_PIX_FMT_YUV420P16LE, 16}}) {
    SCOPED_TRACE(c.bits);
    constexpr int kW = 1921, kH = 1081;
    TFrame deep(c.format, kW, kH), out(AV_PIX_FMT_YUV420P, kW, kH);
    // Seeding with the depth gives the same noise on each run, so a reported position can be
    // reproduced.
    std::mt19937 random(c.bits);
    const int top = (1 << c.bits) - 1;
    for (int p = 0; p < 3; ++p)
      for (int y = 0; y < (p ? (kH + 1) / 2 : kH); ++y)
        for (int x = 0; x < (p ? (kW + 1) / 2 : kW); ++x) deep.Deep(p, x, y) = std::uint16_t(random() % (top + 1));
    deep.Deep(0, 0, 0) = std::uint16_t(top);  // rounds past 255 and is held there
    ASSERT_TRUE(ReduceTo8Bit(deep.f, out.f));
    const int shift = c.bits - 8;
    for (int p = 0; p < 3; ++p)
      for (int y = 0; y < (p ? (kH + 1) / 2 : kH); ++y)
        for (int x = 0; x < (p ? (kW + 1) / 2 : kW); ++x) {
          // Half a step is added before the shift: at 10 bits 513 gives 515 >> 2 = 128, 514 gives
          // 516 >> 2 = 129, and 1023 gives 256, held at 255.
          const int want = std::min(255, (deep.Deep(p, x, y) + (1 << (shift - 1))) >> shift);
          ASSERT_EQ(out.Byte(p, x, y), want) << "plane " << p << " at " << x << "," << y;
        }
  }
}

TEST(DepthReduce, TakesOnlyLittleEndianPlanar420) {
  EXPECT_TRUE(CanReduceTo8Bit(AV_PIX_FMT_YUV420P10LE));
  for (int format : {AV_PIX_FMT_YUV420P, AV_PIX_FMT_YUV420P10BE, AV_PIX_FMT_YUV422P10LE, AV_PIX_FMT_P010LE,
                     AV_PIX_FMT_YUVA420P10LE, AV_PIX_FMT_GRAY10LE})
    EXPECT_FALSE(CanReduceTo8Bit(format)) << format;
  TFrame deep(AV_PIX_FMT_YUV420P10LE, 64, 32), smaller(AV_PIX_FMT_YUV420P, 32, 32);
  EXPECT_FALSE(ReduceTo8Bit(deep.f, smaller.f));
}
