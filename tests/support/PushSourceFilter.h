#pragma once
// A source filter for graph tests whose one output pin sends the bytes a test gives it, one
// sample per call, from the test's own thread. Its type is fixed at creation; an audio pin also
// takes any other audio type (as a demultiplexer's output does).
#include <cstring>
#include <memory>
#include "platform/dshow/BCBaseFilter.h"
#include "platform/dshow/BCBasePin.h"
#include "platform/dshow/MediaGuids.h"
#include "platform/dshow/MediaType.h"

class TPushSourcePin : public TBCBaseOutputPin {
 public:
  TPushSourcePin(TBCBaseFilter* f, TBCCritSec* lock, HRESULT* phr, const GUID& major, const GUID& sub)
      : TBCBaseOutputPin("Out", f, lock, phr, QStringLiteral("Out")), FMajor(major), FSub(sub) {}
  HRESULT CheckMediaType(const AM_MEDIA_TYPE* pmt) override {
    return pmt->subtype == FSub || (FMajor == MEDIATYPE_Audio && pmt->majortype == MEDIATYPE_Audio) ? S_OK : E_FAIL;
  }
  HRESULT GetMediaType(int i, TBCMediaType* mt) override {
    if (i != 0) return VFW_S_NO_MORE_ITEMS;
    *mt = TBCMediaType(FMajor);
    mt->SetSubtype(&FSub);
    return S_OK;
  }
  HRESULT DecideBufferSize(IMemAllocator* a, ALLOCATOR_PROPERTIES* p) override {
    p->cBuffers = 2, p->cbBuffer = kBufferSize, p->cbAlign = 1;
    ALLOCATOR_PROPERTIES actual{};
    return a->SetProperties(p, &actual);
  }
  // One sample of the bytes (at most kBufferSize).
  HRESULT Send(const std::uint8_t* data, std::size_t size) {
    ComPtr<IMediaSample> s;
    HRESULT hr = GetDeliveryBuffer(s.ReleaseAndGetAddressOf(), nullptr, nullptr, 0);
    if (FAILED(hr)) return hr;
    BYTE* p = nullptr;
    s->GetPointer(&p);
    std::memcpy(p, data, size);
    s->SetActualDataLength(LONG(size));
    return Deliver(s.Get());
  }
  // Every byte, in samples of kBufferSize.
  HRESULT SendAll(const std::uint8_t* data, std::size_t size) {
    for (std::size_t at = 0; at < size; at += kBufferSize)
      if (HRESULT hr = Send(data + at, std::min<std::size_t>(kBufferSize, size - at)); FAILED(hr)) return hr;
    return S_OK;
  }
  static constexpr std::size_t kBufferSize = 188 * 400;

 private:
  GUID FMajor, FSub;
};

class TPushSource : public TBCBaseFilter {
 public:
  explicit TPushSource(const GUID& major = MEDIATYPE_Stream, const GUID& sub = MEDIASUBTYPE_MPEG2_TRANSPORT)
      : TBCBaseFilter("PushSource", nullptr, &FLock, GUID_NULL) {
    HRESULT hr = S_OK;
    FPin = std::make_unique<TPushSourcePin>(this, &FLock, &hr, major, sub);
  }
  int GetPinCount() override { return 1; }
  TBCBasePin* GetPin(int n) override { return n == 0 ? FPin.get() : nullptr; }
  TBCCritSec FLock;
  std::unique_ptr<TPushSourcePin> FPin;
};
