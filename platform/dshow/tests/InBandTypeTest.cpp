#include <gtest/gtest.h>

#include <cstddef>
#include "TestFilters.h"

using namespace dstest;

namespace {
HRESULT acceptable(const AM_MEDIA_TYPE* mt) {
  return mt->subtype == MEDIASUBTYPE_YUY2 || mt->subtype == MEDIASUBTYPE_UYVY ? S_OK : S_FALSE;
}

// An output pin driven by the test itself, one call at a time.
class PushPin final : public TBCBaseOutputPin {
 public:
  PushPin(TBCBaseFilter* f, TBCCritSec* lock) : TBCBaseOutputPin("Push pin", f, lock, nullptr, QStringLiteral("Out")) {}
  HRESULT CheckMediaType(const AM_MEDIA_TYPE* mt) override {
    return acceptable(mt);
  }
  HRESULT GetMediaType(int pos, TBCMediaType* mt) override {
    if (pos < 0) return E_INVALIDARG;
    if (pos > 0) return VFW_S_NO_MORE_ITEMS;
    *mt = VideoType(MEDIASUBTYPE_YUY2);
    return S_OK;
  }
  HRESULT DecideBufferSize(IMemAllocator* a, ALLOCATOR_PROPERTIES*) override {
    ALLOCATOR_PROPERTIES want{4, 64, 1, 0}, got{};
    return a->SetProperties(&want, &got);
  }
  IMediaSample* Get() {
    IMediaSample* s = nullptr;
    EXPECT_EQ(GetDeliveryBuffer(&s, nullptr, nullptr, 0), S_OK);
    return s;
  }
  // Delivers and drops our reference.
  void Send(IMediaSample* s) {
    EXPECT_EQ(Deliver(s), S_OK);
    s->Release();
  }
};

// Records the type change each received sample carried (GUID_NULL: none).
class RecordingPin final : public TBCBaseInputPin {
 public:
  RecordingPin(TBCBaseFilter* f, TBCCritSec* lock)
      : TBCBaseInputPin("Recording pin", f, lock, nullptr, QStringLiteral("In")) {}
  HRESULT CheckMediaType(const AM_MEDIA_TYPE* mt) override {
    return acceptable(mt);
  }
  HRESULT Receive(IMediaSample* s) override {
    HRESULT hr = TBCBaseInputPin::Receive(s);
    if (hr != S_OK) return hr;
    const bool changed = (SampleProps()->dwSampleFlags & AM_SAMPLE_TYPECHANGED) && SampleProps()->pMediaType;
    carried.push_back(changed ? SampleProps()->pMediaType->subtype : GUID_NULL);
    return S_OK;
  }
  std::vector<GUID> carried;
};

GUID carriedBy(IMediaSample* s) {
  AM_MEDIA_TYPE* mt = nullptr;
  GUID g = GUID_NULL;
  if (s->GetMediaType(&mt) == S_OK && mt) g = mt->subtype;
  DeleteMediaType(mt);
  return g;
}

struct Link {
  Link() {
    connect();
    EXPECT_EQ(sink->Pause(), S_OK);
    EXPECT_EQ(src->Pause(), S_OK);
  }
  ~Link() {
    src->Stop();
    sink->Stop();
    src->pin->Disconnect();
    sink->pin->Disconnect();
    src->Release();
    sink->Release();
  }
  void connect() {
    ASSERT_EQ(src->pin->Connect(sink->pin, nullptr), S_OK);
    ASSERT_EQ(sink->pin->CurrentMediaType().subtype, MEDIASUBTYPE_YUY2);
  }
  // What the graph does for a running connection: downstream agrees, then the output pin takes it.
  void change(const GUID& subtype) {
    TBCMediaType mt = VideoType(subtype);
    ASSERT_EQ(sink->pin->QueryAccept(&mt), S_OK);
    ASSERT_EQ(src->pin->SetMediaType(&mt), S_OK);
  }
  OnePinFilter<PushPin>* src = Make(new OnePinFilter<PushPin>);
  OnePinFilter<RecordingPin>* sink = Make(new OnePinFilter<RecordingPin>);
};

const GUID kNone = GUID_NULL;
}  // namespace

TEST(DShowInBandType, APendingTypeGoesOutWithExactlyOneSample) {
  Link l;
  PushPin* out = l.src->pin;
  // The type agreed while connecting is not sent again.
  out->Send(out->Get());

  // Two buffers taken after a change: both start in the new type, only the first delivered says so.
  l.change(MEDIASUBTYPE_UYVY);
  IMediaSample* a = out->Get();
  IMediaSample* b = out->Get();
  EXPECT_EQ(carriedBy(a), MEDIASUBTYPE_UYVY);
  EXPECT_EQ(carriedBy(b), MEDIASUBTYPE_UYVY);
  out->Send(b);
  out->Send(a);
  out->Send(out->Get());

  // A dropped buffer does not lose the change; filling that replaced the sample's properties
  // does not either.
  l.change(MEDIASUBTYPE_YUY2);
  out->Get()->Release();
  IMediaSample* c = out->Get();
  IMediaSample2* c2 = nullptr;
  ASSERT_EQ(c->QueryInterface(IMediaSample2::iid, reinterpret_cast<void**>(&c2)), S_OK);
  AM_SAMPLE2_PROPERTIES p{};
  p.cbData = offsetof(AM_SAMPLE2_PROPERTIES, pbBuffer);
  p.dwSampleFlags = AM_SAMPLE_SPLICEPOINT;
  ASSERT_EQ(c2->SetProperties(p.cbData, reinterpret_cast<BYTE*>(&p)), S_OK);
  c2->Release();
  EXPECT_EQ(carriedBy(c), kNone);
  out->Send(c);

  // A sample from elsewhere, delivered after a change, carries it too.
  l.change(MEDIASUBTYPE_UYVY);
  IMemAllocator* own = TBCMemAllocator::CreateInstance();
  ALLOCATOR_PROPERTIES want{1, 64, 1, 0}, got{};
  ASSERT_EQ(own->SetProperties(&want, &got), S_OK);
  ASSERT_EQ(own->Commit(), S_OK);
  IMediaSample* foreign = nullptr;
  ASSERT_EQ(own->GetBuffer(&foreign, nullptr, nullptr, 0), S_OK);
  out->Send(foreign);
  out->Send(out->Get());
  own->Decommit();
  own->Release();

  EXPECT_EQ(l.sink->pin->carried, (std::vector<GUID>{kNone, MEDIASUBTYPE_UYVY, kNone, kNone, MEDIASUBTYPE_YUY2,
                                                      MEDIASUBTYPE_UYVY, kNone}));
}

TEST(DShowInBandType, ReconnectingDropsAPendingType) {
  Link l;
  l.change(MEDIASUBTYPE_UYVY);
  ASSERT_EQ(l.src->Stop(), S_OK);
  ASSERT_EQ(l.sink->Stop(), S_OK);
  ASSERT_EQ(l.src->pin->Disconnect(), S_OK);
  ASSERT_EQ(l.sink->pin->Disconnect(), S_OK);
  l.connect();
  ASSERT_EQ(l.sink->Pause(), S_OK);
  ASSERT_EQ(l.src->Pause(), S_OK);
  IMediaSample* s = l.src->pin->Get();
  EXPECT_EQ(carriedBy(s), kNone);
  l.src->pin->Send(s);
  EXPECT_EQ(l.sink->pin->carried, std::vector<GUID>{kNone});
}
