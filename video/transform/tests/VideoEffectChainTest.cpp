// The effect chain's own rules: the flags and quantisers the post-processor is handed, the plane
// exchanges between effects across frames, the fall-backs, and size changes mid-stream.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <random>
#include <thread>
#include <vector>
#include "foundation/options/OptionVariables.h"
#include "video/picture/PlaneEffects.h"
#include "video/picture/Warpsharp.h"
#include "video/transform/VideoEffectChain.h"
#include "video/transform/VideoTransform.h"

namespace {

// Noise that depends on the seed and size alone: two pictures made alike are equal byte for byte,
// so a test can keep an untouched twin as "before" or "want".
struct TPicture {
  PYV12Image p;
  TPicture(int w, int h, unsigned seed) : p(CreateYV12Image(w, h, 0, 0)) {
    std::mt19937 g(seed);
    for (std::uint8_t* plane : {p->y_plain, p->u_plain, p->v_plain}) {
      // The chroma planes are half as wide and half as high: 64 x 48 gives 3072 luma bytes and 768
      // in each chroma plane.
      const std::size_t n = plane == p->y_plain ? std::size_t(w) * h : std::size_t(w / 2) * (h / 2);
      for (std::size_t i = 0; i < n; ++i) plane[i] = std::uint8_t(g());
    }
  }
  // The image is owned through a bare pointer, so tests hand a TPicture around by reference or
  // address, not by value.
  ~TPicture() { FreeYV12Image(p); }
  std::vector<std::uint8_t> Bytes() const {
    const std::size_t n = std::size_t(p->Width) * p->Height, c = n / 4;
    std::vector<std::uint8_t> b(p->y_plain, p->y_plain + n);
    b.insert(b.end(), p->u_plain, p->u_plain + c);
    b.insert(b.end(), p->v_plain, p->v_plain + c);
    return b;
  }
};

// The post-processor's calls as the chain makes them.
struct TRecorded {
  // The mode is copied, so later changes by the chain do not alter the record. The quantiser table
  // is kept as a pointer, which serves to check which table was passed.
  TPPMode mode;
  const std::int8_t* qp;
  std::int32_t qpStride, state;
};
std::vector<TRecorded> gCalls;
int gContexts = 0;

void recordPostprocess(const std::uint8_t* src[3], const std::int32_t srcStride[3], std::uint8_t* dst[3],
                       const std::int32_t[3], std::int32_t w, std::int32_t h, const std::int8_t* qp, std::int32_t qpStride,
                       TPPMode* mode, void*, std::int32_t state) {
  gCalls.push_back({*mode, qp, qpStride, state});
  // Passes the picture through unchanged. Whole source strides are copied, which relies on the
  // destination having the same strides.
  std::memcpy(dst[0], src[0], std::size_t(srcStride[0]) * h);
  std::memcpy(dst[1], src[1], std::size_t(srcStride[1]) * (h / 2));
  std::memcpy(dst[2], src[2], std::size_t(srcStride[2]) * (h / 2));
  (void)w;
}
// The address only has to be non-null to count as a context; the counter behind it tells how many
// were made.
void* fakeContext(std::int32_t, std::int32_t, std::int32_t) { return &++gContexts; }
void freeContext(void*) {}

class EffectChain : public ::testing::Test {
 protected:
  void SetUp() override {
    // The options are program-wide, so they are reset before and after each test, and a test sets
    // just those that differ from the defaults.
    InitializeOptionVariables();
    FBinding.pp_postprocess = recordPostprocess;
    FBinding.pp_get_context = fakeContext;
    FBinding.pp_free_context = freeContext;
    // Null entries leave these optional routines out; a test that wants one puts its own function
    // in.
    FBinding.fspp_open = nullptr, FBinding.pp7_open = nullptr, FBinding.mp_noise_init = nullptr;
    gCalls.clear();
  }
  void TearDown() override {
    // Contexts are closed while the binding with their release functions still exists.
    FChain.CloseContexts();
    InitializeOptionVariables();
  }
  // Built anew for each frame, so a change to FHost or the binding reaches the next Frame call.
  // FHost is null unless a test sets it.
  TEffectFrameContext Context(int width) {
    TEffectFrameContext c;
    c.binding = &FBinding;
    c.realWidth = width;
    c.host = FHost;
    return c;
  }
  // One frame through the stages as the transform runs them without the resize stage.
  void Frame(TPicture& pic) { FChain.AfterDoubleSampling(pic.p, pic.p->Width, Context(pic.p->Width)); }

  TPostProcessor FBinding{false};
  TVideoEffectChain FChain;
  TVideoTransformHost* FHost = nullptr;
};

TEST_F(EffectChain, PresetSixSendsTheDeblockAndLevelFixFlags) {
  PostProcessMode = 1;
  TPicture pic(64, 48, 1);
  Frame(pic);
  EXPECT_EQ(FChain.FPPFlags, 0x77 | 0x80 | 0x8000);
  ASSERT_EQ(gCalls.size(), 1u);
  const TPPMode& m = gCalls[0].mode;
  // Accurate deblocking moves the deblock bits to their accurate variants in both modes.
  EXPECT_EQ(m.lumMode, 0x04 | 0x4000000 | 0x2000000);
  // The low byte of the flags is 0xF7: 7 for luma and F for chroma. Without the deblock bits 1 and
  // 2 these leave 0x04 and 0x0C.
  EXPECT_EQ(m.chromMode, 0x0C | 0x4000000 | 0x2000000);
  EXPECT_EQ(m.baseDcDiff, 128);
  EXPECT_EQ(m.flatnessThreshold, 7);
  EXPECT_EQ(m.minAllowedY, 0);
  EXPECT_EQ(m.maxAllowedY, 255);
  // No decoder supplied a table, so the pointer must be that of the chain's own, laid out 256
  // entries to a row.
  EXPECT_EQ(gCalls[0].qp, FChain.FQuantValue1.data());
  EXPECT_EQ(gCalls[0].qpStride, 256);
  EXPECT_EQ(gCalls[0].state, 1);  // a new context, then 3 while the width stays
  Frame(pic);
  EXPECT_EQ(gCalls.back().state, 3);
  EXPECT_EQ(gContexts, 2);  // the main and the temporal-denoise contexts, made once
}

TEST_F(EffectChain, ConstantQuantisersFollowTheDeblockStrength) {
  PostProcessMode = 2;
  TPicture pic(64, 48, 2);
  Frame(pic);
  EXPECT_FALSE(FChain.FQuantTableIsReal);
  EXPECT_EQ(FChain.FQuantValue1[0], 5);
  // Row 191, column 255 is index 49151: the constant has to reach far into the table, not just its
  // start.
  EXPECT_EQ(FChain.FQuantValue2[191 * 256 + 255], 2);
  DeBlockStrenth_1 = 0;
  Frame(pic);
  // At strength 0 the first table stops at 1 while the second goes down to 0.
  EXPECT_EQ(FChain.FQuantValue1[100], 1);
  EXPECT_EQ(FChain.FQuantValue2[100], 0);
  // The deinterlacers go in with the library's mode bits and no quantiser table.
  PostProcessMode = 0;
  DeInterlace = 6;
  // With post-processing off and the earlier calls cleared, the single call counted below can only
  // come from the deinterlacer.
  gCalls.clear();
  Frame(pic);
  ASSERT_EQ(gCalls.size(), 1u);
  EXPECT_EQ(gCalls[0].mode.lumMode, 0x400000);
  EXPECT_EQ(gCalls[0].mode.chromMode, 0x400000);
  EXPECT_EQ(gCalls[0].qp, nullptr);
}

TEST(EffectChainQuantisers, ADecodersTableIsScaledClampedAndCutToTheTables) {
  // A picture wider and taller than the tables hold: 300 x 200 macroblocks.
  std::vector<std::int8_t> table(300 * 200);
  // The values run 0 to 39 over and over, so they include zeros and numbers above the limit of 31.
  for (std::size_t i = 0; i < table.size(); ++i) table[i] = std::int8_t(i % 40);
  auto q1 = std::make_unique<std::array<std::int8_t, kQuantRows * kQuantColumns + 1>>();
  auto q2 = std::make_unique<std::array<std::int8_t, kQuantRows * kQuantColumns + 1>>();
  // The arrays have one entry more than the tables; its -1 has to survive the fill, which shows
  // where writing stopped.
  q1->fill(-1);
  FillDecoderQuantTables(table.data(), 300, 200, 300, 0, 256, *q1, *q2);
  EXPECT_EQ((*q1)[0], 1);                  // 0 is raised to 1
  EXPECT_EQ((*q1)[5], 5);
  EXPECT_EQ((*q1)[39], 31);                // 39 is limited to 31
  // The source has 300 entries a row and the table 256, so row 1, column 2 comes from entry 302,
  // holding 302 % 40 = 22. Reading at the table's width would give 258 % 40 = 18.
  EXPECT_EQ((*q1)[1 * 256 + 2], (300 + 2) % 40);
  EXPECT_EQ((*q2)[1 * 256 + 2], (*q1)[1 * 256 + 2]);
  EXPECT_EQ((*q1)[kQuantRows * kQuantColumns], -1);  // nothing written past the tables
  // MPEG-2's scale is halved, and the strength scales in 256ths.
  FillDecoderQuantTables(table.data(), 300, 200, 300, 1, 512, *q1, *q2);
  // Entry 10 is halved to 5, then scaled by 512 / 256 = 2, which makes 10 again.
  EXPECT_EQ((*q1)[10], 10);
}

TEST_F(EffectChain, AnOddNumberOfExchangesStillLeavesEachFrameInThePicture) {
  LowPassFilter = true;
  // With one effect on, the planes are exchanged an odd number of times per frame. Each frame has
  // its own seed, so planes left over from the frame before could not pass for the right ones.
  for (int frame = 0; frame < 3; ++frame) {
    TPicture pic(64, 48, unsigned(10 + frame)), want(64, 48, unsigned(10 + frame));
    TPicture copy(64, 48, unsigned(10 + frame));
    // The expected picture comes straight from the kernel. The target begins as a twin of the
    // source, so pixels the kernel might leave alone would still hold the source's values.
    ApplyPlaneKernel(TPlaneKernel::LowPass, copy.p, want.p, true, true, true);
    Frame(pic);
    EXPECT_EQ(pic.Bytes(), want.Bytes()) << "frame " << frame;
  }
}

TEST_F(EffectChain, UnknownAndMissingSharpenersFallBack) {
  TPicture pic(64, 48, 3), before(64, 48, 3);
  SharpenMode = 5;
  // A sharpen mode the chain does not know must leave the picture alone, which also keeps pic
  // equal to before for the second half.
  Frame(pic);
  EXPECT_EQ(pic.Bytes(), before.Bytes());
  SharpenMode = 0;
  // Without the adaptive routine the adaptive mode runs the plain warp sharpener.
  UseWarSharpen = true;
  WarSharpenMode = 1;
  Frame(pic);
  TPicture want(64, 48, 3);
  TimgFilterWarpsharp w;
  // The plain result is the right expectation only while no adaptive routine is present, so this
  // is checked first.
  ASSERT_FALSE(w.HasAdaptive());
  // The 40 and 128 have to agree with the option defaults the chain uses. Only luma is sharpened;
  // the chroma of want already matches through the shared seed.
  w.warpsharp(before.p->y_plain, want.p->y_plain, 40, 128, 64, 64, 48);
  EXPECT_EQ(pic.Bytes(), want.Bytes());
}

TEST_F(EffectChain, LumaOffsetShiftsRowsRightAndBlackensTheStart) {
  TPicture pic(64, 48, 4), before(64, 48, 4);
  ImageOffset = true;
  LumOffsetX = 4;
  Frame(pic);
  for (int y = 0; y < 48; ++y) {
    for (int x = 0; x < 4; ++x) ASSERT_EQ(pic.p->y_plain[y * 64 + x], 0);
    // With an offset of 4, column 10 holds what was in column 6, and the last four pixels of each
    // old row drop out.
    for (int x = 4; x < 64; ++x) ASSERT_EQ(pic.p->y_plain[y * 64 + x], before.p->y_plain[y * 64 + x - 4]);
  }
  // All 768 bytes of the U plane must be as before: the luma offset does not move chroma.
  EXPECT_EQ(std::memcmp(pic.p->u_plain, before.p->u_plain, 32 * 24), 0);
}

TEST_F(EffectChain, IgnoringTheFiltersStillRunsThePlugInsAndTheHistogram) {
  struct THost : TVideoTransformHost {
    COLORREF MarginColor() override { return 0; }
    void AfterModifyVideo(PYV12Image, int) override { ++calls; }
    int calls = 0;
  } host;
  // The next Context call passes the host on, so it can be set at any point before a frame.
  FHost = &host;
  IgnoreVideoFilter = true;
  LowPassFilter = true;
  HistogramFilter = true;
  TPicture pic(64, 48, 5), before(64, 48, 5), want(64, 48, 5);
  Frame(pic);
  EXPECT_EQ(host.calls, 1);
  DrawHistogram(want.p);
  // Low pass is switched on too, but the expected picture has the histogram alone, so equality
  // shows that the filter was skipped.
  EXPECT_EQ(pic.Bytes(), want.Bytes());
  UseVideoPlugIn = false;
  Frame(pic);
  // Still 1 after a second frame: the plug-in switch is obeyed even while the filters are ignored.
  EXPECT_EQ(host.calls, 1);
}

TEST_F(EffectChain, EveryEffectSurvivesPictureSizeChanges) {
  // Turns on many effects together and compares no pixels; the point is that buffers and histories
  // kept between frames follow the picture's size.
  for (auto* on : {&LowPassFilter, &HighPassFilter, &SharpenFilter, &MeanFilterY, &MeanFilterUV, &LaplaceFilter, &EdgeFindFilter,
                   &EdgeEnhanceFilter, &ColorEmbossFilter, &MedianBlockFilter, &MedianCrossFilter, &ChangeLRFilter,
                   &AutoLevelFilter, &MotionBlur, &PictureProperty, &UseWarSharpen, &Soften, &Denoise, &Denoise3DUse,
                   &ImageOffset, &LevelControl, &HistogramFilter, &TempDeNoise})
    *on = true;
  PostProcessMode = 2, DeInterlace = 2, GammaCorrection = 120, HUE = 10, LumGain = 140, LumOffsetX = 3;
  for (auto [w, h] : {std::pair{64, 48}, {160, 120}, {32, 16}, {320, 240}, {64, 48}})
    for (int mode : {1, 2, 3})
      for (int f = 0; f < 3; ++f) {
        SharpenMode = mode;
        // Alternates between the two 3D denoisers within each size, so each one meets state the
        // other may have left.
        Denoise3DHQ = f % 2;
        TPicture pic(w, h, unsigned(w + f));
        Frame(pic);
        ASSERT_EQ(pic.p->Width, w);
      }
}

TEST_F(EffectChain, OptionsChangeWhilePicturesRun) {
  std::atomic<bool> stop{false};
  std::atomic<int> frames{0};
  // One thread runs frames without pause while the test's own thread changes the options they
  // read.
  std::thread streaming([&] {
    TPicture pic(96, 64, 7);
    while (!stop) Frame(pic), ++frames;
  });
  for (int i = 0; i < 300; ++i) {
    // The different divisors keep the settings from changing in step, so the frames meet many
    // combinations.
    LowPassFilter = i % 2;
    SharpenMode = i % 5;
    Denoise3DUse = i % 3 == 0;
    PostProcessMode = i % 4 == 0 ? 1 : 0;
    DeInterlace = i % 7;
    HUE = i % 90;
    std::this_thread::yield();
  }
  while (frames < 10) std::this_thread::yield();
  stop = true;
  // The thread uses the fixture's chain, so it has to end before TearDown closes the contexts.
  streaming.join();
  EXPECT_GE(frames.load(), 10);
}

// The outside deblockers as the chain drives them: what each was opened with and each picture's quantiser.
std::vector<std::vector<int>> gOpens;
std::vector<int> gPutQps;
// The first number names the event: 1 opens this deblocker, 7 opens PP7 and 0 closes either. The
// returned address is just a non-null handle.
void* openFspp(std::int32_t quality, std::int32_t qp, std::int32_t strength) {
  gOpens.push_back({1, quality, qp, strength});
  return &gOpens;
}
void* openPp7(std::int32_t qp, std::int32_t mode) {
  gOpens.push_back({7, qp, mode});
  return &gPutQps;
}
void closeDeblocker(void*) { gOpens.push_back({0}); }
// Serves both deblockers and notes only the quantiser, so the order of the entries tells which one
// ran.
void putDeblocked(void*, const std::uint8_t*[3], const std::int32_t[3], std::uint8_t*[3], const std::int32_t[3], std::int32_t,
                  std::int32_t, std::int32_t qp, const std::int8_t*, std::int32_t) {
  gPutQps.push_back(qp);
}

TEST_F(EffectChain, OutsideDeblockersReopenOnlyWhenTheirParametersChange) {
  // SetUp clears gCalls but not these lists, so the test empties them itself.
  gOpens.clear(), gPutQps.clear();
  FBinding.fspp_open = openFspp, FBinding.fspp_uninit = closeDeblocker, FBinding.fspp_put_image = putDeblocked;
  FBinding.pp7_open = openPp7, FBinding.pp7_uninit = closeDeblocker, FBinding.pp7_put_image = putDeblocked;
  PostProcessMode = 2, PostProcMPlayer = false, FastSppDeblocker = true, PP7Deblocker = true;
  PP7Quantization = 5, PP7SoftMode = true;
  TPicture pic(64, 48, 8);
  Frame(pic);
  Frame(pic);
  // Opened once each; PP7 with its own quantiser and mode. Without a decoder table both take
  // their forced quantisers.
  EXPECT_EQ(gOpens, (std::vector<std::vector<int>>{{1, 4, 3, 0}, {7, 5, 1}}));
  // Two frames with two calls each: the first deblocker with 3, then PP7 with 5.
  EXPECT_EQ(gPutQps, (std::vector<int>{3, 5, 3, 5}));
  FastSPPStrenth = 2;
  Frame(pic);
  // The new strength closes and reopens the first deblocker alone: a 0, then an open ending in 2.
  // PP7 is left as it was.
  EXPECT_EQ(gOpens, (std::vector<std::vector<int>>{{1, 4, 3, 0}, {7, 5, 1}, {0}, {1, 4, 3, 2}}));
  FChain.CloseContexts();
  // Closing both adds two zeros to the four entries above.
  EXPECT_EQ(gOpens.size(), 6u);
}

// The motion-compensated deinterlacer as the chain drives it: each picture with its number and
// the picture before it as history, made again when its settings change.
struct TTomsCall {
  // The history and source fields hold just the first luma byte, which is enough to tell the
  // test's pictures apart.
  int frame;
  std::uint8_t history, source;
  bool operator==(const TTomsCall&) const = default;
};
std::vector<TTomsCall> gToms;
int gTomsMade = 0, gTomsReleased = 0;
// Deletes itself in Release, so it must be made with new; the private destructor stops other code
// from deleting it.
class TFakeToms final : public ITomsMoComp {
 public:
  bool SetParams(std::int32_t, bool, std::int32_t, std::int32_t w, std::int32_t h) override {
    // ProcessFrame copies by this size, so SetParams has to come first.
    FW = w, FH = h;
    return true;
  }
  void ProcessFrame(std::int32_t n, std::int32_t, const std::uint8_t* const src[3], std::uint8_t* const dst[3],
                    const std::uint8_t* const history[3]) override {
    gToms.push_back({n, history[0][0], src[0][0]});
    std::memcpy(dst[0], src[0], std::size_t(FW) * FH);
    std::memcpy(dst[1], src[1], std::size_t(FW) * FH / 4);
    std::memcpy(dst[2], src[2], std::size_t(FW) * FH / 4);
    // The mark goes into pixel 1 because pixel 0 identifies the picture and is read again as
    // history for the next one.
    dst[0][1] = 99;  // marks the picture as deinterlaced
  }
  void Release() override {
    ++gTomsReleased;
    delete this;
  }

 private:
  ~TFakeToms() = default;
  int FW = 0, FH = 0;
};
ITomsMoComp* makeFakeToms() {
  ++gTomsMade;
  return new TFakeToms;
}

TEST_F(EffectChain, TheMotionCompensatedDeinterlacerSeesThePictureBeforeAsHistory) {
  gToms.clear(), gTomsMade = gTomsReleased = 0;
  FBinding.createI = makeFakeToms;
  DeInterlace = 7;
  TPicture a(64, 48, 1), b(64, 48, 2), c(64, 48, 3);
  // The first pixels 10, 20 and 30 stand for the pictures in the recorded calls.
  a.p->y_plain[0] = 10, b.p->y_plain[0] = 20, c.p->y_plain[0] = 30;
  for (TPicture* p : {&a, &b, &c}) Frame(*p);
  // The first picture has black before it, hence 0; the second sees 10 and the third 20.
  EXPECT_EQ(gToms, (std::vector<TTomsCall>{{0, 0, 10}, {1, 10, 20}, {2, 20, 30}}));
  EXPECT_EQ(c.p->y_plain[1], 99);
  EXPECT_EQ(c.p->y_plain[0], 30);
  TomsMoSearchF = 5;
  Frame(a);
  // The changed setting releases the first deinterlacer and makes a second; the frame number
  // starts again at 0 with it.
  EXPECT_EQ(gTomsMade, 2);
  EXPECT_EQ(gTomsReleased, 1);
  EXPECT_EQ(gToms.back(), (TTomsCall{0, 0, 10})) << "a new one starts from a black history";
}

}  // namespace
