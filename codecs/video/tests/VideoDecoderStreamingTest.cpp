// The decoder filter in a small graph: the output types it offers, the times its pictures get,
// and what it does with preroll samples and MPEG system headers.
#include <gtest/gtest.h>
#include "DecoderHarness.h"
#include "codecs/link/DecodedPictureLink.h"
#include "codecs/dvd/tests/SubpicTestUnits.h"

int MpegHeaderSkipForTest(const BYTE* p, LONG length, const GUID& subtype);

namespace {
using namespace vdtest;

// Push pin → decoder (fake wrappers) → recording renderer, joined to an event-collecting graph.
class TDecoderGraph {
 public:
  explicit TDecoderGraph(const TBCMediaType& in, std::initializer_list<std::pair<const char*, bool>> switches = {})
      : d(switches), FPush(new TPushFilter(in)), rend(new dstest::TestRenderer) {
    FPush->NonDelegatingAddRef();
    rend->NonDelegatingAddRef();
    script.accepts = {"libcodec.dll"};
    codec()->SetDecoderCandidates(FakeCandidates(script));
    rend->accepted = {MEDIASUBTYPE_YUY2};
    for (TBCBaseFilter* f : filters()) f->JoinFilterGraph(graph, u"f");
  }
  ~TDecoderGraph() {
    for (TBCBaseFilter* f : filters()) f->Stop();
    for (TBCBaseFilter* f : filters()) f->JoinFilterGraph(nullptr, nullptr);
    FPush->NonDelegatingRelease();
    rend->NonDelegatingRelease();
    graph->Release();
  }
  TFFVideoCodec* codec() { return d.codec; }
  TPushFilter* push() { return FPush; }
  HRESULT ConnectInput() { return FPush->pin->Connect(codec()->GetPin(0), nullptr); }
  HRESULT ConnectAll() {
    HRESULT hr = ConnectInput();
    return SUCCEEDED(hr) ? codec()->GetPin(1)->Connect(rend->InputPin(), nullptr) : hr;
  }
  HRESULT Run() {
    for (TBCBaseFilter* f : filters()) {
      const HRESULT hr = f->Run(0);
      if (FAILED(hr)) return hr;
    }
    return S_OK;
  }
  std::vector<dstest::Rendered> Rendered() { return rend->Snapshot(); }
  std::vector<REFERENCE_TIME> Starts() {
    std::vector<REFERENCE_TIME> out;
    for (const dstest::Rendered& r : rend->Snapshot()) out.push_back(r.start);
    return out;
  }

  TFakeScript script;
  dstest::FakeGraph* graph = new dstest::FakeGraph;

 private:
  std::vector<TBCBaseFilter*> filters() { return {FPush, codec(), rend}; }
  TDecoderUnderTest d;
  TPushFilter* FPush;

 public:
  dstest::TestRenderer* rend;
};

TEST(VideoDecoderOutput, OffersThirteenColourSpacesAndBothHeadersForVideoInfo2) {
  const std::vector<GUID> spaces = {MEDIASUBTYPE_YUY2,   MEDIASUBTYPE_UYVY,   MEDIASUBTYPE_YVYU,   MEDIASUBTYPE_RGB32,
                                    MEDIASUBTYPE_ARGB32, MEDIASUBTYPE_RGB32,  MEDIASUBTYPE_ARGB32, MEDIASUBTYPE_RGB24,
                                    MEDIASUBTYPE_RGB24,  MEDIASUBTYPE_RGB565, MEDIASUBTYPE_RGB565, MEDIASUBTYPE_RGB555,
                                    MEDIASUBTYPE_RGB555};
  for (bool vih2 : {false, true}) {
    TDecoderGraph g(CompressedType("XVID", vih2));
    TBCMediaType mt;
    EXPECT_EQ(g.codec()->GetMediaType(0, &mt), E_UNEXPECTED) << "input not connected";
    ASSERT_EQ(g.ConnectInput(), S_OK);
    std::vector<GUID> subtypes, formats;
    for (int i = 0;; ++i) {
      TBCMediaType t;
      const HRESULT hr = g.codec()->GetMediaType(i, &t);
      if (hr == VFW_S_NO_MORE_ITEMS) break;
      ASSERT_EQ(hr, S_OK);
      subtypes.push_back(t.subtype);
      formats.push_back(t.formattype);
    }
    std::vector<GUID> wantSubtypes = spaces, wantFormats(spaces.size(), FORMAT_VideoInfo);
    if (vih2) {
      wantSubtypes.insert(wantSubtypes.end(), spaces.begin(), spaces.end());
      wantFormats.insert(wantFormats.begin(), spaces.size(), FORMAT_VideoInfo2);
    }
    EXPECT_EQ(subtypes, wantSubtypes) << (vih2 ? "VIDEOINFOHEADER2" : "VIDEOINFOHEADER");
    EXPECT_EQ(formats, wantFormats) << (vih2 ? "VIDEOINFOHEADER2" : "VIDEOINFOHEADER");
    EXPECT_EQ(g.codec()->GetMediaType(-1, &mt), E_INVALIDARG);
  }
}

TEST(VideoDecoderOutput, PictureTimes) {
  const REFERENCE_TIME t0 = 1000000, t1 = 1400000;
  struct TCase {
    const char* name;
    bool inputTimes;                                        // samples carry (t0, t1), (t0 + 1 frame, ...)
    std::deque<std::pair<std::int64_t, std::int64_t>> decoderTimes;  // what the wrapper hands back
    std::vector<REFERENCE_TIME> want;
  };
  const TCase cases[] = {
      {"a decoder without times takes the samples' times", true, {}, {t0, t0 + 400000, t0 + 800000}},
      {"the decoder's own times win", true, {{5, 6}, {7, 8}, {9, 10}}, {5, 7, 9}},
      {"no times anywhere: the running estimate from the frame rate", false, {}, {0, 400000, 800000}},
  };
  for (const TCase& c : cases) {
    TDecoderGraph g(CompressedType("XVID"));
    g.script.times = c.decoderTimes;
    ASSERT_EQ(g.ConnectAll(), S_OK) << c.name;
    ASSERT_EQ(g.Run(), S_OK) << c.name;
    for (int i = 0; i < 3; ++i) {
      const REFERENCE_TIME s = t0 + i * 400000, e = t1 + i * 400000;
      ASSERT_EQ(g.push()->pin->Push(100, c.inputTimes ? &s : nullptr, c.inputTimes ? &e : nullptr), S_OK) << c.name;
    }
    EXPECT_EQ(g.Starts(), c.want) << c.name;
  }
}

TEST(VideoDecoderOutput, PrerollGivesNoPictureAndOneQualityChange) {
  TDecoderGraph g(CompressedType("XVID"));
  ASSERT_EQ(g.ConnectAll(), S_OK);
  ASSERT_EQ(g.Run(), S_OK);
  const REFERENCE_TIME s = 0, e = 400000;
  for (int i = 0; i < 3; ++i) ASSERT_EQ(g.push()->pin->Push(100, &s, &e, true), S_OK);
  EXPECT_TRUE(g.Starts().empty());
  EXPECT_EQ(g.graph->Count(EC_QUALITY_CHANGE), 1);
}

// Decoding threads hand pictures out samples after their own: pictures timed before the segment
// are preroll too, though the sample going in is not.
TEST(VideoDecoderOutput, PicturesTimedBeforeTheSegmentAreNotShown) {
  TDecoderGraph g(CompressedType("XVID"));
  g.script.times = {{-800000, -400000}, {-400000, 0}, {0, 400000}};
  ASSERT_EQ(g.ConnectAll(), S_OK);
  ASSERT_EQ(g.Run(), S_OK);
  for (int i = 0; i < 3; ++i) {
    const REFERENCE_TIME s = i * 400000, e = s + 400000;
    ASSERT_EQ(g.push()->pin->Push(100, &s, &e), S_OK);
  }
  EXPECT_EQ(g.Starts(), std::vector<REFERENCE_TIME>{0});
}

// A 10-bit picture reaches the sample rounded to 8 bits, whether the sample's own copy reduces it
// (planar output, nothing looking on) or its 8-bit form is made first (a capture hook that reads
// it, a packed output).
TEST(VideoDecoderOutput, TenBitPicturesReachTheSampleRounded) {
  auto rounded = [](int plane, int x, int y) { return std::min(255, (FakeDeepSample(plane, x, y) + 2) >> 2); };
  struct TCase {
    const char* name;
    GUID subtype;
    bool hook;
  };
  for (const TCase& c : {TCase{"YV12", MEDIASUBTYPE_YV12, false}, TCase{"YV12 with a capture hook", MEDIASUBTYPE_YV12, true},
                         TCase{"YUY2", MEDIASUBTYPE_YUY2, false}}) {
    SCOPED_TRACE(c.name);
    TDecoderGraph g(CompressedType("XVID"), {{"Output_YV12", true}});
    g.script.deep = true;
    g.rend->accepted = {c.subtype};
    g.rend->keepBytes = true;
    int hooked = -1;
    if (c.hook) g.codec()->SetMainCaptureCallBack([&](TFFVideoCodec* f) { hooked = f->FTempImg.y_plain[0]; });
    ASSERT_EQ(g.ConnectAll(), S_OK);
    ASSERT_EQ(g.Run(), S_OK);
    const REFERENCE_TIME s0 = 0, e0 = 400000;
    ASSERT_EQ(g.push()->pin->Push(100, &s0, &e0), S_OK);
    EXPECT_TRUE(g.script.takesDeep);
    const std::vector<dstest::Rendered> r = g.Rendered();
    ASSERT_EQ(r.size(), 1u);
    const std::vector<BYTE>& b = r[0].bytes;
    if (c.subtype == MEDIASUBTYPE_YV12) {
      ASSERT_EQ(b.size(), std::size_t(32 * 16 * 3 / 2));
      for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x) ASSERT_EQ(b[std::size_t(y * 32 + x)], rounded(0, x, y)) << x << "," << y;
      // V before U.
      for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x) {
          ASSERT_EQ(b[std::size_t(512 + y * 16 + x)], rounded(2, x, y)) << x << "," << y;
          ASSERT_EQ(b[std::size_t(512 + 128 + y * 16 + x)], rounded(1, x, y)) << x << "," << y;
        }
    } else {
      ASSERT_EQ(b.size(), std::size_t(32 * 16 * 2));
      for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; x += 2) {
          const BYTE* p = b.data() + y * 64 + x * 2;
          ASSERT_EQ(p[0], rounded(0, x, y)) << x << "," << y;
          ASSERT_EQ(p[2], rounded(0, x + 1, y)) << x << "," << y;
        }
    }
    if (c.hook) EXPECT_EQ(hooked, rounded(0, 0, 0));
  }
}

// A transform paired with the decoder, as far as the pictures it is handed go.
struct TPictureRecorder final : IDecodedPictureSink {
  IPin* pin = nullptr;
  IPin* PictureSinkPin() override { return pin; }
  void PictureSourceGone() override {}
  void PictureAspectChanged(std::uint32_t, std::uint32_t) override {}
  void TakeDecodedPicture(std::uint8_t* y, std::uint8_t*, std::uint8_t*, int, int, REFERENCE_TIME, REFERENCE_TIME) override {
    eightBit.push_back(y[0]);
  }
  void TakeDeepPicture(const TDeepPlanes& p, REFERENCE_TIME start, REFERENCE_TIME) override {
    deep.push_back({p.Bits, reinterpret_cast<const std::uint16_t*>(p.Data[0])[0], start});
  }
  struct TDeep {
    int bits, firstSample;
    REFERENCE_TIME start;
  };
  std::vector<int> eightBit;
  std::vector<TDeep> deep;
};

// A 10-bit picture goes to the paired transform as the decoder's own planes, which the
// transform's copy rounds: no 8-bit copy of a whole picture is made first, unless a capture hook
// reads that 8-bit picture.
TEST(VideoDecoderOutput, TenBitPicturesReachAPairedTransformUnreduced) {
  for (const bool hook : {false, true}) {
    SCOPED_TRACE(hook ? "with a capture hook" : "nothing looking on");
    TDecoderGraph g(CompressedType("XVID"));
    g.script.deep = true;
    TPictureRecorder sink;
    sink.pin = g.rend->InputPin();
    g.codec()->PairPictureSink(&sink);
    if (hook) g.codec()->SetMainCaptureCallBack([](TFFVideoCodec*) {});
    ASSERT_EQ(g.ConnectAll(), S_OK);
    ASSERT_EQ(g.Run(), S_OK);
    const REFERENCE_TIME s0 = 400000, e0 = 800000;
    ASSERT_EQ(g.push()->pin->Push(100, &s0, &e0), S_OK);
    if (hook) {
      EXPECT_TRUE(sink.deep.empty());
      EXPECT_EQ(sink.eightBit, std::vector<int>{(FakeDeepSample(0, 0, 0) + 2) >> 2});
    } else {
      EXPECT_TRUE(sink.eightBit.empty());
      ASSERT_EQ(sink.deep.size(), 1u);
      EXPECT_EQ(sink.deep[0].bits, 10);
      EXPECT_EQ(sink.deep[0].firstSample, FakeDeepSample(0, 0, 0));
      EXPECT_EQ(sink.deep[0].start, s0);
    }
    g.codec()->PairPictureSink(nullptr);
  }
}

TEST(VideoDecoderInput, MpegSystemHeadersAreSkipped) {
  std::vector<BYTE> pes(300, 0);
  pes[2] = 1, pes[3] = 0xE0, pes[8] = 255;  // PES header data length 255: 9 + 255 bytes go
  EXPECT_EQ(MpegHeaderSkipForTest(pes.data(), LONG(pes.size()), MEDIASUBTYPE_MPEG2_VIDEO), 264);
  std::vector<BYTE> shortPes(pes.begin(), pes.begin() + 264);  // nothing left behind the header
  EXPECT_EQ(MpegHeaderSkipForTest(shortPes.data(), LONG(shortPes.size()), MEDIASUBTYPE_MPEG2_VIDEO), -1);
  std::vector<BYTE> pack(40, 0);
  pack[2] = 1, pack[3] = 0xBA, pack[13] = 3;  // pack header with 3 stuffing bytes
  pack[19] = 1, pack[20] = 0xE0;              // then an MPEG-1 packet: no stuffing, no time stamps
  pack[23] = 0x0F;
  EXPECT_EQ(MpegHeaderSkipForTest(pack.data(), LONG(pack.size()), MEDIASUBTYPE_MPEG1Packet), 24);
  const BYTE plain[] = {0, 0, 1, 0xB3, 1, 2};
  EXPECT_EQ(MpegHeaderSkipForTest(plain, 6, MEDIASUBTYPE_MPEG2_VIDEO), 0);
}

// A new type of the same codec (a new size, new parameter sets) keeps the decoder and what it
// holds; a type of another codec starts the stream anew.
TEST(VideoDecoderInput, ATypeChangeOfTheSameCodecKeepsTheDecoder) {
  TDecoderGraph g(CompressedType("H264"));
  ASSERT_EQ(g.ConnectAll(), S_OK);
  ASSERT_EQ(g.Run(), S_OK);
  const REFERENCE_TIME s = 0, e = 400000;
  ASSERT_EQ(g.push()->pin->Push(100, &s, &e), S_OK);
  const int before = g.script.seeks;
  const TBCMediaType bigger = CompressedType("H264", false, 64, 32);
  ASSERT_EQ(g.push()->pin->Push(100, &s, &e, false, &bigger), S_OK);
  EXPECT_EQ(g.script.seeks, before);
  const TBCMediaType other = CompressedType("XVID");
  ASSERT_EQ(g.push()->pin->Push(100, &s, &e, false, &other), S_OK);
  EXPECT_GT(g.script.seeks, before);
}

}  // namespace

namespace {

// DVD sub-pictures reach the pictures of an MPEG stream through the third pin, drawn onto a copy.
TEST(VideoDecoderSubpictures, AUnitOnTheSubPicturePinIsDrawnIntoThePicturesItCovers) {
  TDecoderGraph g(Mpeg2VideoType());
  ASSERT_EQ(g.codec()->GetPinCount(), 3);
  ASSERT_EQ(g.ConnectAll(), S_OK);
  TBCMediaType spType(MEDIATYPE_Video);
  spType.SetSubtype(&MEDIASUBTYPE_DVD_SUBPICTURE);
  auto* sub = new TPushFilter(spType);
  sub->NonDelegatingAddRef();
  sub->JoinFilterGraph(g.graph, u"sub");
  ASSERT_EQ(sub->pin->Connect(g.codec()->GetPin(2), nullptr), S_OK);
  ASSERT_EQ(g.Run(), S_OK);
  ASSERT_EQ(sub->Run(0), S_OK);
  const REFERENCE_TIME s0 = 0, e0 = 400000, s1 = 400000, e1 = 800000;
  ASSERT_EQ(g.push()->pin->Push(100, &s0, &e0), S_OK);
  TSpuWriter w;
  for (int line = 0; line < 4; ++line) w.Line({{8, 1}});
  const std::vector<std::uint8_t> unit = w.Unit(0, 0, 7, 3, 0x0010, 0x00F0, false);
  ASSERT_EQ(sub->pin->Push(0, &s1, &e1, false, nullptr, &unit), S_OK);
  ASSERT_EQ(g.push()->pin->Push(100, &s1, &e1), S_OK);
  const std::vector<dstest::Rendered> r = g.Rendered();
  ASSERT_EQ(r.size(), 2u);
  // Luma 0 under palette entry 1 (224) at full contrast: 0 + floor(15 x 224 / 16) = 210.
  EXPECT_EQ(r[0].index & 0xFF, 0);
  EXPECT_EQ(r[1].index & 0xFF, 210);
  EXPECT_EQ(r[1].marker, 210);
  sub->Stop();
  sub->pin->Disconnect();
  g.codec()->GetPin(2)->Disconnect();
  sub->JoinFilterGraph(nullptr, nullptr);
  sub->NonDelegatingRelease();
}

}  // namespace
