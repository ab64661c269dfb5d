/*
 * Feeds FilterData blocks to TRegGraphFilter::ParseFilterData and checks the type pairs and merit
 * it gathers. Version 2 blocks come from blob::Version2, some of them then damaged at computed
 * offsets, and are read directly. Blocks that yield no types that way go to an IAMFilterData
 * object created under the filter mapper's class id; a fake registered there counts its calls in
 * static fields, which the fixture must reset for every test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include "pipeline/candidates/GraphFilters.h"
#include "pipeline/candidates/tests/FilterDataBlob.h"
#include "platform/com/ClassTable.h"
#include "platform/dshow/MediaGuids.h"

namespace {
const GUID kXvid = FourCCGuid("XVID");

TArrayOFGuid Pairs(const TRegGraphFilter& f) { return f.FGuidList.List(); }

// A candidate without registry or moniker facts, to feed blocks to.
struct Blank : TRegGraphFilter {
  // The cast picks the moniker constructor, since a bare nullptr does not say which overload is
  // meant. MeritUseRegistered lets a block's merit take effect, and its survival shows that no
  // merit was read.
  Blank() : TRegGraphFilter(static_cast<IMoniker*>(nullptr), MeritUseRegistered) {}
};

// Only the output flag excludes a pin: the renderer pin is an input too, so its audio pair follows
// the two video pairs in pin order.
TEST(FilterData, Version2GivesInputPairsAndTheMerit) {
  std::vector<BYTE> data = blob::Version2(
      0x600000, {{0, {{MEDIATYPE_Video, kXvid}, {MEDIATYPE_Video, FourCCGuid("DIVX")}}},
                 {REG_PINFLAG_B_OUTPUT, {{MEDIATYPE_Video, MEDIASUBTYPE_YV12}}},
                 {REG_PINFLAG_B_RENDERER, {{MEDIATYPE_Audio, MEDIASUBTYPE_PCM}}}});
  Blank f;
  f.ParseFilterData(data.data(), ULONG(data.size()));
  EXPECT_EQ(Pairs(f), (TArrayOFGuid{MEDIATYPE_Video, kXvid, MEDIATYPE_Video, FourCCGuid("DIVX"), MEDIATYPE_Audio,
                                    MEDIASUBTYPE_PCM}));
  EXPECT_EQ(f.FMerit.Val, MakeLongMerit(0x600000));
}

TEST(FilterData, ShortOrBrokenBlocksKeepWhatWasGathered) {
  std::vector<BYTE> data =
      blob::Version2(0x400000, {{0, {{MEDIATYPE_Video, kXvid}}}, {0, {{MEDIATYPE_Audio, MEDIASUBTYPE_PCM}}}});
  // Pointing the second type's major GUID into the records makes that type unusable.
  std::vector<BYTE> badOffset = data;
  // Skips the header (16), the first pin (24), its type (16) and the second pin (24), then 8 bytes
  // into the second type record, where the major GUID's offset is stored: byte 88. The new value
  // 20 falls inside the first pin record, while GUIDs start at 96.
  blob::PutDword(badOffset, 16 + 24 + 16 + 24 + 8, 20);
  Blank a;
  a.ParseFilterData(badOffset.data(), ULONG(badOffset.size()));
  EXPECT_EQ(Pairs(a), (TArrayOFGuid{MEDIATYPE_Video, kXvid}));

  // Cut in the second pin record: the first pin's type is kept.
  Blank b;
  // 66 bytes: the second pin record covers bytes 56 to 79, so the cut leaves 10 of its 24 bytes.
  b.ParseFilterData(data.data(), 16 + 24 + 16 + 10);
  EXPECT_TRUE(Pairs(b).empty());  // its GUIDs lie beyond the cut
  Blank c;
  // 16 + 2 * 40 = 96 is where the GUIDs begin. Keeping 32 bytes more ends the block at 128,
  // exactly where the second pair would start, so all records are intact but only the first pair
  // can be resolved.
  ULONG guidsAt = 16 + 2 * (24 + 16);
  std::vector<BYTE> shortened(data.begin(), data.begin() + guidsAt + 32);  // only the first pair's GUIDs
  c.ParseFilterData(shortened.data(), ULONG(shortened.size()));
  EXPECT_EQ(Pairs(c), (TArrayOFGuid{MEDIATYPE_Video, kXvid}));

  // A huge pin or type count in a tiny block ends quietly.
  std::vector<BYTE> huge = blob::Version2(1, {{0, {}}});
  // Offset 8 is the header's pin count and 16 + 12 the first pin's type count. The block is only
  // 40 bytes long, so loops must be bounded by its size and not by these counts.
  blob::PutDword(huge, 8, 0xFFFFFFFF);
  blob::PutDword(huge, 16 + 12, 0xFFFFFFFF);
  Blank d;
  d.ParseFilterData(huge.data(), ULONG(huge.size()));
  EXPECT_TRUE(Pairs(d).empty());
  Blank e;
  e.ParseFilterData(nullptr, 0);
  // Three bytes do not even hold the version DWORD, so nothing may be read and the merit stays as
  // constructed.
  e.ParseFilterData(data.data(), 3);
  EXPECT_TRUE(Pairs(e).empty());
  EXPECT_EQ(e.FMerit.Val, MeritUseRegistered);
}

// The system decoder of filter data, for blocks the own reader leaves (version 1).
class TFakeFilterData final : public TComObject<TBCUnknown, IAMFilterData> {
 public:
  // The decoded result points into these tables, so they are static and outlive both the call and
  // the fake object.
  static inline const GUID major = MEDIATYPE_Video;
  static inline const GUID sub1 = FourCCGuid("DX50"), sub2 = FourCCGuid("DIV3"), outSub = MEDIASUBTYPE_YV12;
  static inline const REGPINTYPES inTypes[] = {{&major, &sub1}, {&major, nullptr}, {&major, &sub2}};
  static inline const REGPINTYPES outTypes[] = {{&major, &outSub}};
  // Two input pins around an output pin. The first lists DX50, a null subtype and DIV3; the third
  // starts at inTypes + 2 and so offers DIV3 alone.
  static inline const REGFILTERPINS pins[] = {
      {nullptr, FALSE, FALSE, FALSE, FALSE, nullptr, nullptr, 3, inTypes},
      {nullptr, FALSE, TRUE, FALSE, FALSE, nullptr, nullptr, 1, outTypes},
      {nullptr, FALSE, FALSE, FALSE, FALSE, nullptr, nullptr, 1, inTypes + 2},
  };
  // Static because the object is created through the class factory, which leaves the test no
  // instance to ask.
  static inline int calls = 0;
  static inline ULONG lastSize = 0;

  TFakeFilterData() : TComObject(QStringLiteral("FakeFilterData")) {}
  HRESULT ParseFilterData(BYTE* data, ULONG cb, BYTE** out) override {
    ++calls;
    lastSize = cb;
    DWORD version = 0;
    if (!data || cb < 4) return E_INVALIDARG;
    std::memcpy(&version, data, 4);
    if (version != 1) return E_INVALIDARG;
    // Callers of IAMFilterData release the result with CoTaskMemFree, so it has to come from
    // CoTaskMemAlloc. That frees just this structure; the pins it refers to are static.
    auto* rf2 = static_cast<REGFILTER2*>(CoTaskMemAlloc(sizeof(REGFILTER2)));
    rf2->dwVersion = 1;
    rf2->dwMerit = 0x5FFFFF;
    rf2->cPins = 3;
    rf2->rgPins = pins;
    *out = reinterpret_cast<BYTE*>(rf2);
    return S_OK;
  }
  HRESULT CreateFilterData(REGFILTER2*, BYTE**, ULONG*) override { return E_NOTIMPL; }
};

struct WithFakeDecoder : ::testing::Test {
  DWORD cookie = 0;
  void SetUp() override {
    // The system's decoder is reached by creating the filter mapper class, so the fake takes that
    // class id until TearDown revokes it.
    cookie = RegisterClassFactory(CLSID_FilterMapper2, &CreateInstanceOf<TFakeFilterData>);
    TFakeFilterData::calls = 0;
  }
  void TearDown() override { RevokeClassFactory(cookie); }
};

TEST_F(WithFakeDecoder, Version1StillYieldsItsInputPairs) {
  // Apart from the version the block is all zeros, so any pair or merit found later can only come
  // from the fake decoder.
  std::vector<BYTE> v1(64, 0);
  blob::PutDword(v1, 0, 1);
  Blank f;
  f.ParseFilterData(v1.data(), ULONG(v1.size()));
  EXPECT_EQ(TFakeFilterData::calls, 1);
  EXPECT_EQ(TFakeFilterData::lastSize, 64u);
  // A nil subtype ends that pin's list; output pins give nothing.
  EXPECT_EQ(Pairs(f), (TArrayOFGuid{MEDIATYPE_Video, FourCCGuid("DX50"), MEDIATYPE_Video, FourCCGuid("DIV3")}));
  EXPECT_EQ(f.FMerit.Val, MakeLongMerit(0x5FFFFF));
}

TEST_F(WithFakeDecoder, Version2WithTypesNeedsNoDecoder) {
  std::vector<BYTE> data = blob::Version2(0x600000, {{0, {{MEDIATYPE_Video, kXvid}}}});
  Blank f;
  f.ParseFilterData(data.data(), ULONG(data.size()));
  EXPECT_EQ(TFakeFilterData::calls, 0);
  // Only output types: the decoder is asked (and finds nothing in a version 2 block).
  std::vector<BYTE> outputsOnly = blob::Version2(0x600000, {{REG_PINFLAG_B_OUTPUT, {{MEDIATYPE_Video, kXvid}}}});
  Blank g;
  g.ParseFilterData(outputsOnly.data(), ULONG(outputsOnly.size()));
  EXPECT_EQ(TFakeFilterData::calls, 1);
  EXPECT_TRUE(Pairs(g).empty());
  // The decoder refuses version 2 blocks, but the merit already read from the header must survive
  // that failure.
  EXPECT_EQ(g.FMerit.Val, MakeLongMerit(0x600000));
}

}  // namespace
