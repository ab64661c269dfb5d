// The window's conversion: every layout the renderer takes, at its own size against the plain
// conversion, and scaled and cropped by quadrants whose colours must survive.
#include <gtest/gtest.h>
#include <cstdlib>
#include "platform/dshow/MediaGuids.h"
#include "platform/dshow/renderers/VideoFrameScaler.h"

namespace {

constexpr int kW = 64, kH = 32;
struct TYuv {
  std::uint8_t y, u, v;
};
// Black, white, red, blue (BT.601 studio range), one per quadrant.
constexpr TYuv kQuad[4] = {{16, 128, 128}, {235, 128, 128}, {81, 90, 240}, {41, 240, 110}};
const QRgb kQuadRgb[4] = {qRgb(0, 0, 0), qRgb(255, 255, 255), qRgb(255, 0, 0), qRgb(0, 0, 255)};
int quadrant(int x, int y) { return (y >= kH / 2 ? 2 : 0) + (x >= kW / 2 ? 1 : 0); }

TRawVideoFrame quadFrame(const GUID& subtype) {
  TRawVideoFrame f;
  f.format.subtype = subtype;
  f.format.width = kW;
  f.format.height = kH;
  const bool packed = subtype == MEDIASUBTYPE_YUY2, rgb = subtype == MEDIASUBTYPE_RGB32;
  f.format.stride = rgb ? kW * 4 : packed ? kW * 2 : kW;
  f.format.bottomUp = rgb;
  f.bytes.assign(f.format.FrameBytes(), 0);
  std::uint8_t* p = f.bytes.data();
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const TYuv c = kQuad[quadrant(x, y)];
      if (rgb) {
        const QRgb q = kQuadRgb[quadrant(x, y)];
        std::uint8_t* px = p + std::size_t(kH - 1 - y) * f.format.stride + std::size_t(x) * 4;
        px[0] = std::uint8_t(qBlue(q));
        px[1] = std::uint8_t(qGreen(q));
        px[2] = std::uint8_t(qRed(q));
      } else if (packed) {
        std::uint8_t* px = p + std::size_t(y) * f.format.stride + std::size_t(x / 2) * 4;
        px[(x & 1) * 2] = c.y;
        px[1] = c.u;
        px[3] = c.v;
      } else {
        p[y * kW + x] = c.y;
        std::uint8_t* chroma = p + kW * kH;
        if (subtype == MEDIASUBTYPE_NV12) {
          chroma[(y / 2) * kW + (x / 2) * 2] = c.u;
          chroma[(y / 2) * kW + (x / 2) * 2 + 1] = c.v;
        } else {  // YV12: V, then U
          chroma[(y / 2) * (kW / 2) + x / 2] = c.v;
          chroma[(kW / 2) * (kH / 2) + (y / 2) * (kW / 2) + x / 2] = c.u;
        }
      }
    }
  return f;
}

void expectColour(QRgb got, QRgb want, const char* what) {
  EXPECT_LE(std::abs(qRed(got) - qRed(want)), 2) << what;
  EXPECT_LE(std::abs(qGreen(got) - qGreen(want)), 2) << what;
  EXPECT_LE(std::abs(qBlue(got) - qBlue(want)), 2) << what;
}

}  // namespace

TEST(VideoFrameScaler, EveryLayoutScaledAndCropped) {
  struct TCase {
    const char* name;
    GUID subtype;
  };
  for (const TCase& c : {TCase{"YUY2", MEDIASUBTYPE_YUY2}, TCase{"YV12", MEDIASUBTYPE_YV12},
                         TCase{"NV12", MEDIASUBTYPE_NV12}, TCase{"RGB32 bottom-up", MEDIASUBTYPE_RGB32}}) {
    SCOPED_TRACE(c.name);
    const TRawVideoFrame frame = quadFrame(c.subtype);
    TVideoFrameScaler scaler;
    QImage out;
    // Own size, half size and twice the size: each quadrant's middle keeps its colour, and the
    // top row stays on top.
    for (const QSize size : {QSize(kW, kH), QSize(kW / 2, kH / 2), QSize(kW * 2, kH * 2)}) {
      ASSERT_TRUE(scaler.Scale(frame, QRect(), size, out));
      ASSERT_EQ(out.size(), size);
      for (int q = 0; q < 4; ++q)
        expectColour(out.pixel((q % 2) * size.width() / 2 + size.width() / 4, (q / 2) * size.height() / 2 + size.height() / 4),
                     kQuadRgb[q], "quadrant");
    }
    // The right half only: white above blue, filling the whole picture.
    ASSERT_TRUE(scaler.Scale(frame, QRect(kW / 2, 0, kW / 2, kH), QSize(20, 20), out));
    expectColour(out.pixel(10, 4), kQuadRgb[1], "cropped top");
    expectColour(out.pixel(10, 15), kQuadRgb[3], "cropped bottom");
    // A frame shorter than its format is refused, not read past its end.
    TRawVideoFrame shortFrame = frame;
    shortFrame.bytes.resize(frame.bytes.size() - 1);
    EXPECT_FALSE(scaler.Scale(shortFrame, QRect(), QSize(kW, kH), out));
  }
}

TEST(RawFramePool, ReusesOnlyFramesNobodyHolds) {
  TRawFramePool pool;
  auto a = pool.Take();
  auto b = pool.Take();
  EXPECT_NE(a, b);  // a is still held
  TRawVideoFrame* first = a.get();
  a.reset();
  EXPECT_EQ(pool.Take().get(), first);
}
