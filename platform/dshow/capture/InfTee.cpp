/*
 * Fans one input stream out to many outputs by copying each sample into a buffer of the output's
 * own allocator. The input pin receives samples and stream events and passes them to the outputs
 * through the filter's ForEachOutput. Outputs offer the type the input was connected with, so the
 * input has to be connected first. Each completed output connection makes the filter check whether
 * a free output remains, and add one if not.
 */
#include "platform/dshow/capture/InfTee.h"

#include <algorithm>
#include <cstring>
#include "platform/com/ClassTable.h"
#include "platform/com/ComObject.h"
#include "platform/dshow/MediaGuids.h"
#include "platform/dshow/MediaType.h"

namespace {
HRESULT createTee(IUnknown* outer, REFIID riid, void** ppv) {
  if (outer) return CLASS_E_NOAGGREGATION;
  return CreateComObject<TInfTee>(riid, ppv);
}
}  // namespace

TInfTeeInputPin::TInfTeeInputPin(TInfTee* tee, TBCCritSec* lock, HRESULT* phr)
    : TBCBaseInputPin("Tee input", tee, lock, phr, QStringLiteral("Input")), FTee(tee) {}

// Any type will do, since the tee copies bytes without looking into them.
HRESULT TInfTeeInputPin::CheckMediaType(const AM_MEDIA_TYPE* pmt) { return pmt ? S_OK : E_POINTER; }

HRESULT TInfTeeInputPin::Receive(IMediaSample* pSample) {
  // Compared with S_OK, not FAILED, because the base class reports S_FALSE while flushing, and
  // such a sample must not go on.
  if (HRESULT hr = TBCBaseInputPin::Receive(pSample); hr != S_OK) return hr;
  // One output that refuses does not stop the others.
  FTee->ForEachOutput([&](TInfTeeOutputPin& out) {
    if (out.IsConnected()) out.DeliverCopy(pSample);
  });
  return S_OK;
}

HRESULT TInfTeeInputPin::EndOfStream() {
  FTee->ForEachOutput([](TInfTeeOutputPin& out) { out.DeliverEndOfStream(); });
  return S_OK;
}

HRESULT TInfTeeInputPin::BeginFlush() {
  // The input starts refusing samples before the outputs are told, so no new sample follows the
  // flush downstream. EndFlush runs the other way round: the outputs are released first, then the
  // input accepts again.
  TBCBaseInputPin::BeginFlush();
  FTee->ForEachOutput([](TInfTeeOutputPin& out) { out.DeliverBeginFlush(); });
  return S_OK;
}

HRESULT TInfTeeInputPin::EndFlush() {
  FTee->ForEachOutput([](TInfTeeOutputPin& out) { out.DeliverEndFlush(); });
  return TBCBaseInputPin::EndFlush();
}

HRESULT TInfTeeInputPin::NewSegment(REFERENCE_TIME tStart, REFERENCE_TIME tStop, double dRate) {
  TBCBaseInputPin::NewSegment(tStart, tStop, dRate);
  FTee->ForEachOutput([&](TInfTeeOutputPin& out) { out.DeliverNewSegment(tStart, tStop, dRate); });
  return S_OK;
}

TInfTeeOutputPin::TInfTeeOutputPin(TInfTee* tee, TBCCritSec* lock, HRESULT* phr, int index)
    : TBCBaseOutputPin("Tee output", tee, lock, phr, QStringLiteral("Output%1").arg(index)), FTee(tee) {}

HRESULT TInfTeeOutputPin::CheckMediaType(const AM_MEDIA_TYPE* pmt) {
  if (!pmt) return E_POINTER;
  const TBCMediaType& in = FTee->Input()->CurrentMediaType();
  if (!FTee->Input()->IsConnected()) return VFW_E_NOT_CONNECTED;
  // Only major type and subtype are compared, so a peer may propose a different format block.
  return pmt->majortype == in.majortype && pmt->subtype == in.subtype ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT TInfTeeOutputPin::GetMediaType(int iPosition, TBCMediaType* pMediaType) {
  if (!pMediaType) return E_POINTER;
  if (!FTee->Input()->IsConnected()) return VFW_E_NOT_CONNECTED;
  if (iPosition != 0) return VFW_S_NO_MORE_ITEMS;
  *pMediaType = FTee->Input()->CurrentMediaType();
  return S_OK;
}

HRESULT TInfTeeOutputPin::DecideBufferSize(IMemAllocator* pAlloc, ALLOCATOR_PROPERTIES* pRequest) {
  if (!pAlloc || !pRequest) return E_POINTER;
  // As large as what the input is given, so that a copy always fits.
  ALLOCATOR_PROPERTIES in{};
  if (IMemAllocator* upstream = FTee->Input()->Allocator()) upstream->GetProperties(&in);
  // The largest figure wins. If upstream uses 4 buffers of 32768 bytes and the sample size is 0,
  // the request becomes 4 buffers of 65536 bytes; a sample size of 100000 would raise that to
  // 100000.
  pRequest->cBuffers = std::max<long>({pRequest->cBuffers, in.cBuffers, 2});
  pRequest->cbBuffer = std::max<long>({pRequest->cbBuffer, in.cbBuffer, long(FTee->Input()->CurrentMediaType().lSampleSize), 65536});
  pRequest->cbAlign = std::max<long>(pRequest->cbAlign, 1);
  ALLOCATOR_PROPERTIES actual{};
  return pAlloc->SetProperties(pRequest, &actual);
}

HRESULT TInfTeeOutputPin::CompleteConnect(IPin* pReceivePin) {
  if (HRESULT hr = TBCBaseOutputPin::CompleteConnect(pReceivePin); FAILED(hr)) return hr;
  // Only after the base has succeeded, so a failed connection does not add a pin.
  FTee->OutputConnected();
  return S_OK;
}

HRESULT TInfTeeOutputPin::DeliverCopy(IMediaSample* sample) {
  ComPtr<IMediaSample> copy;
  if (HRESULT hr = GetDeliveryBuffer(copy.ReleaseAndGetAddressOf(), nullptr, nullptr, 0); FAILED(hr)) return hr;
  BYTE *from = nullptr, *to = nullptr;
  sample->GetPointer(&from);
  copy->GetPointer(&to);
  // Keeps the copy inside both buffers: a negative length counts as 0, and 5000 bytes meeting a
  // 4096-byte buffer are cut to 4096.
  const long length = std::min<long>(std::max<long>(sample->GetActualDataLength(), 0), copy->GetSize());
  if (from && to && length > 0) std::memcpy(to, from, std::size_t(length));
  copy->SetActualDataLength(length);
  REFERENCE_TIME start = 0, stop = 0;
  const HRESULT timed = sample->GetTime(&start, &stop);
  // A sample may have a start but no stop, which GetTime reports with a success code of its own;
  // passing null keeps the copy's stop unset too.
  if (SUCCEEDED(timed)) copy->SetTime(&start, timed == VFW_S_NO_STOP_TIME ? nullptr : &stop);
  copy->SetSyncPoint(sample->IsSyncPoint() == S_OK);
  copy->SetDiscontinuity(sample->IsDiscontinuity() == S_OK);
  copy->SetPreroll(sample->IsPreroll() == S_OK);
  AM_MEDIA_TYPE* type = nullptr;
  // S_OK means the type changed with this sample and a structure was allocated for us, so it is
  // freed once the copy has taken it.
  if (sample->GetMediaType(&type) == S_OK && type) {
    copy->SetMediaType(type);
    DeleteMediaType(type);
  }
  return Deliver(copy.Get());
}

TInfTee::TInfTee() : TBCBaseFilter("Infinite Pin Tee", nullptr, &FLock, CLSID_InfTee) {
  HRESULT hr = S_OK;
  FInput = std::make_unique<TInfTeeInputPin>(this, &FLock, &hr);
  FOutputs.push_back(std::make_unique<TInfTeeOutputPin>(this, &FLock, &hr, 1));
}

TInfTee::~TInfTee() = default;

int TInfTee::GetPinCount() {
  std::lock_guard lock(FPinsLock);
  return 1 + int(FOutputs.size());
}

TBCBasePin* TInfTee::GetPin(int n) {
  std::lock_guard lock(FPinsLock);
  if (n == 0) return FInput.get();
  // Pin 0 is the input and outputs follow from 1, so GetPin(2) is FOutputs[1], named "Output2".
  return n >= 1 && n <= int(FOutputs.size()) ? FOutputs[std::size_t(n - 1)].get() : nullptr;
}

void TInfTee::OutputConnected() {
  std::lock_guard lock(FPinsLock);
  // Relies on IsConnected() already being true for the pin whose connection is just completing;
  // otherwise that pin would pass for the free one.
  if (std::any_of(FOutputs.begin(), FOutputs.end(), [](const auto& p) { return !p->IsConnected(); })) return;
  HRESULT hr = S_OK;
  // With Output1 and Output2 both connected, the new pin is Output3. The raised pin version then
  // tells open pin enumerators that their list is out of date.
  FOutputs.push_back(std::make_unique<TInfTeeOutputPin>(this, &FLock, &hr, int(FOutputs.size()) + 1));
  IncrementPinVersion();
}

void RegisterInfTee() {
  static std::once_flag once;
  std::call_once(once, [] { RegisterClassFactory(CLSID_InfTee, &createTee); });
}
