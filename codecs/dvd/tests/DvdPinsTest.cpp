// The DVD pins on their own: the rate-change property table, and sub-picture units stored,
// timed, highlighted and drawn onto a small picture.
#include <gtest/gtest.h>
#include <thread>
#include "SubpicTestUnits.h"
#include "codecs/dvd/SubpicInputPin.h"
#include "platform/dshow/BCAllocator.h"
#include "platform/dshow/MediaGuids.h"
#include "platform/dshow/tests/TestFilters.h"

namespace {

// Agrees to any type, so a refused connection comes from the pin under test.
class TTwoPinFilter final : public TBCTransformFilter {
 public:
  TTwoPinFilter() : TBCTransformFilter("dvd", nullptr, GUID_NULL) {}
  HRESULT CheckInputType(const AM_MEDIA_TYPE*) override { return S_OK; }
  HRESULT CheckTransform(const AM_MEDIA_TYPE*, const AM_MEDIA_TYPE*) override { return S_OK; }
  HRESULT DecideBufferSize(IMemAllocator*, ALLOCATOR_PROPERTIES*) override { return S_OK; }
  HRESULT GetMediaType(int, TBCMediaType*) override { return VFW_S_NO_MORE_ITEMS; }
};

TEST(RateChangePin, AnswersTheTableAndRefusesTheRest) {
  TTwoPinFilter filter;
  HRESULT hr = S_OK;
  TBCMpeg2DecInputPin pin("in", &filter, &hr, QStringLiteral("In"));
  struct TRow {
    DWORD id;
    HRESULT supported;
    DWORD support;
  };
  // Each row is id, expected result and expected access bits: 1 for get, 2 for set, 3 for both.
  // Ids 2 and 9 are not in the switch and must be refused.
  for (const TRow r : {TRow{1, S_OK, 3}, TRow{3, S_OK, 1}, TRow{5, S_OK, 2}, TRow{6, S_OK, 1}, TRow{7, S_OK, 1},
                       TRow{8, S_OK, 2}, TRow{2, E_PROP_ID_UNSUPPORTED, 0}, TRow{9, E_PROP_ID_UNSUPPORTED, 0}}) {
    // Reset for each row, because a refused id leaves the output untouched and the row then
    // expects 0.
    DWORD support = 0;
    EXPECT_EQ(pin.QuerySupported(AM_KSPROPSETID_TSRateChange, r.id, &support), r.supported) << r.id;
    EXPECT_EQ(support, r.support) << r.id;
  }
  std::int32_t rates[2] = {};
  DWORD got = 0;
  EXPECT_EQ(pin.Get(AM_KSPROPSETID_TSRateChange, AM_RATE_QueryFullFrameRate, nullptr, 0, rates, 8, &got), S_OK);
  EXPECT_EQ(got, 8u);
  EXPECT_EQ(rates[0], 80000);
  EXPECT_EQ(rates[1], 80000);
  EXPECT_EQ(pin.Get(AM_KSPROPSETID_TSRateChange, AM_RATE_QueryLastRateSegPTS, nullptr, 0, rates, 8, &got),
            E_PROP_ID_UNSUPPORTED);
  std::uint16_t version = 0x0101;
  EXPECT_EQ(pin.Set(AM_KSPROPSETID_TSRateChange, AM_RATE_UseRateVersion, nullptr, 0, &version, 2), S_OK);
  version = 0x0102;
  EXPECT_EQ(pin.Set(AM_KSPROPSETID_TSRateChange, AM_RATE_UseRateVersion, nullptr, 0, &version, 2),
            E_PROP_ID_UNSUPPORTED);

  // A rate change counts only once the navigator asked for corrected times.
  AM_SimpleRateChange change{5000000, 20000};
  EXPECT_EQ(pin.Set(AM_KSPROPSETID_TSRateChange, AM_RATE_SimpleRateChange, nullptr, 0, &change, sizeof change),
            E_PROP_ID_UNSUPPORTED);
  EXPECT_EQ(pin.RateChange().Rate, 10000);
  std::int32_t on = 1;
  EXPECT_EQ(pin.Set(AM_KSPROPSETID_TSRateChange, AM_RATE_CorrectTS, nullptr, 0, &on, 4), S_OK);
  // Eight bytes hold the start time but not the rate, so the size check refuses them before
  // anything is copied.
  EXPECT_EQ(pin.Set(AM_KSPROPSETID_TSRateChange, AM_RATE_SimpleRateChange, nullptr, 0, &change, 8), E_INVALIDARG);
  EXPECT_EQ(pin.Set(AM_KSPROPSETID_TSRateChange, AM_RATE_SimpleRateChange, nullptr, 0, &change, sizeof change), S_OK);
  EXPECT_EQ(pin.RateChange().StartTime, 5000000);
  EXPECT_EQ(pin.RateChange().Rate, 20000);
  DWORD support = 0;
  EXPECT_EQ(pin.QuerySupported(AM_KSPROPSETID_DvdSubPic, 0, &support), E_PROP_SET_UNSUPPORTED);
}

// ---- sub-pictures ----

constexpr int kW = 32, kH = 16;

// A 4:2:0 picture filled with flat values, so a touched sample shows up as a difference; a blend
// that happens to end on 200 would not be counted.
struct TPicture {
  std::uint8_t y[kW * kH], u[kW * kH / 4], v[kW * kH / 4];
  TPicture() {
    std::fill(std::begin(y), std::end(y), 200);
    std::fill(std::begin(u), std::end(u), 100);
    std::fill(std::begin(v), std::end(v), 150);
  }
  int changedLuma() const { return int(std::count_if(std::begin(y), std::end(y), [](std::uint8_t b) { return b != 200; })); }
};

// Connects both inputs of a filter for each test. The sub-picture pin is owned by FPin and uses
// the filter, so it is destroyed before the filter is released.
class SubpicPin : public ::testing::Test {
 protected:
  SubpicPin() : FSample("s", nullptr, &FHr) {}
  // The main input connected first, as the sub-picture pin asks, then the sub-picture stream.
  void SetUp() override {
    FFilter = dstest::Make(new TTwoPinFilter);
    FPin = std::make_unique<TBCSubpicInputPin>(FFilter, &FHr);
    dstest::SourceOptions video, subpic;
    subpic.subtypes = {MEDIASUBTYPE_DVD_SUBPICTURE};
    FVideo = dstest::Make(new dstest::TestSource(video));
    FSubpic = dstest::Make(new dstest::TestSource(subpic));
    ASSERT_EQ(FVideo->stream->Connect(FFilter->GetPin(0), nullptr), S_OK);
    ASSERT_EQ(FSubpic->stream->Connect(FPin.get(), nullptr), S_OK);
  }
  void TearDown() override {
    FSubpic->stream->Disconnect();
    FPin->Disconnect();
    FVideo->stream->Disconnect();
    FFilter->GetPin(0)->Disconnect();
    FPin.reset();
    FSubpic->Release();
    FVideo->Release();
    FFilter->Release();
  }
  void feed(const std::vector<std::uint8_t>& unit, std::int64_t start, bool timed = true) {
    // The sample holds a bare pointer, so the bytes are kept in a member while it is in use.
    FBytes = unit;
    FSample.SetPointer(FBytes.data(), LONG(FBytes.size()));
    FSample.SetActualDataLength(LONG(FBytes.size()));
    if (timed) {
      REFERENCE_TIME s = start, e = start + 1;
      FSample.SetTime(&s, &e);
    } else {
      // Without times GetTime fails, which sends Transform down its continuation path.
      FSample.SetTime(nullptr, nullptr);
    }
    EXPECT_EQ(FPin->Transform(&FSample), S_FALSE);
  }
  // A 10 x 4 block of value 1 at (4, 2), colour index 1 contrast 15, the rest transparent.
  static std::vector<std::uint8_t> block(bool forced, int stopDelay = -1) {
    TSpuWriter w;
    // A run of length 10 reaches the right edge by itself, so no line needs a fill to the end.
    for (int line = 0; line < 4; ++line) w.Line({{10, 1}});
    // Corners are inclusive: 4 to 13 is 10 pixels, 2 to 5 is 4 lines.
    return w.Unit(4, 2, 13, 5, 0x0010, 0x00F0, forced, stopDelay);
  }
  void render(std::int64_t rt, TPicture& p) { FPin->RenderSubpics(rt, p.y, p.u, p.v, kW, kH); }

  HRESULT FHr = S_OK;
  TTwoPinFilter* FFilter = nullptr;
  dstest::TestSource *FVideo = nullptr, *FSubpic = nullptr;
  std::unique_ptr<TBCSubpicInputPin> FPin;
  TBCMediaSample FSample;
  std::vector<std::uint8_t> FBytes;
};

TEST_F(SubpicPin, DrawsTheBlockWithItsPaletteEntryAndContrast) {
  feed(block(false), 1000);
  TPicture p;
  render(1000, p);
  EXPECT_EQ(p.changedLuma(), 40);
  // Default entry 1 is luma 224: 200 - floor(15 (200 - 224) / 16) = 223.
  EXPECT_EQ(p.y[2 * kW + 4], 223);
  EXPECT_EQ(p.y[5 * kW + 13], 223);
  EXPECT_EQ(p.y[6 * kW + 4], 200);
  EXPECT_EQ(p.y[2 * kW + 14], 200);
  // Chroma moves on even lines only, towards 128, once for each of the two pixels over it:
  // 100 to 127 to 128.
  EXPECT_EQ(p.u[1 * (kW / 2) + 3], 128);
  EXPECT_EQ(p.u[3 * (kW / 2) + 3], 100);
  // Before its start nothing is drawn; time 0 counts every stored one as started.
  TPicture early;
  render(999, early);
  EXPECT_EQ(early.changedLuma(), 0);
  TPicture zero;
  render(0, zero);
  EXPECT_EQ(zero.changedLuma(), 40);
}

TEST_F(SubpicPin, AStopCommandOrTheNextTimedUnitEndsTheDisplay) {
  // Delay 9 of 1024 ticks at 90 kHz.
  feed(block(false, 9), 1000);
  // Truncated before the multiplication, as in the parser: 1000 + 1000 * 1024 = 1,025,000, the
  // first time at which the unit is gone.
  const std::int64_t stop = 1000 + std::int64_t(9 * 10000.0 / 90) * 1024;
  EXPECT_TRUE(FPin->HasAnythingToRender(stop - 1));
  EXPECT_FALSE(FPin->HasAnythingToRender(stop));
  feed(block(false), 50'000'000);
  // Untimed bytes continue the last unit and change nothing shown.
  feed({}, 0, false);
  EXPECT_TRUE(FPin->HasAnythingToRender(90'000'000));
  // This start becomes the second unit's end. At 99,999,999 the first has expired and the third
  // has not begun, so the 40 pixels come from the second alone.
  feed(block(false), 100'000'000);
  TPicture p;
  render(99'999'999, p);
  EXPECT_EQ(p.changedLuma(), 40);  // the second, until the third began
}

TEST_F(SubpicPin, AForcedUnitWithCompositionOffNeedsAHighlight) {
  std::int32_t off = 0;
  ASSERT_EQ(FPin->Set(AM_KSPROPSETID_DvdSubPic, AM_PROPERTY_DVDSUBPIC_COMPOSIT_ON, nullptr, 0, &off, 4), S_OK);
  feed(block(true), 5000);
  // The forced flag alone is enough for this question, while drawing with composition off also
  // needs a highlight.
  EXPECT_TRUE(FPin->HasAnythingToRender(5000));
  TPicture plain;
  render(5000, plain);
  EXPECT_EQ(plain.changedLuma(), 0);
  FPin->EndFlush();
  // A highlight that comes first waits for the unit of its start time.
  TSpHli h{};
  h.HLISS = 1;
  h.StartPTM = 90;  // 10000 units
  h.StartX = 0, h.StartY = 0, h.StopX = 31, h.StopY = 15;
  h.ColCon[1] = 0x20, h.ColCon[3] = 0x80;  // value 1: entry 2, contrast 8
  ASSERT_EQ(FPin->Set(AM_KSPROPSETID_DvdSubPic, AM_PROPERTY_DVDSUBPIC_HLI, nullptr, 0, &h, 20), E_INVALIDARG);
  ASSERT_EQ(FPin->Set(AM_KSPROPSETID_DvdSubPic, AM_PROPERTY_DVDSUBPIC_HLI, nullptr, 0, &h, sizeof h), S_OK);
  // One time unit away from the highlight's 10000, so it is not attached and the highlight goes on
  // waiting.
  feed(block(true), 9999);
  TPicture early;
  render(9999, early);
  EXPECT_EQ(early.changedLuma(), 0);
  // This start also ends the unit at 9999, so the block is blended once and 228 is exact.
  feed(block(true), 10000);
  TPicture lit;
  render(10000, lit);
  EXPECT_EQ(lit.changedLuma(), 40);
  // Entry 2 (luma 255) at contrast 8: 200 - floor(8 (200 - 255) / 16) = 228.
  EXPECT_EQ(lit.y[3 * kW + 6], 228);
}

TEST_F(SubpicPin, AnAreaBeyondThePictureIsCutToIt) {
  TSpuWriter w;
  // Length 0 means up to the area's right edge, 300 here and far beyond the 32-pixel picture.
  for (int line = 0; line < 40; ++line) w.Line({{0, 1}});
  feed(w.Unit(20, 10, 299, 49, 0x0010, 0x00F0, false), 1000);
  TPicture p;
  render(1000, p);
  EXPECT_EQ(p.changedLuma(), (kW - 20) * (kH - 10));
}

TEST_F(SubpicPin, MalformedUnitsAreKeptButNeverDrawn) {
  std::vector<std::uint8_t> unit = block(false);
  // 0xFF in byte 0 makes the unit's size larger than its data; in byte 2 it moves the first
  // control sequence past the size.
  for (const auto& damage : std::vector<std::pair<std::size_t, std::uint8_t>>{{0, 0xFF}, {2, 0xFF}}) {
    std::vector<std::uint8_t> bad = unit;
    bad[damage.first] = damage.second;
    feed(bad, 1000);
    TPicture p;
    render(1000, p);
    EXPECT_EQ(p.changedLuma(), 0);
  }
  feed({0x00}, 2000);
  TPicture p;
  render(2000, p);
  EXPECT_EQ(p.changedLuma(), 0);
}

// Time 0 makes each stored unit due and expires none, so the drawer keeps reading the list while
// the main thread fills and empties it under the same lock.
TEST_F(SubpicPin, AFlushWhileDrawingLeavesNoUnitHalfGone) {
  std::atomic<bool> stop{false};
  std::thread drawer([&] {
    TPicture p;
    while (!stop) render(0, p);
  });
  for (int i = 0; i < 300; ++i) {
    feed(block(false), 1000 + i);
    FPin->EndFlush();
  }
  stop = true;
  drawer.join();
  // The last round ended in a flush, so the list is empty whatever the drawer did.
  EXPECT_FALSE(FPin->HasAnythingToRender(0));
}

}  // namespace
