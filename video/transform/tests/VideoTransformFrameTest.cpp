// Pictures through the transform: every input layout, flips, margins, crops, rotation, the
// resize stage, stepping, dropped frames, mid-stream changes and the paused repaint.
#include <gtest/gtest.h>

#include <random>
#include <thread>
#include "TransformHarness.h"
#include "codecs/postprocess/PostProcessor.h"
#include "outside/pproc/PProcModules.h"
#include "platform/win32/messages/WindowMessages.h"
#include "video/picture/ColorConvert.h"
extern "C" {
#include <libswscale/swscale.h>
}

namespace {
using namespace vttest;

const TSettings kNoResize{{"DoubleSampling", 2}};

// mt19937 gives the same sequence for a seed on every platform, so a failing picture can be
// reproduced from its seed. Only the low 8 bits of each draw are kept.
Bytes randomBytes(std::size_t n, unsigned seed) {
  std::mt19937 g(seed);
  Bytes b(n);
  for (auto& x : b) x = std::uint8_t(g());
  return b;
}

// A YV12 picture's bytes (Y, V, U) made from its luma and chroma functions.
Bytes yv12Picture(int w, int h, const std::function<int(int, int)>& luma, int chroma = 128) {
  // The whole buffer starts as chroma and the loop then overwrites the first w * h bytes with
  // luma. Both sizes must be even for the two quarter-size planes to fit, and luma results above
  // 255 wrap.
  Bytes b(std::size_t(w) * h * 3 / 2, std::uint8_t(chroma));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b[std::size_t(y) * w + x] = std::uint8_t(luma(x, y));
  return b;
}

// What the transform renders for a picture, by the picture unit's own conversions.
Bytes viaPictureUnit(const Bytes& src, int w, int h, std::uint32_t code) {
  // The image only points into these three vectors, so they have to live until the second
  // conversion is done.
  Bytes y(std::size_t(w) * h), u(y.size() / 4), v(y.size() / 4);
  TYV12Image img;
  img.y_plain = y.data(), img.u_plain = u.data(), img.v_plain = v.data();
  img.Width = w, img.Height = h;
  // Going to planar and back out as YV12 gives the expected bytes the same rounding as the picture
  // unit, which lets the tests compare for exact equality.
  ConvertToYV12(&img, w, h, w, src.data(), w, code);
  Bytes out(std::size_t(w) * h * 3 / 2);
  ConvertFromYV12(&img, false, w, h, w, out.data(), w, csYV12, 1);
  return out;
}

struct TInputCase {
  const char* name;
  GUID subtype;
  DWORD compression;
  WORD bits;
  // The sign must agree with the code field: a positive RGB height goes with csBottomUp and -h
  // goes without it, otherwise the expected picture is upside down.
  LONG height;  // signed: RGB rows bottom-up when positive
  std::uint32_t code;
};

TEST(VideoTransformFrames, EveryPackedAndPlanarInputArrivesConverted) {
  const int w = 64, h = 48;
  const TInputCase cases[] = {
      {"YUY2", MEDIASUBTYPE_YUY2, MAKEFOURCC('Y', 'U', 'Y', '2'), 16, h, csYUY2},
      {"UYVY", MEDIASUBTYPE_UYVY, MAKEFOURCC('U', 'Y', 'V', 'Y'), 16, h, csUYVY},
      {"YVYU", MEDIASUBTYPE_YVYU, MAKEFOURCC('Y', 'V', 'Y', 'U'), 16, h, csYVYU},
      {"RGB32 bottom-up", MEDIASUBTYPE_RGB32, BI_RGB, 32, h, csBGRA32In | csBottomUp},
      {"RGB32 top-down", MEDIASUBTYPE_RGB32, BI_RGB, 32, -h, csBGRA32In},
      {"RGB24", MEDIASUBTYPE_RGB24, BI_RGB, 24, h, csBGR24DIB | csBottomUp},
      {"RGB565", MEDIASUBTYPE_RGB565, BI_RGB, 16, h, csRGB565 | csBottomUp},
      {"RGB555", MEDIASUBTYPE_RGB555, BI_RGB, 16, h, csRGB555 | csBottomUp},
      {"YV12", MEDIASUBTYPE_YV12, MAKEFOURCC('Y', 'V', '1', '2'), 12, h, csYV12},
      {"IYUV", MEDIASUBTYPE_IYUV, MAKEFOURCC('I', 'Y', 'U', 'V'), 12, h, csI420},
  };
  for (const TInputCase& c : cases) {
    TSettings s = kNoResize;
    s["InputIYUV"] = true;
    TTransformGraph g(s, RawVideoType(c.subtype, c.compression, c.bits, w, c.height));
    ASSERT_EQ(g.ConnectAll(), S_OK) << c.name;
    ASSERT_EQ(g.Run(), S_OK);
    // The buffer size follows the bit depth: 64 * 48 * 16 / 8 = 6144 bytes for YUY2 and 4608 for
    // the 12-bit layouts. Adding the code to the seed varies the content between layouts of equal
    // depth.
    const Bytes picture = randomBytes(std::size_t(w) * h * c.bits / 8, c.bits + c.code);
    ASSERT_EQ(g.Push(picture), S_OK) << c.name;
    const auto frames = g.renderer->Frames();
    ASSERT_EQ(frames.size(), 1u) << c.name;
    EXPECT_EQ(frames[0].bytes, viaPictureUnit(picture, w, h, c.code)) << c.name;
  }
}

// The planar and grey layouts, as libswscale converts them (each described as its own layout).
Bytes swscaleToYV12(const Bytes& src, int w, int h, AVPixelFormat fmt, int cw, int ch, bool vFirst) {
  // The chroma planes follow the luma directly, and vFirst swaps them so that swscale gets U
  // before V. For Y800 both chroma sizes are 0, so the two pointers just mark the end of the luma.
  const std::uint8_t* second = src.data() + w * h;
  const std::uint8_t* third = second + cw * ch;
  const std::uint8_t* in[4] = {src.data(), vFirst ? third : second, vFirst ? second : third, nullptr};
  const int inStride[4] = {w, cw, cw, 0};
  // The extra 4096 bytes are slack behind the last plane while swscale writes. They are cut off
  // again before the result is compared.
  Bytes out(std::size_t(w) * h * 3 / 2 + 4096);
  std::uint8_t* o[4] = {out.data(), out.data() + w * h + w * h / 4, out.data() + w * h, nullptr};  // Y, U, V of YV12
  const int outStride[4] = {w, w / 2, w / 2, 0};
  // Source and target have the same size, so the luma is not scaled; point sampling only has to
  // bring the chroma planes to half width and half height.
  SwsContext* c = sws_getContext(w, h, fmt, w, h, AV_PIX_FMT_YUV420P, SWS_POINT, nullptr, nullptr, nullptr);
  sws_scale(c, in, inStride, 0, h, o, outStride);
  sws_freeContext(c);
  out.resize(std::size_t(w) * h * 3 / 2);
  return out;
}

TEST(VideoTransformFrames, PlanarAndGreyInputsKeepTheirOwnLayouts) {
  RegisterPProcModules();
  const int w = 64, h = 48;
  const struct {
    const char* fourcc;
    AVPixelFormat fmt;
    int cw, ch;
    bool vFirst;
  } cases[] = {{"Y800", AV_PIX_FMT_GRAY8, 0, 0, false}, {"YVU9", AV_PIX_FMT_YUV410P, w / 4, h / 4, true},
               {"444P", AV_PIX_FMT_YUV444P, w, h, false}, {"422P", AV_PIX_FMT_YUV422P, w / 2, h, false},
               {"411P", AV_PIX_FMT_YUV411P, w / 4, h, false}};
  for (const auto& c : cases) {
    const GUID sub = FourCCGuid(MAKEFOURCC(c.fourcc[0], c.fourcc[1], c.fourcc[2], c.fourcc[3]));
    const DWORD cc = MAKEFOURCC(c.fourcc[0], c.fourcc[1], c.fourcc[2], c.fourcc[3]);
    TBCMediaType mt = RawVideoType(sub, cc, 8, w, h);
    // The type declares 8 bits per pixel for every layout, which covers just the 3072 luma bytes.
    // With its chroma, 444P needs 9216 bytes and YVU9 needs 3072 + 2 * 16 * 12 = 3456.
    const std::size_t bytes = std::size_t(w) * h + 2 * std::size_t(c.cw) * c.ch;
    mt.SetSampleSize(ULONG(bytes));  // the buffers hold the chroma planes too
    TTransformGraph g(kNoResize, mt);
    ASSERT_EQ(g.ConnectAll(), S_OK) << c.fourcc;
    ASSERT_EQ(g.Run(), S_OK);
    const Bytes picture = randomBytes(bytes, 5);
    ASSERT_EQ(g.Push(picture), S_OK);
    const auto frames = g.renderer->Frames();
    ASSERT_EQ(frames.size(), 1u) << c.fourcc;
    EXPECT_EQ(frames[0].bytes, swscaleToYV12(picture, w, h, c.fmt, c.cw, c.ch, c.vFirst)) << c.fourcc;
  }
}

TEST(VideoTransformFrames, VerticalDirectionTruthTable) {
  // A bottom-up RGB24 picture: flipped on the way in unless exactly one of the two fixes is on.
  constexpr GUID kFlippingDecoder = "{09571A4B-F1FE-4C60-9760-DE6D310C7C31}"_guid;
  const int w = 16, h = 8;
  const Bytes picture = randomBytes(std::size_t(w) * h * 3, 3);
  for (bool changeTB : {false, true})
    for (bool decoderFix : {false, true}) {
      // The decoder fix is not a setting: the transform turns it on from the class id of the
      // filter that feeds it, so the case is chosen by the source's id.
      TTransformGraph g(kNoResize, RawVideoType(MEDIASUBTYPE_RGB24, BI_RGB, 24, w, h), {MEDIASUBTYPE_YV12},
                        dstest::kClsidRenderer, decoderFix ? kFlippingDecoder : dstest::kClsidSource);
      ChangeTBFilter = changeTB;
      ASSERT_EQ(g.ConnectAll(), S_OK);
      EXPECT_EQ(g.transform->FScreenReverteFix, decoderFix);
      ASSERT_EQ(g.Run(), S_OK);
      ASSERT_EQ(g.Push(picture), S_OK);
      // Equal flags leave the picture bottom-up, whether both are off or both are on and cancel
      // out. With one alone the expected conversion drops csBottomUp.
      const bool bottomUp = changeTB == decoderFix;
      EXPECT_EQ(g.renderer->Frames().at(0).bytes,
                viaPictureUnit(picture, w, h, csBGR24DIB | (bottomUp ? csBottomUp : 0)))
          << changeTB << decoderFix;
    }
}

// The rows of luma the renderer got, one value per row (the first pixel).
std::vector<int> rowStarts(const TFrame& f) {
  // The height may be negative, hence the absolute value. Rows are taken to be exactly width bytes
  // apart, with no padding.
  std::vector<int> rows;
  for (int r = 0; r < std::abs(f.height); ++r) rows.push_back(f.bytes[std::size_t(r) * f.width]);
  return rows;
}

TEST(VideoTransformFrames, MarginPositionAndCrop) {
  const int w = 64, h = 40;
  const Bytes picture = yv12Picture(w, h, [](int, int y) { return 50 + y; });
  // The position is the percentage of the 8 + 8 margin lines that goes above the picture: 0 gives
  // 0, 50 gives 8 and 100 gives 16.
  for (auto [pos, top] : {std::pair{0, 0}, std::pair{100, 16}, std::pair{50, 8}}) {
    TSettings s = kNoResize;
    s["TopSpacePix"] = 8;
    s["BottomSpacePix"] = 8;
    TTransformGraph g(s, YV12Type(w, h));
    // This global is set after the graph is made and before it connects, as are ChangeTBFilter and
    // RotateImage in the other tests.
    VideoMarginPos = pos;
    ASSERT_EQ(g.ConnectAll(), S_OK);
    ASSERT_EQ(g.Run(), S_OK);
    ASSERT_EQ(g.Push(picture), S_OK);
    const TFrame f = g.renderer->Frames().at(0);
    ASSERT_EQ(f.height, h + 16);
    const std::vector<int> rows = rowStarts(f);
    // At position 50, rows 0 to 7 are black, row 8 holds 50, row 47 holds 89, and rows 48 to 55
    // are black again.
    for (int r = 0; r < h + 16; ++r) EXPECT_EQ(rows[std::size_t(r)], r < top || r >= top + h ? 0 : 50 + r - top) << pos << " " << r;
    // The margin's chroma is grey.
    EXPECT_EQ(f.bytes[std::size_t(w) * (h + 16)], 128);
  }
  // A crop of 20 lines (entry X 16 : Y 11 on 320x240) starts 10 lines in.
  TSettings crop = kNoResize;
  crop["VideoExtendMode"] = 2;
  crop["ImageExtXScale"] = std::vector<double>{16};
  // 320 * 11 / 16 = 220 lines are kept of 240. Half of the 20 lost lines come off each end, so the
  // last row delivered is source row 229.
  crop["ImageExtYScale"] = std::vector<double>{11};
  TTransformGraph g(crop, YV12Type(320, 240));
  ASSERT_EQ(g.ConnectAll(), S_OK);
  ASSERT_EQ(g.Run(), S_OK);
  ASSERT_EQ(g.Push(yv12Picture(320, 240, [](int, int y) { return y; })), S_OK);
  const TFrame f = g.renderer->Frames().at(0);
  ASSERT_EQ(f.height, 220);
  const std::vector<int> rows = rowStarts(f);
  EXPECT_EQ(rows.front(), 10);
  EXPECT_EQ(rows.back(), 229);
}

TEST(VideoTransformFrames, RotationsTurnThePicture) {
  const int w = 16, h = 8;
  // The corners get distinct values: 0 top left, 15 top right, 70 bottom left and 85 bottom right.
  // Other values repeat, for example 10 at both (10, 0) and (0, 1).
  const Bytes picture = yv12Picture(w, h, [](int x, int y) { return 10 * y + x; });
  // Where each rotation puts the source's corners: top-left of the output.
  const struct {
    // Read from the corners, mode 1 is a plain transpose, 2 a quarter turn counterclockwise, 3 a
    // quarter turn clockwise, and 4 a transpose over the other diagonal.
    int mode;
    int topLeft, topRight;
  } cases[] = {{1, 0, 70}, {2, 15, 85}, {3, 70, 0}, {4, 85, 15}};
  for (const auto& c : cases) {
    TTransformGraph g(kNoResize, YV12Type(w, h));
    RotateImage = c.mode;
    ASSERT_EQ(g.ConnectAll(), S_OK);
    ASSERT_EQ(g.Run(), S_OK);
    ASSERT_EQ(g.Push(picture), S_OK);
    const TFrame f = g.renderer->Frames().at(0);
    ASSERT_EQ(f.width, h);
    ASSERT_EQ(f.height, w);
    EXPECT_EQ(f.bytes[0], c.topLeft) << c.mode;
    EXPECT_EQ(f.bytes[std::size_t(h - 1)], c.topRight) << c.mode;
    // Transposes keep every value, one for one.
    std::vector<int> sorted(f.bytes.begin(), f.bytes.begin() + w * h), want(picture.begin(), picture.begin() + w * h);
    std::sort(sorted.begin(), sorted.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(sorted, want) << c.mode;
  }
}

// sws_getContext as the transform calls it, recorded and passed on.
Tsws_getContext gRealGetContext = nullptr;
// -1 means that no scaling parameters were recorded, either because the hook has not run or
// because it was called with a null pointer.
std::int32_t gMethod = -1;
double gParam = -1;
// All arguments are forwarded unchanged, so the picture is still really scaled. gRealGetContext
// has to be set before this function is installed.
TSwsContext* recordingGetContext(std::int32_t sw, std::int32_t sh, std::int32_t sf, std::int32_t dw, std::int32_t dh,
                                 std::int32_t df, std::int32_t flags, TSwsFilter* a, TSwsFilter* b, const double* p,
                                 const TSwsParams* m) {
  gMethod = m ? m->methodLuma.method : -1;
  gParam = m ? m->methodLuma.param[0] : -1;
  return gRealGetContext(sw, sh, sf, dw, dh, df, flags, a, b, p, m);
}

TEST(VideoTransformFrames, ResizeStageKeepsTheAspectAndTheMethod) {
  RegisterPProcModules();
  // A 4:3 picture into a 16:9 output: pillar-boxed.
  TTransformGraph g({{"DoubleSampling", 1}, {"MpNewSizeMode", 2}, {"MpNewRateWidth", 1600}, {"MpNewRateHeight", 900},
                     {"ResizeMode", 6}},
                    YV12Type(320, 240));
  ASSERT_EQ(g.ConnectAll(), S_OK);
  ASSERT_NE(g.transform->FPProcessor, nullptr);
  ASSERT_NE(g.transform->FPProcessor->sws_getContext, nullptr);
  // The hook goes in after connecting, when the post processor exists, and before the first
  // picture. The real pointer is saved first because the hook calls through it.
  gRealGetContext = g.transform->FPProcessor->sws_getContext;
  g.transform->FPProcessor->sws_getContext = recordingGetContext;
  ASSERT_EQ(g.Run(), S_OK);
  ASSERT_EQ(g.Push(yv12Picture(320, 240, [](int, int) { return 200; })), S_OK);
  const TFrame f = g.renderer->Frames().at(0);
  // 240 * 1600 / 900 is 426.7, and the output is expected to be 428 wide. The 4:3 picture fills
  // less than that, which leaves the bars at the sides.
  EXPECT_EQ(f.width, 428);
  EXPECT_EQ(f.height, 240);
  EXPECT_GT(g.transform->FScaleLMargin, 0);
  EXPECT_LT(g.transform->FCalWidth, g.transform->FRealWidth);
  EXPECT_EQ(f.bytes[0], 0);                        // the bar
  // Row 120, column 214 is the centre of the 428 x 240 frame, well away from both bars.
  EXPECT_EQ(f.bytes[120 * 428 + 214], 200);        // the picture
  EXPECT_EQ(gMethod, 1);                           // mode 6 scales with flags 1
  g.transform->FPProcessor->sws_getContext = gRealGetContext;
}

TEST(VideoTransformFrames, StepPausesAfterTheCountedFrames) {
  TTransformGraph g(kNoResize, YV12Type(32, 16));
  ASSERT_EQ(g.ConnectAll(), S_OK);
  ASSERT_EQ(g.Run(), S_OK);
  // The graph is marked as paused by hand, so Step has to start it, which shows as one run. The
  // third picture then pauses it once, and a fourth must not pause it again.
  g.graph.state = State_Paused;
  ASSERT_EQ(g.transform->Step(3, nullptr), S_OK);
  EXPECT_EQ(g.graph.runs.load(), 1);
  const Bytes picture = yv12Picture(32, 16, [](int, int) { return 1; });
  for (int i = 0; i < 2; ++i) g.Push(picture, i * 400000);
  EXPECT_EQ(g.graph.pauses.load(), 0);
  g.Push(picture, 800000);
  EXPECT_EQ(g.graph.pauses.load(), 1);
  g.Push(picture, 1200000);
  EXPECT_EQ(g.graph.pauses.load(), 1);
}

TEST(VideoTransformFrames, ShortInputsAndAClosedFilterGiveNoPicture) {
  TTransformGraph g(kNoResize, YV12Type(32, 16));
  ASSERT_EQ(g.ConnectAll(), S_OK);
  ASSERT_EQ(g.Run(), S_OK);
  // A full 32 x 16 picture takes 768 bytes. Eight bytes are accepted without an error, yet no work
  // picture is made from them.
  ASSERT_EQ(g.Push(Bytes(8, 1)), S_OK);
  EXPECT_EQ(g.transform->WorkPicture(), nullptr);
  g.transform->CloseValue();  // Transform now answers S_FALSE: dropped, one quality change
  g.Push(yv12Picture(32, 16, [](int, int) { return 1; }));
  g.Push(yv12Picture(32, 16, [](int, int) { return 1; }));
  EXPECT_EQ(g.graph.Count(EC_QUALITY_CHANGE), 1);
  EXPECT_EQ(g.transform->WorkPicture(), nullptr);
}

TEST(VideoTransformFrames, ReloadWhileFramesArrive) {
  TTransformGraph g(kNoResize, YV12Type(64, 48));
  ASSERT_EQ(g.ConnectAll(), S_OK);
  ASSERT_EQ(g.Run(), S_OK);
  std::atomic<bool> stop{false};
  // The thread uses g and stop by reference, so it must be joined before either goes away. Keep
  // fatal assertions out of the stretch up to the join: an early return would destroy a running
  // thread and end the program.
  std::thread frames([&] {
    const Bytes picture = yv12Picture(64, 48, [](int x, int) { return x; });
    // Results of these pushes are not checked, because a picture that arrives between CloseValue
    // and InitValue may be dropped. The count limit ends the loop even if stop comes late.
    for (int i = 0; !stop && i < 2000; ++i) g.Push(picture, i * 400000);
  });
  for (int i = 0; i < 20; ++i) {
    g.transform->CloseValue();
    g.transform->InitValue();
  }
  stop = true;
  frames.join();
  // The filter still transforms after the reloads.
  const std::size_t before = g.renderer->Frames().size();
  // The frame count is read after the join, so this push alone can raise it, and by exactly one.
  // The reload loop ends with InitValue, which leaves the filter open.
  ASSERT_EQ(g.Push(yv12Picture(64, 48, [](int, int) { return 3; }), 0), S_OK);
  EXPECT_EQ(g.renderer->Frames().size(), before + 1);
}

// Messages posted to a window of the test thread.
std::vector<MSG> drain(HWND wnd) {
  std::vector<MSG> out;
  MSG m;
  while (PeekMessage(&m, wnd, 0, 0, PM_REMOVE)) out.push_back(m);
  return out;
}

TEST(VideoTransformConnection, MidStreamChanges) {
  const HWND main = CreateMessageWindow(DefWindowProc);
  // The graphs live in inner blocks so that they are gone before this global is cleared and the
  // window destroyed.
  VideoCodecMainWindow = main;
  {
    // Only the aspect changes: the connection stays, the pictures go, the main window hears.
    TTransformGraph g(kNoResize, RawVideoType(MEDIASUBTYPE_YV12, MAKEFOURCC('Y', 'V', '1', '2'), 12, 64, 48, true, 4, 3));
    ASSERT_EQ(g.ConnectAll(), S_OK);
    ASSERT_EQ(g.Run(), S_OK);
    g.Push(yv12Picture(64, 48, [](int, int) { return 9; }));
    ASSERT_NE(g.transform->WorkPicture(), nullptr);
    // Empties the queue of what connecting and the first picture posted, so the later count covers
    // the aspect change alone.
    drain(main);
    TBCMediaType wide = RawVideoType(MEDIASUBTYPE_YV12, MAKEFOURCC('Y', 'V', '1', '2'), 12, 64, 48, true, 16, 9);
    EXPECT_EQ(g.transform->CheckInputType(&wide), S_OK);
    EXPECT_EQ(g.transform->WorkPicture(), nullptr);
    // The size is the one already connected, so there is nothing to renegotiate and the answer is
    // S_FALSE, not an error.
    EXPECT_EQ(g.transform->ReconnectOutput(64, 48), S_FALSE);
    const std::vector<MSG> posted = drain(main);
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].message, 0x978u);
    EXPECT_EQ(posted[0].wParam, 16u);
    EXPECT_EQ(posted[0].lParam, 9);
    EXPECT_EQ(g.graph.Count(EC_VIDEO_SIZE_CHANGED), 0);

    // A new size reconnects the renderer in place and tells the graph.
    TBCMediaType big = YV12Type(128, 96);
    EXPECT_EQ(g.transform->CheckInputType(&big), S_OK);
    // The event packs height into the high 16 bits and width into the low ones: 96 * 65536 + 128 =
    // 6291584.
    EXPECT_EQ(g.graph.LastParam(EC_VIDEO_SIZE_CHANGED), LONG_PTR((96 << 16) | 128));
    EXPECT_EQ(g.transform->FRealWidth, 128);
  }
  {
    TTransformGraph g(kNoResize, YV12Type(64, 48), {MEDIASUBTYPE_YV12}, CLSID_VideoRenderer);
    ASSERT_EQ(g.ConnectAll(), S_OK);
    // With a renderer of this class id the size change is refused: the graph gets one abort event
    // and the transform keeps its old width of 64.
    EXPECT_EQ(g.transform->ReconnectOutput(128, 96), E_FAIL);
    EXPECT_EQ(g.graph.Count(EC_ERRORABORT), 1);
    EXPECT_EQ(g.transform->FRealWidth, 64);
  }
  VideoCodecMainWindow = 0;
  DestroyWindow(main);
}

TEST(VideoTransformFrames, PausedPictureIsRepainted) {
  const HWND main = CreateMessageWindow(DefWindowProc);
  VideoCodecMainWindow = main;
  {
    TTransformGraph g(kNoResize, YV12Type(32, 16));
    ASSERT_EQ(g.ConnectAll(), S_OK);
    ASSERT_EQ(g.Run(), S_OK);
    g.transform->PauseIdleRender();
    g.Push(yv12Picture(32, 16, [](int, int) { return 7; }));
    // Read after the push, so the difference taken below counts repaints and not the picture's own
    // arrival.
    const std::int64_t after = g.transform->FPlayFrameCount;
    bool taken = false;
    for (const MSG& m : drain(main)) taken = taken || m.message == MsgPausePictureTaken;
    EXPECT_TRUE(taken);
    // The repaints come with time and not from a call here, so the test waits and checks only a
    // lower bound, which a slow machine can still meet.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // Every repaint writes the picture out again.
    EXPECT_GE(g.transform->FPlayFrameCount - after, 2);
    g.transform->ResumeIdleRender();
  }
  VideoCodecMainWindow = 0;
  DestroyWindow(main);
}

}  // namespace
