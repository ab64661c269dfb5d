/*
 * Counts the samples that pass through and keeps their times and byte total. Transform runs the
 * sample hook first, then updates FStats under FStatsLock, from which Stats copies a consistent
 * snapshot. EndFlush and NewSegment leave a mark and a segment start, which a later timed sample
 * turns into seekStart. InsertSampleCounter splices the filter into an existing connection.
 */
#include "platform/dshow/filters/SampleCounter.h"

#include "platform/dshow/MediaType.h"

TSampleCounterFilter::TSampleCounterFilter(IUnknown* outer)
    : TBCTransInPlaceFilter("SampleCounter", outer, CLSID_ZuvSampleCounter, nullptr, false) {}

HRESULT TSampleCounterFilter::CheckInputType(const AM_MEDIA_TYPE* mtIn) { return mtIn ? S_OK : E_POINTER; }

HRESULT TSampleCounterFilter::SetMediaType(PIN_DIRECTION direction, const AM_MEDIA_TYPE* pmt) {
  if (direction == PINDIR_INPUT && pmt) FHookType = *pmt;
  return TBCTransInPlaceFilter::SetMediaType(direction, pmt);
}

HRESULT TSampleCounterFilter::Transform(IMediaSample* pSample) {
  REFERENCE_TIME start = 0, stop = 0;
  const bool timed = SUCCEEDED(pSample->GetTime(&start, &stop));
  // The hook runs before the sample is counted and outside FStatsLock, so it can call Stats
  // without deadlocking on that non-recursive mutex.
  if (FHook) {
    AM_MEDIA_TYPE* carried = nullptr;
    if (pSample->GetMediaType(&carried) == S_OK && carried) {
      FHookType = *carried;
      DeleteMediaType(carried);
    } else if (!FHookType.IsValid()) {
      FHookType = InputPin()->CurrentMediaType();
    }
    FHook(pSample, FHookType);
  }
  std::lock_guard l(FStatsLock);
  ++FStats.samples;
  FStats.bytes += pSample->GetActualDataLength();
  if (timed) {
    if (FStats.firstStart < 0) FStats.firstStart = start;
    FStats.lastStart = start;
    // A segment start of 50,000,000 and a stamp of 400,000 give a seekStart of 50,400,000. An
    // untimed sample leaves the mark set for the next timed one.
    if (FAfterFlush) FStats.seekStart = FSegmentStart + start;
    FAfterFlush = false;
  }
  return S_OK;
}

HRESULT TSampleCounterFilter::EndFlush() {
  if (!FFlushHook || FFlushHook()) {
    std::lock_guard l(FStatsLock);
    FAfterFlush = true;
  }
  return TBCTransInPlaceFilter::EndFlush();
}

HRESULT TSampleCounterFilter::NewSegment(REFERENCE_TIME tStart, REFERENCE_TIME tStop, double dRate) {
  {
    std::lock_guard l(FStatsLock);
    FSegmentStart = tStart;
  }
  return TBCTransInPlaceFilter::NewSegment(tStart, tStop, dRate);
}

TSampleStats TSampleCounterFilter::Stats() {
  std::lock_guard l(FStatsLock);
  return FStats;
}

HRESULT InsertSampleCounter(IFilterGraph* graph, IPin* input, TSampleCounterFilter** counter) {
  if (counter) *counter = nullptr;
  if (!graph || !input) return E_POINTER;
  IPin* upstream = nullptr;
  if (input->ConnectedTo(&upstream) != S_OK || !upstream) return VFW_E_NOT_CONNECTED;
  ComPtr<IPin> up;
  up.Attach(upstream);
  TBCMediaType mt;
  HRESULT hr = input->ConnectionMediaType(&mt);
  if (FAILED(hr)) return hr;

  auto* filter = new TSampleCounterFilter();
  ComPtr<IBaseFilter> f;
  filter->NonDelegatingQueryInterface(IBaseFilter::iid, reinterpret_cast<void**>(f.ReleaseAndGetAddressOf()));
  hr = graph->AddFilter(f.Get(), u"Sample Counter");
  if (FAILED(hr)) return hr;
  // Disconnect acts on one pin, so each end needs its own call. The type was copied into mt
  // beforehand, because it can't be asked of a pin once the connection is gone.
  graph->Disconnect(up.Get());
  graph->Disconnect(input);
  IPin* in = filter->GetPin(0);
  IPin* out = filter->GetPin(1);
  // Upstream writes into the downstream pin's own buffers, as it did without the counter.
  ComPtr<IMemInputPin> downstream = QueryAs<IMemInputPin>(input);
  filter->SetAllocatorSource(downstream.Get());
  hr = graph->ConnectDirect(up.Get(), in, &mt);
  if (SUCCEEDED(hr)) hr = graph->ConnectDirect(out, input, &mt);
  // The source serves only while the two connections are made; it is cleared before the local
  // reference to the downstream pin ends.
  filter->SetAllocatorSource(nullptr);
  if (FAILED(hr)) {
    // Put the old connection back.
    graph->RemoveFilter(f.Get());
    graph->ConnectDirect(up.Get(), input, &mt);
    return hr;
  }
  if (counter) {
    *counter = filter;
    f->AddRef();
  }
  return S_OK;
}
