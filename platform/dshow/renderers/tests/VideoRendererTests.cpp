/*
 * Plays small synthetic pictures through the video renderer and compares what it keeps, reports or
 * paints with known colours. picturePlan describes a source whose fill callback draws the test
 * picture, and playThrough pauses and runs that source against the renderer in a two-filter graph,
 * then takes the last frame. Other tests call the filter directly for type checks, source and
 * destination rectangles, the current image and the window properties. Playback tests without a
 * clock expect no dropped frame; the one with a manual clock steps time by hand, so that exactly
 * one is dropped. The last two tests paint real widgets into images.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <cstring>
#include <vector>
#include "platform/dshow/FormatBlocks.h"
#include "platform/dshow/renderers/VideoRenderer.h"
#include "platform/dshow/renderers/VideoWindowWidget.h"
#include "platform/dshow/renderers/tests/RendererTestGraph.h"

namespace {

// Both sizes are even and each quadrant is 8 by 4 pixels, so a chroma sample shared by a 2x2 block
// or a pixel pair never straddles two colours. rgbPattern also depends on these sizes: x * 16
// peaks at 240 and y * 32 at 224, both still within a byte.
constexpr int kW = 16;
constexpr int kH = 8;

// The width is always kW; the height is left to the caller because a negative one asks for a
// top-down picture.
TBCMediaType videoType(const GUID& subtype, DWORD fourcc, WORD bits, LONG height, bool vih2 = false) {
  return rtest::VideoType(subtype, fourcc, bits, kW, height, vih2);
}

// Flat quadrants in studio-range YUV whose RGB values are exact: black, white / red, blue.
struct Yuv {
  uint8_t y, u, v;
};
constexpr Yuv kQuadYuv[4] = {{16, 128, 128}, {235, 128, 128}, {81, 90, 240}, {41, 240, 110}};
const QRgb kQuadRgb[4] = {qRgb(0, 0, 0), qRgb(255, 255, 255), qRgb(255, 0, 0), qRgb(0, 0, 255)};
// Indexes both colour tables: bit 0 is the right half, bit 1 the bottom half. Pixel (9, 5) gives 2
// + 1 = 3, blue.
int quadrant(int x, int y) { return (y >= kH / 2 ? 2 : 0) + (x >= kW / 2 ? 1 : 0); }

QImage expectedQuadrants() {
  QImage img(kW, kH, QImage::Format_RGB32);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) img.setPixel(x, y, kQuadRgb[quadrant(x, y)]);
  return img;
}

// Gives each pixel a colour of its own, so a flipped, shifted or wrongly strided picture fails
// where flat quadrants could hide it. (3, 7) gives red 48, green 224, blue 80.
QRgb rgbPattern(int x, int y) { return qRgb(x * 16, y * 32, (x + y) * 8); }

// Writes the test picture of the subtype; returns its length.
LONG fillPicture(const GUID& subtype, BYTE* p) {
  if (subtype == MEDIASUBTYPE_RGB32) {
    for (int y = 0; y < kH; ++y)  // bottom-up
      for (int x = 0; x < kW; ++x) {
        // Row y = 0 lands last in memory, at byte 7 * 16 * 4 = 448, and row 7 at byte 0.
        BYTE* px = p + ((kH - 1 - y) * kW + x) * 4;
        const QRgb c = rgbPattern(x, y);
        px[0] = BYTE(qBlue(c));
        px[1] = BYTE(qGreen(c));
        px[2] = BYTE(qRed(c));
        px[3] = 0;
      }
    return kW * kH * 4;
  }
  if (subtype == MEDIASUBTYPE_YUY2) {
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; x += 2) {
        // Two neighbouring pixels share one U and one V, so the colour is read once at the even x
        // and its Y is written twice.
        const Yuv c = kQuadYuv[quadrant(x, y)];
        BYTE* px = p + y * kW * 2 + x * 2;
        px[0] = c.y;
        px[1] = c.u;
        px[2] = c.y;
        px[3] = c.v;
      }
    return kW * kH * 2;
  }
  // NV12 and YV12 start with the same full-size Y plane and differ only in the chroma that
  // follows.
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) p[y * kW + x] = kQuadYuv[quadrant(x, y)].y;
  BYTE* chroma = p + kW * kH;
  for (int y = 0; y < kH / 2; ++y)
    for (int x = 0; x < kW / 2; ++x) {
      // One chroma sample covers a 2x2 block and is read at the block's top-left pixel: sample (4,
      // 2) stands for pixel (8, 4), quadrant 3.
      const Yuv c = kQuadYuv[quadrant(x * 2, y * 2)];
      if (subtype == MEDIASUBTYPE_NV12) {
        chroma[y * kW + 2 * x] = c.u;
        chroma[y * kW + 2 * x + 1] = c.v;
      } else {  // YV12: V plane, then U plane
        chroma[y * (kW / 2) + x] = c.v;
        // The V plane takes 8 * 4 = 32 bytes, so U starts 32 bytes into the chroma.
        chroma[(kW / 2) * (kH / 2) + y * (kW / 2) + x] = c.u;
      }
    }
  return kW * kH * 3 / 2;
}

// cut lowers the length reported for every frame while the bytes are still written in full, which
// imitates a truncated sample. The duration is in 100 ns units, so 400000 makes each frame 40 ms
// long.
rtest::SourcePlan picturePlan(const TBCMediaType& type, int frames, LONG cut = 0) {
  rtest::SourcePlan plan;
  plan.type = type;
  // Sized for RGB32, the largest of the four layouts at 512 bytes, so one plan suits them all. The
  // fill callback clears this whole size and must not go beyond it.
  plan.bufferSize = kW * kH * 4;
  plan.count = frames;
  plan.duration = 400000;
  // The callback runs after this function has returned, so it captures a copy of the subtype and
  // not a reference to the caller's type.
  const GUID subtype = type.subtype;
  plan.fill = [subtype, cut](int i, BYTE* p, LONG) {
    std::memset(p, 0, kW * kH * 4);
    const LONG len = fillPicture(subtype, p);
    // A renderer stuck on its first picture then fails the pixel comparison. With a single frame
    // the altered picture is the only one, so such a test must not compare the pixel stored at
    // byte 0.
    if (i == 0) p[0] ^= 0x40;  // only the last frame is the clean picture
    return len - cut;
  };
  return plan;
}

struct PatternCase {
  // gtest builds the test name from this, so it may hold only letters, digits and underscores.
  const char* name;
  GUID subtype;
  DWORD fourcc;
  WORD bits;
};

// The graph is gone when this returns, so a caller that goes on using r needs a reference of its
// own.
QImage playThrough(TVideoRenderer* r, const TBCMediaType& type, int frames, LONG cut = 0) {
  rtest::TwoFilterGraph g(picturePlan(type, frames, cut), r);
  EXPECT_TRUE(g.connected);
  g.Pause();
  g.Run(0);  // no clock: each frame is drawn as it comes
  EXPECT_TRUE(g.WaitForComplete());
  return r->LastFrame();
}

}  // namespace

class VideoRendererPattern : public ::testing::TestWithParam<PatternCase> {};

TEST_P(VideoRendererPattern, LastFrameHoldsTheExactPixels) {
  ASSERT_TRUE(TVideoRenderer::IsOffscreen());
  const PatternCase& c = GetParam();
  auto* r = dstest::Make(new TVideoRenderer(nullptr, CLSID_VideoMixingRenderer9));
  const QImage got = playThrough(r, videoType(c.subtype, c.fourcc, c.bits, kH), 3);
  QImage want = expectedQuadrants();
  if (c.subtype == MEDIASUBTYPE_RGB32)
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) want.setPixel(x, y, rgbPattern(x, y));
  // Equal sizes are required first, because the loops below read got at every position of want.
  ASSERT_EQ(got.size(), want.size());
  // The mask leaves out the top byte, which carries no colour in RGB32: the fill writes 0 there
  // while qRgb gives 255.
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      ASSERT_EQ(got.pixel(x, y) & 0xFFFFFF, want.pixel(x, y) & 0xFFFFFF) << c.name << " at " << x << "," << y;
  EXPECT_EQ(r->FramesDrawn(), 3);
  r->NonDelegatingRelease();
}

INSTANTIATE_TEST_SUITE_P(Formats, VideoRendererPattern,
                         ::testing::Values(PatternCase{"RGB32", MEDIASUBTYPE_RGB32, BI_RGB, 32},
                                           PatternCase{"YV12", MEDIASUBTYPE_YV12, MAKEFOURCC('Y', 'V', '1', '2'), 12},
                                           PatternCase{"NV12", MEDIASUBTYPE_NV12, MAKEFOURCC('N', 'V', '1', '2'), 12},
                                           PatternCase{"YUY2", MEDIASUBTYPE_YUY2, MAKEFOURCC('Y', 'U', 'Y', '2'), 16}),
                         [](const auto& info) { return std::string(info.param.name); });

// Frames start at 0, 40, 80 and 120 ms. Frame 0 is shown by the pause, frame 1 is dropped, frame 2
// is drawn late and frame 3 on time, hence three drawn and one dropped.
TEST(VideoRenderer, LateFramesAreDroppedOnTheClock) {
  auto* clock = new dstest::ManualClock;
  auto* r = dstest::Make(new TVideoRenderer(nullptr, CLSID_VideoMixingRenderer9));
  {
    rtest::SourcePlan plan = picturePlan(videoType(MEDIASUBTYPE_RGB32, BI_RGB, 32, kH), 4);
    plan.syncEvery = 1000;  // only the first frame is a key frame
    rtest::TwoFilterGraph g(std::move(plan), r);
    ASSERT_TRUE(g.connected);
    g.UseClock(clock);
    g.Pause();
    FILTER_STATE state;
    // Frames arrive on the source's thread, so the last frame may be read only after the pause is
    // known to be complete.
    EXPECT_EQ(r->GetState(5000, &state), S_OK);  // the first frame completes the pause
    EXPECT_FALSE(r->LastFrame().isNull());       // and is shown
    clock->Advance(1000000);  // 100 ms late: frame 1 (40-80 ms) is past, frame 2 (80-120) not yet
    g.Run(0);
    // 120 ms is 1200000 units, counted from a start time of 0. Waiting until the request is
    // pending proves that frame 3 was neither drawn early nor dropped; the next step takes the
    // clock to 300 ms and lets it go.
    ASSERT_TRUE(clock->WaitForPendingAdvise(1200000));  // frame 3 waits for its time
    clock->Advance(2000000);
    ASSERT_TRUE(g.WaitForComplete());
    EXPECT_EQ(r->FramesDropped(), 1);
    EXPECT_EQ(r->FramesDrawn(), 3);
  }
  // The inner block has already ended the graph, so the filter and the clock lose the test's
  // references only after nothing plays any more.
  r->NonDelegatingRelease();
  clock->Release();
}

TEST(VideoRenderer, TopDownRgbAndTruncatedFrames) {
  auto* r = dstest::Make(new TVideoRenderer(nullptr, CLSID_VideoRenderer));
  // A negative height is a top-down picture: the rows arrive flipped against the bottom-up fill.
  QImage got = playThrough(r, videoType(MEDIASUBTYPE_RGB32, BI_RGB, 32, -kH), 1);
  ASSERT_FALSE(got.isNull());
  // Column 3 also keeps clear of byte 0, which the fill alters in the first and here only frame.
  EXPECT_EQ(got.pixel(3, 0) & 0xFFFFFF, rgbPattern(3, kH - 1) & 0xFFFFFF);
  r->NonDelegatingRelease();

  r = dstest::Make(new TVideoRenderer(nullptr, CLSID_VideoRenderer));
  // A full YV12 picture is 128 + 64 = 192 bytes; cutting one byte reports 191, the smallest
  // possible shortfall.
  got = playThrough(r, videoType(MEDIASUBTYPE_YV12, MAKEFOURCC('Y', 'V', '1', '2'), 12, kH), 2, 1);
  EXPECT_TRUE(got.isNull());  // short frames are skipped, never read past
  r->NonDelegatingRelease();
}

TEST(VideoRenderer, AcceptsTheFourFormatsInBothFormatBlocks) {
  auto* r = dstest::Make(new TVideoRenderer(nullptr, CLSID_EnhancedVideoRenderer));
  EXPECT_EQ(r->CheckMediaType(nullptr), E_POINTER);
  auto check = [&](const TBCMediaType& mt) { return r->CheckMediaType(&mt); };
  for (bool vih2 : {false, true}) {
    EXPECT_EQ(check(videoType(MEDIASUBTYPE_RGB32, BI_RGB, 32, kH, vih2)), S_OK);
    EXPECT_EQ(check(videoType(MEDIASUBTYPE_YV12, MAKEFOURCC('Y', 'V', '1', '2'), 12, kH, vih2)), S_OK);
    EXPECT_EQ(check(videoType(MEDIASUBTYPE_NV12, MAKEFOURCC('N', 'V', '1', '2'), 12, kH, vih2)), S_OK);
    EXPECT_EQ(check(videoType(MEDIASUBTYPE_YUY2, MAKEFOURCC('Y', 'U', 'Y', '2'), 16, kH, vih2)), S_OK);
  }
  EXPECT_NE(check(videoType(MEDIASUBTYPE_UYVY, MAKEFOURCC('U', 'Y', 'V', 'Y'), 16, kH)), S_OK);
  // The subtype alone is not enough: a bit count that contradicts it is refused too.
  EXPECT_NE(check(videoType(MEDIASUBTYPE_RGB32, BI_RGB, 24, kH)), S_OK);
  TBCMediaType shortBlock = videoType(MEDIASUBTYPE_RGB32, BI_RGB, 32, kH);
  // A VIDEOINFOHEADER takes 88 bytes, so a block of 60 ends inside its bitmap header.
  shortBlock.cbFormat = 60;
  EXPECT_NE(r->CheckMediaType(&shortBlock), S_OK);
  TBCMediaType huge = videoType(MEDIASUBTYPE_RGB32, BI_RGB, 32, kH);
  // At 4 bytes a pixel this width would make a single row 4 MiB.
  reinterpret_cast<VIDEOINFOHEADER*>(huge.Format())->bmiHeader.biWidth = 1 << 20;
  EXPECT_NE(r->CheckMediaType(&huge), S_OK);
  r->NonDelegatingRelease();
}

TEST(VideoRenderer, BasicVideoRectanglesAndCurrentImage) {
  auto* r = dstest::Make(new TVideoRenderer(nullptr, CLSID_VideoMixingRenderer));
  LONG w = 0, h = 0;
  EXPECT_EQ(r->GetVideoSize(&w, &h), VFW_E_NOT_CONNECTED);
  rtest::TwoFilterGraph g(picturePlan(videoType(MEDIASUBTYPE_RGB32, BI_RGB, 32, kH, true), 2), r);
  ASSERT_TRUE(g.connected);
  ASSERT_EQ(r->GetVideoSize(&w, &h), S_OK);
  EXPECT_EQ(w, kW);
  EXPECT_EQ(h, kH);
  LONG ax = 0, ay = 0;
  r->GetPreferredAspectRatio(&ax, &ay);
  // The 16 by 8 picture alone would give 2:1, so 16:9 has to come from the VIDEOINFOHEADER2 block,
  // the one that carries an aspect ratio.
  EXPECT_EQ(ax, 16);
  EXPECT_EQ(ay, 9);
  REFTIME frame = 0;
  r->get_AvgTimePerFrame(&frame);
  EXPECT_DOUBLE_EQ(frame, 0.04);

  EXPECT_EQ(r->IsUsingDefaultSource(), S_OK);
  EXPECT_EQ(r->SetSourcePosition(0, 0, kW + 1, kH), E_INVALIDARG);
  EXPECT_EQ(r->SetSourcePosition(-1, 0, 4, 4), E_INVALIDARG);
  EXPECT_EQ(r->SetSourcePosition(4, 2, 8, 4), S_OK);
  EXPECT_EQ(r->IsUsingDefaultSource(), S_FALSE);
  LONG v = 0;
  // 6 + 8 = 14 still fits the width of 16, so the move is valid with the width kept.
  r->put_SourceLeft(6);
  r->get_SourceWidth(&v);
  EXPECT_EQ(v, 8);  // moving the left edge keeps the width
  r->get_SourceLeft(&v);
  EXPECT_EQ(v, 6);
  EXPECT_EQ(r->SetDestinationPosition(0, 0, 0, 10), E_INVALIDARG);
  EXPECT_EQ(r->SetDestinationPosition(10, 20, 320, 180), S_OK);
  LONG l, t;
  r->GetDestinationPosition(&l, &t, &w, &h);
  EXPECT_EQ(QRect(l, t, w, h), QRect(10, 20, 320, 180));
  EXPECT_EQ(r->SetDefaultDestinationPosition(), S_OK);
  EXPECT_EQ(r->IsUsingDefaultDestination(), S_OK);

  LONG size = 0;
  EXPECT_EQ(r->GetCurrentImage(&size, nullptr), E_UNEXPECTED);  // nothing drawn yet
  g.Pause();
  g.Run(0);
  ASSERT_TRUE(g.WaitForComplete());
  ASSERT_EQ(r->GetCurrentImage(&size, nullptr), S_OK);
  // The image covers the 8 by 4 source rectangle and not the whole frame: 40 bytes of header plus
  // 8 * 4 * 4 = 128 bytes of pixels, 168 in all.
  EXPECT_EQ(size, LONG(sizeof(BITMAPINFOHEADER) + 8 * 4 * 4));
  // LONG elements keep the header aligned; the extra one covers a size that is not a multiple of
  // four.
  std::vector<LONG> dib(size_t(size) / sizeof(LONG) + 1);
  LONG small = size - 1;
  EXPECT_EQ(r->GetCurrentImage(&small, dib.data()), E_OUTOFMEMORY);
  ASSERT_EQ(r->GetCurrentImage(&size, dib.data()), S_OK);
  BITMAPINFOHEADER bih;
  std::memcpy(&bih, dib.data(), sizeof(bih));
  EXPECT_EQ(bih.biWidth, 8);
  EXPECT_EQ(bih.biHeight, 4);
  EXPECT_EQ(bih.biBitCount, 32);
  // The first stored row is the bottom row of the source rectangle (6, 2)-(13, 5).
  const auto* px = reinterpret_cast<const BYTE*>(dib.data()) + sizeof(bih);
  const QRgb c = rgbPattern(6, 5);
  EXPECT_EQ(px[0], qBlue(c));
  EXPECT_EQ(px[1], qGreen(c));
  EXPECT_EQ(px[2], qRed(c));
}

TEST(VideoRenderer, VideoWindowKeepsItsState) {
  auto* r = dstest::Make(new TVideoRenderer(nullptr, CLSID_VideoRendererDefault));
  EXPECT_EQ(r->SetWindowPosition(1, 2, 0, 4), E_INVALIDARG);
  EXPECT_EQ(r->SetWindowPosition(5, 6, 640, 360), S_OK);
  LONG l, t, w, h;
  r->GetWindowPosition(&l, &t, &w, &h);
  EXPECT_EQ(QRect(l, t, w, h), QRect(5, 6, 640, 360));
  r->put_Width(320);
  r->get_Width(&w);
  EXPECT_EQ(w, 320);
  // The number names no real window; only its storage is tested.
  EXPECT_EQ(r->put_Owner(OAHWND(0x1234)), S_OK);
  OAHWND owner = 0;
  r->get_Owner(&owner);
  EXPECT_EQ(owner, OAHWND(0x1234));
  r->put_Visible(-1);
  LONG visible = 0;
  r->get_Visible(&visible);
  EXPECT_EQ(visible, -1);
  EXPECT_EQ(r->Window(), nullptr);  // headless: no window is made
  r->NonDelegatingRelease();
}


// The resolver is a plain function pointer and cannot capture, so the owner reaches it through
// this global. It points at a local widget of the next test and is valid only while that test
// runs.
QWidget* gOwnerWidget = nullptr;
QWidget* resolveTestOwner(OAHWND h) { return h == OAHWND(0x77) ? gOwnerWidget : nullptr; }

TEST(VideoRenderer, PaintsIntoItsWindowInsideTheOwner) {
  rtest::EnsureApplication();
  // This variable and the resolver set below are process-wide, so the end of the test undoes both
  // for the tests that follow.
  qputenv("ZUV_VIDEO_OFFSCREEN", "0");
  QWidget owner;
  owner.resize(64, 32);
  gOwnerWidget = &owner;
  SetVideoOwnerResolver(&resolveTestOwner);
  auto* r = dstest::Make(new TVideoRenderer(nullptr, CLSID_VideoRenderer));
  {
    rtest::TwoFilterGraph g(picturePlan(videoType(MEDIASUBTYPE_YV12, MAKEFOURCC('Y', 'V', '1', '2'), 12, kH), 2), r);
    ASSERT_TRUE(g.connected);
    QWidget* window = r->Window();
    ASSERT_NE(window, nullptr);
    r->put_Owner(OAHWND(0x77));
    r->SetWindowPosition(0, 0, 32, 16);
    r->put_Visible(-1);
    g.Pause();
    g.Run(0);
    ASSERT_TRUE(g.WaitForComplete());
    // Work queued for the GUI thread during playback runs only here, so the window is examined
    // afterwards.
    QCoreApplication::processEvents();
    EXPECT_EQ(window->parentWidget(), &owner);
    EXPECT_EQ(window->geometry(), QRect(0, 0, 32, 16));
    QImage shot(32, 16, QImage::Format_RGB32);
    window->render(&shot);
    // Twice the frame's size: the middle of each flat quadrant keeps its colour, to the rounding
    // of the scaler's fixed-point rows (libswscale's, within 2).
    for (int q = 0; q < 4; ++q) {
      const QRgb got = shot.pixel((q % 2) * 16 + 8, (q / 2) * 8 + 4);
      EXPECT_NEAR(qRed(got), qRed(kQuadRgb[q]), 2) << q;
      EXPECT_NEAR(qGreen(got), qGreen(kQuadRgb[q]), 2) << q;
      EXPECT_NEAR(qBlue(got), qBlue(kQuadRgb[q]), 2) << q;
    }
  }
  r->NonDelegatingRelease();
  SetVideoOwnerResolver(nullptr);
  qunsetenv("ZUV_VIDEO_OFFSCREEN");
}

TEST(VideoWindowWidget, PaintsTheFrameScaledWithItsAspect) {
  rtest::EnsureApplication();
  TVideoWindowWidget widget;
  widget.resize(40, 40);
  auto frame = std::make_shared<TRawVideoFrame>();
  frame->format.subtype = MEDIASUBTYPE_RGB32;
  frame->format.width = 20;
  frame->format.height = 10;
  frame->format.stride = 20 * 4;
  for (int i = 0; i < 20 * 10; ++i) frame->bytes.insert(frame->bytes.end(), {10, 10, 200, 0});  // B, G, R, X
  widget.SetRawFrame(frame, nullptr);
  // A 20 by 10 frame doubles to 40 by 20 and is centred: (40 - 20) / 2 leaves 10 rows of border
  // above and below.
  EXPECT_EQ(widget.PictureRect(QSize(40, 40)), QRect(0, 10, 40, 20));
  QImage shot(40, 40, QImage::Format_RGB32);
  widget.render(&shot);
  EXPECT_EQ(shot.pixel(20, 20) & 0xFFFFFF, qRgb(200, 10, 10) & 0xFFFFFF);
  EXPECT_EQ(shot.pixel(20, 2) & 0xFFFFFF, 0u);  // border above the picture
  EXPECT_EQ(shot.pixel(20, 37) & 0xFFFFFF, 0u);

  widget.SetGeometryRects(QRect(), QRect(0, 0, 10, 40), 0, 0);  // an explicit destination is filled
  EXPECT_EQ(widget.PictureRect(QSize(40, 40)), QRect(0, 0, 10, 40));
  // With no destination the given 4:3 replaces the frame's own 2:1: 40 * 3 / 4 = 30 rows, starting
  // at (40 - 30) / 2 = 5.
  widget.SetGeometryRects(QRect(), QRect(), 4, 3);
  EXPECT_EQ(widget.PictureRect(QSize(40, 40)), QRect(0, 5, 40, 30));
}
