// The wrapper's choice of decoding mode and configuration, its surfaces and its frame times.
#include "codecs/dxva2/tests/DxvaHarness.h"

namespace {

using namespace dxvatest;

// A main-profile WMV3 sequence record: loop filter on, two B pictures at most.
std::vector<std::uint8_t> wmv3Header() {
  TBitWriter w;
  w.put(0b0100, 4);  // main profile
  w.put(0, 3), w.put(0, 5);
  w.put(1, 1);  // LOOPFILTER
  w.put(0, 1), w.put(0, 1), w.put(1, 1);
  w.put(0, 1), w.put(0, 1), w.put(0, 2), w.put(0, 1), w.put(0, 1), w.put(0, 1), w.put(0, 1), w.put(0, 1);
  w.put(2, 3);  // MAXBFRAMES
  w.put(0, 2), w.put(0, 1), w.put(1, 1);
  return w.bytes();
}

// Offered with raw modes 1 and 2, which would score for a known device, so its case is refused for
// the device alone.
const GUID kOtherDevice = "{1B81BE0A-A0C7-11D3-B984-00C04F2E73C5}"_guid;

// Having no encryption outweighs short slices (raw mode 2), and these outweigh long ones (raw mode
// 1). In the first case mode E offers both 1 and 2, and 2 is taken; on equal scores the device
// offered first stays.
TEST_F(TDxvaTest, TheBestScoringConfigurationIsChosen) {
  struct TCase {
    const char* name;
    bool vc1;
    std::vector<TAcceleratorMode> modes;
    std::uint32_t vendor;
    const GUID* device;  // null: hardware mode refused
    UINT raw;
  };
  const std::vector<TCase> cases = {
      {"short slices beat long ones", false, {{DXVA2_ModeH264_E, {1, 2}}}, 0, &DXVA2_ModeH264_E, 2},
      {"no encryption beats short slices", false, {{DXVA2_ModeH264_E, {2}, true}, {DXVA2_ModeH264_F, {1}}}, 0,
       &DXVA2_ModeH264_F, 1},
      {"other raw modes score nothing", false, {{DXVA2_ModeH264_E, {0, 3}}}, 0, nullptr, 0},
      {"a device outside the table is passed over", false, {{kOtherDevice, {1, 2}}}, 0, nullptr, 0},
      {"the earlier device keeps a tie", false, {{DXVA2_ModeH264_F, {1}}, {DXVA2_ModeH264_E, {1}}}, 0,
       &DXVA2_ModeH264_F, 1},
      {"Intel passes over mode E for its own", false, {{DXVA2_ModeH264_E, {1, 2}}, {DXVA2_ModeH264_Intel, {1}}},
       0x8086, &DXVA2_ModeH264_Intel, 1},
      {"others keep mode E", false, {{DXVA2_ModeH264_E, {1, 2}}, {DXVA2_ModeH264_Intel, {1}}}, 0, &DXVA2_ModeH264_E,
       2},
      {"VC-1 takes long slices only", true, {{DXVA2_ModeVC1_D, {2}}}, 0, nullptr, 0},
      {"VC-1", true, {{DXVA2_ModeVC1_D, {1}}}, 0, &DXVA2_ModeVC1_D, 1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The wrapper lives for one pass only, so it is destroyed before the next Install replaces the
    // accelerator it works with.
    TRecordingAccelerator* acc = Install(c.modes);
    TLibAVCodecDXVA codec;
    const bool engaged = c.vc1 ? Open(codec, 73, "WMV3", wmv3Header(), c.vendor) : Open(codec, 28, "H264", {}, c.vendor);
    // A mismatch must stop the test here: further down *c.device is read whenever hardware mode
    // was engaged, and it is null in the refusal cases.
    ASSERT_EQ(engaged, c.device != nullptr);
    EXPECT_EQ(acc->OpenHandles(), engaged ? 1 : 0) << "a refused device's handle is closed";
    // Depends on the codec alone, so it is checked for refused devices too.
    EXPECT_EQ(codec.GetPicEntryNumber(), c.vc1 ? 14 : 22);
    if (!engaged) continue;
    EXPECT_EQ(codec.FDXVADecoderGUID, *c.device);
    EXPECT_EQ(codec.FDXVA2Config.ConfigBitstreamRaw, c.raw);
    // 3 means hardware mode is in use; 2, as in the next test, that the library could but the
    // renderer did not agree.
    EXPECT_EQ(codec.m_nDXVAMode, 3);
  }
}

TEST_F(TDxvaTest, WithoutAcceleratorOrEnhancedRendererTheWrapperStaysInSoftware) {
  TLibAVCodecDXVA codec;
  EXPECT_FALSE(Open(codec, 28, "H264", {}));
  EXPECT_EQ(codec.m_nDXVAMode, 2) << "the library could, the renderer cannot";
  Install();
  ComPtr<IBaseFilter> renderer;
  const ComPtr<IPin> pin = EnhancedRendererPin(renderer);
  // The accelerator is there by now, so it is the false argument that makes the wrapper refuse.
  EXPECT_FALSE(codec.CheckDXVAMode(pin.Get(), false));
  // A codec without hardware modes never asks.
  TLibAVCodecDXVA mpeg4;
  ASSERT_TRUE(mpeg4.Init(QStringLiteral("libcodec.dll"), 13, 320, 240, 0x44495658, nullptr, 0, nullptr, 0));
  EXPECT_FALSE(mpeg4.CheckDXVAMode(pin.Get(), true));
  EXPECT_EQ(mpeg4.GetPicEntryNumber(), 1);
}

TEST_F(TDxvaTest, ARecommitKeepsSurfacesAndPictureDecoderUnlessThePropertiesChange) {
  TRecordingAccelerator* acc = Install();
  TLibAVCodecDXVA codec;
  ASSERT_TRUE(Open(codec, 28, "H264", {}));
  ASSERT_EQ(Commit(codec, 22), S_OK);
  EXPECT_EQ(acc->DecodersCreated(), 1);
  TDXVADecoder* decoder = codec.PictureDecoder();
  ASSERT_NE(decoder, nullptr);
  EXPECT_EQ(decoder->Store().size(), 22u);
  ComPtr<IMediaSample> first;
  ASSERT_EQ(FAllocator->GetBuffer(first.ReleaseAndGetAddressOf(), nullptr, nullptr, 0), S_OK);
  BYTE* data = nullptr;
  EXPECT_EQ(first->GetPointer(&data), E_NOTIMPL);
  // The sample goes back before the next Commit, so no buffer is out when the allocator is
  // decommitted.
  first.Reset();
  // Commit decommits every time but sets properties only for a new count, so this second 22 tests
  // plain reuse.
  ASSERT_EQ(Commit(codec, 22), S_OK);
  EXPECT_EQ(acc->DecodersCreated(), 1) << "unchanged properties reuse everything";
  ASSERT_EQ(Commit(codec, 16), S_OK);
  EXPECT_EQ(acc->DecodersCreated(), 2) << "new surfaces need a new driver decoder";
  EXPECT_EQ(codec.PictureDecoder(), decoder) << "the picture decoder and its state stay";
}

TEST(DxvaFrameTime, MissingStartsAreCountedOnFromTheLastValidOne) {
  struct TStep {
    std::int64_t in, start, stop;
  };
  const struct {
    const char* name;
    double rate;
    std::int64_t stopIn;
    std::vector<TStep> steps;
  } cases[] = {
      {"before a segment the rate counts as 1 and stops stay", 0, 7,
       {{1000, 1000, 7}, {kNoTime, 1400, 7}, {kNoTime, 1800, 7}}},
      {"double rate halves the duration", 2, 0, {{0, 0, 200}, {kNoTime, 200, 400}, {5000, 5000, 5200}, {kNoTime, 5200, 5400}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh wrapper for each case, since the steps of one case build on the last valid start it
    // remembers.
    TLibAVCodecDXVA codec;
    codec.FBaseAvgRate = 400;
    codec.m_dRate = c.rate;
    for (const TStep& s : c.steps) {
      // Both are passed in and out. At double rate a frame lasts 400 / 2 = 200, so after the valid
      // 5000 a missing start becomes 5200 with stop 5400. At rate 0 it lasts the full 400, so 1000
      // is followed by 1400 and 1800.
      std::int64_t start = s.in, stop = c.stopIn;
      codec.UpdateFrameTime(start, stop);
      EXPECT_EQ(start, s.start);
      EXPECT_EQ(stop, s.stop);
    }
  }
}

}  // namespace
