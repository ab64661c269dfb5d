// The AVI-to-DVD transform on a real connection: a 6144-byte AC-3 sample as one PES packet, a
// 70,000-byte DTS sample as 35 packs with the times on the first only, the first-access-unit
// pointer, and the types it offers and refuses.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>
#include "platform/dshow/MediaGuids.h"
#include "platform/dshow/tests/TestFilters.h"
#include "sources/ac3dts/Avi2DtsTransform.h"

using namespace dstest;

namespace {

// Type that PushPin offers at position 0. connect() sets it before it joins the pins; being
// global, it keeps the last test's value until then.
TBCMediaType gIn;

// Upstream end of the chain. It accepts any type, so whether a connection succeeds is up to the
// transform's input pin.
class PushPin final : public TBCBaseOutputPin {
 public:
  PushPin(TBCBaseFilter* f, TBCCritSec* lock) : TBCBaseOutputPin("Push", f, lock, nullptr, QStringLiteral("Out")) {}
  HRESULT CheckMediaType(const AM_MEDIA_TYPE*) override { return S_OK; }
  HRESULT GetMediaType(int pos, TBCMediaType* mt) override {
    if (pos != 0) return pos < 0 ? E_INVALIDARG : VFW_S_NO_MORE_ITEMS;
    *mt = gIn;
    return S_OK;
  }
  HRESULT DecideBufferSize(IMemAllocator* a, ALLOCATOR_PROPERTIES*) override {
    // Two buffers of 100,000 bytes, so the longest sample here (70,000 bytes) fits into one. Send
    // copies without checking the capacity, so a longer test sample needs a larger value.
    ALLOCATOR_PROPERTIES want{2, 100000, 1, 0}, got{};
    return a->SetProperties(&want, &got);
  }
  // The ASSERT in here ends Send, not the calling test; the caller notices a failed send by the
  // number of samples at the sink.
  void Send(const QByteArray& bytes, REFERENCE_TIME start, REFERENCE_TIME stop, bool discontinuity) {
    IMediaSample* s = nullptr;
    ASSERT_EQ(GetDeliveryBuffer(&s, nullptr, nullptr, 0), S_OK);
    BYTE* p = nullptr;
    s->GetPointer(&p);
    std::memcpy(p, bytes.constData(), std::size_t(bytes.size()));
    s->SetActualDataLength(LONG(bytes.size()));
    s->SetTime(&start, &stop);
    s->SetDiscontinuity(discontinuity);
    EXPECT_EQ(Deliver(s), S_OK);
    // Gives back the reference from GetDeliveryBuffer. The pool has two buffers, so samples kept
    // here would soon leave the next Send waiting for a free one.
    s->Release();
  }
};

// Copy of one delivered sample; start and stop mean something only when timed is true.
struct TGot {
  QByteArray bytes;
  bool timed;
  REFERENCE_TIME start, stop;
};

class SinkPin final : public TBCBaseInputPin {
 public:
  SinkPin(TBCBaseFilter* f, TBCCritSec* lock) : TBCBaseInputPin("Sink", f, lock, nullptr, QStringLiteral("In")) {}
  HRESULT CheckMediaType(const AM_MEDIA_TYPE*) override { return S_OK; }
  HRESULT Receive(IMediaSample* s) override {
    // The base class decides first whether the sample may come in; one it turns away, as during a
    // flush, is not recorded.
    const HRESULT hr = TBCBaseInputPin::Receive(s);
    if (hr != S_OK) return hr;
    BYTE* p = nullptr;
    s->GetPointer(&p);
    // QByteArray copies the bytes here, which is needed because the buffer goes back to its
    // allocator and is filled again after Receive.
    TGot g{QByteArray(reinterpret_cast<const char*>(p), s->GetActualDataLength()), false, 0, 0};
    // GetTime answers S_OK only for a sample with both start and stop; one with a start alone
    // returns another success code and counts as untimed.
    g.timed = s->GetTime(&g.start, &g.stop) == S_OK;
    got.push_back(g);
    return S_OK;
  }
  std::vector<TGot> got;
};

// Sets major type and subtype only, with no format block, so the transform has to judge by these
// two.
TBCMediaType waveType(DWORD tag) {
  TBCMediaType mt;
  mt.SetType(&MEDIATYPE_Audio);
  const GUID sub = FourCCGuid(tag);
  mt.SetSubtype(&sub);
  return mt;
}

class Avi2Dts : public ::testing::Test {
 protected:
  void SetUp() override {
    source = Make(new OnePinFilter<PushPin>());
    sink = Make(new OnePinFilter<SinkPin>());
    transform = Make(new TAVI2DTSTransform(QStringLiteral("Zuv AVI<->AC3/DTS Transform")));
  }
  // Stopping comes first because a pin refuses to disconnect while its filter is active.
  // Disconnect acts on one end only, hence the calls on both pins of each link before the filters
  // are released.
  void TearDown() override {
    for (TBCBaseFilter* f : {static_cast<TBCBaseFilter*>(source), static_cast<TBCBaseFilter*>(transform),
                             static_cast<TBCBaseFilter*>(sink)})
      f->Stop();
    source->pin->Disconnect(), transform->InputPin()->Disconnect();
    transform->OutputPin()->Disconnect(), sink->pin->Disconnect();
    source->NonDelegatingRelease(), transform->NonDelegatingRelease(), sink->NonDelegatingRelease();
  }
  // In as the wave form of tag, out as the transform's type at position.
  void connect(DWORD tag, int position) {
    gIn = waveType(tag);
    // The input must be joined before GetMediaType is asked for output types: without an input
    // type it returns E_UNEXPECTED, as the last test checks.
    ASSERT_EQ(source->pin->Connect(transform->InputPin(), &gIn), S_OK);
    TBCMediaType out;
    ASSERT_EQ(transform->GetMediaType(position, &out), S_OK);
    ASSERT_EQ(transform->OutputPin()->Connect(sink->pin, &out), S_OK);
    // Downstream first, so the sink and the transform already take samples when the source becomes
    // active. Pausing also commits the allocators, without which Send would get no buffer.
    for (TBCBaseFilter* f : {static_cast<TBCBaseFilter*>(sink), static_cast<TBCBaseFilter*>(transform),
                             static_cast<TBCBaseFilter*>(source)})
      ASSERT_EQ(f->Pause(), S_OK);
  }
  OnePinFilter<PushPin>* source = nullptr;
  OnePinFilter<SinkPin>* sink = nullptr;
  TAVI2DTSTransform* transform = nullptr;
};

TEST_F(Avi2Dts, AnAc3SampleBecomesOnePesPacket) {
  connect(0x2000, 1);
  QByteArray ac3(6144, '\0');
  // An AC-3 sync word at offset 100. It must not move the pointer, because this sample is not cut
  // into pieces.
  ac3[100] = 0x0B, ac3[101] = 0x77;
  source->pin->Send(ac3, 0, 320000, false);
  ASSERT_EQ(sink->pin->got.size(), 1u);
  const QByteArray& out = sink->pin->got[0].bytes;
  // 6144 bytes of payload behind a 21-byte header make 6165. The length field counts what follows
  // its own last byte at offset 5, so 6165 - 6 = 6159.
  ASSERT_EQ(out.size(), 6165);
  EXPECT_EQ((std::uint8_t(out[4]) << 8) | std::uint8_t(out[5]), 6159);
  EXPECT_EQ(std::uint8_t(out[17]), 0x80);
  EXPECT_EQ(std::uint8_t(out[20]), 1) << "not cut: the pointer keeps 1";
  EXPECT_EQ(out.mid(21), ac3);
}

TEST_F(Avi2Dts, ALargeDtsSampleIsCutIntoPacks) {
  connect(0x2001, 3);
  QByteArray dts(70000, '\0');
  const char sync[4] = {0x7F, char(0xFE), char(0x80), 0x01};
  // A pack carries 2013 payload bytes: 2048 less 14 of pack header and 21 of packet header. The
  // sync word thus lies 500 bytes into the second piece.
  std::memcpy(dts.data() + 2013 + 500, sync, 4);  // inside the second piece
  source->pin->Send(dts, 10'000'000, 20'000'000, true);
  const std::vector<TGot>& got = sink->pin->got;
  ASSERT_EQ(got.size(), 35u);
  EXPECT_EQ(got[0].bytes.size(), 2048);
  // 34 full pieces take 34 * 2013 = 68,442 bytes, which leaves 1558 for the last; 35 is both
  // headers together. The last pack is not padded to 2048.
  EXPECT_EQ(got[34].bytes.size(), 1558 + 35);
  EXPECT_TRUE(got[0].timed);
  EXPECT_EQ(got[0].start, 10'000'000);
  // The first piece gets its share of the duration by bytes: 10,000,000 * 2013 / 70,000 = 287,571,
  // so it stops at 10,287,571.
  EXPECT_EQ(got[0].stop, 10'000'000 + 10'000'000LL * 2013 / 70000);
  for (std::size_t i = 1; i < got.size(); ++i) EXPECT_FALSE(got[i].timed) << i;
  // Big-endian pointer at bytes 19 and 20 of the packet, which starts behind the 14-byte pack
  // header. It counts from 1, so offset 500 reads as 501.
  auto pointer = [](const QByteArray& b) { return (std::uint8_t(b[14 + 19]) << 8) | std::uint8_t(b[14 + 20]); };
  EXPECT_EQ(pointer(got[0].bytes), 1) << "no sync word in the first piece";
  EXPECT_EQ(pointer(got[1].bytes), 501);
  EXPECT_EQ(std::uint8_t(got[1].bytes[14 + 17]), 0x88);
  // Without a discontinuity no piece carries times.
  sink->pin->got.clear();
  // Same bytes, again with start and stop set on the sample: the missing discontinuity flag alone
  // must keep the times off the first pack.
  source->pin->Send(dts, 20'000'000, 30'000'000, false);
  ASSERT_EQ(sink->pin->got.size(), 35u);
  EXPECT_FALSE(sink->pin->got[0].timed);
}

TEST(Avi2DtsTypes, WaveFormsInDvdFormsOut) {
  TAVI2DTSTransform t(QStringLiteral("t"));
  TBCMediaType mt;
  EXPECT_EQ(t.GetMediaType(0, &mt), E_UNEXPECTED) << "no input yet";
  const TBCMediaType ac3 = waveType(0x2000), dts = waveType(0x2001), pcm = waveType(1);
  EXPECT_EQ(t.CheckInputType(&ac3), S_OK);
  EXPECT_EQ(t.CheckInputType(&dts), S_OK);
  EXPECT_EQ(t.CheckInputType(&pcm), VFW_E_TYPE_NOT_ACCEPTED);
  EXPECT_EQ(t.CheckInputType(nullptr), E_POINTER);
  TBCMediaType out;
  out.SetType(&MEDIATYPE_MPEG2_PES);
  out.SetSubtype(&MEDIASUBTYPE_DOLBY_AC3);
  // CheckTransform judges the pair it is given and needs no connected pins. The AC-3 output goes
  // with AC-3 input only, so the same output type is refused for DTS.
  EXPECT_EQ(t.CheckTransform(&ac3, &out), S_OK);
  EXPECT_EQ(t.CheckTransform(&dts, &out), VFW_E_TYPE_NOT_ACCEPTED);
}

}  // namespace
