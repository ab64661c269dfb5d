/*
 * Joins an input pin and an output pin through a filter that makes a separate output sample from
 * each input sample. The pins mostly forward connection, type, flush and sample calls to the
 * filter. A sample enters at the input pin's Receive under the receive lock; the filter then gets
 * an output buffer, copies the properties to it, calls Transform and delivers the result. Stop and
 * Pause take the filter lock before the receive lock, so code that holds the receive lock must not
 * wait for the filter lock.
 */
#include "platform/dshow/BCTransform.h"

#include <cstddef>
#include <mutex>
#include "platform/com/ComApi.h"
#include "platform/dshow/BCPosPassThru.h"

// ---- TBCTransformInputPin ----

TBCTransformInputPin::TBCTransformInputPin(const char* objectName, TBCTransformFilter* filter, HRESULT* phr,
                                           const QString& name)
    : TBCBaseInputPin(objectName, filter, filter->FilterLock(), phr, name), FTransformFilter(filter) {}

// The filter is asked first and can veto the connection; only then does the base pin run its own
// checks.
HRESULT TBCTransformInputPin::CheckConnect(IPin* pPin) {
  HRESULT hr = FTransformFilter->CheckConnect(PINDIR_INPUT, pPin);
  if (FAILED(hr)) return hr;
  return TBCBaseInputPin::CheckConnect(pPin);
}

HRESULT TBCTransformInputPin::BreakConnect() {
  // The filter's answer is ignored, because a disconnection has to go through whatever the filter
  // thinks of it.
  FTransformFilter->BreakConnect(PINDIR_INPUT);
  return TBCBaseInputPin::BreakConnect();
}

HRESULT TBCTransformInputPin::CompleteConnect(IPin* pReceivePin) {
  HRESULT hr = FTransformFilter->CompleteConnect(PINDIR_INPUT, pReceivePin);
  if (FAILED(hr)) return hr;
  return TBCBaseInputPin::CompleteConnect(pReceivePin);
}

HRESULT TBCTransformInputPin::CheckMediaType(const AM_MEDIA_TYPE* pmt) {
  HRESULT hr = FTransformFilter->CheckInputType(pmt);
  if (hr != S_OK) return hr;
  TBCTransformOutputPin* out = FTransformFilter->OutputPin();
  // The pair of types is tested only when the output is connected. Before that any type
  // CheckInputType accepts will do, and the output is matched to it later.
  if (out && out->IsConnected()) return FTransformFilter->CheckTransform(pmt, &out->CurrentMediaType());
  return S_OK;
}

HRESULT TBCTransformInputPin::SetMediaType(const AM_MEDIA_TYPE* pmt) {
  HRESULT hr = TBCBaseInputPin::SetMediaType(pmt);
  if (FAILED(hr)) return hr;
  return FTransformFilter->SetMediaType(PINDIR_INPUT, pmt);
}

HRESULT TBCTransformInputPin::Receive(IMediaSample* pSample) {
  // Held through Transform and the delivery downstream, so Stop and EndOfStream wait until the
  // current sample is finished.
  TBCAutoLock l(FTransformFilter->ReceiveLock());
  HRESULT hr = TBCBaseInputPin::Receive(pSample);
  // Any result but S_OK, S_FALSE included, ends the call here and goes back to upstream without
  // reaching Transform.
  if (hr == S_OK) hr = FTransformFilter->Receive(pSample);
  return hr;
}

HRESULT TBCTransformInputPin::EndOfStream() {
  // Waiting for the receive lock keeps the end of the stream behind a sample that is still being
  // processed.
  TBCAutoLock l(FTransformFilter->ReceiveLock());
  HRESULT hr = CheckStreaming();
  if (hr == S_OK) hr = FTransformFilter->EndOfStream();
  return hr;
}

// The receive lock is not taken: a Receive blocked downstream holds it, and this flush is what
// should make it return.
HRESULT TBCTransformInputPin::BeginFlush() {
  TBCAutoLock l(FLock);
  std::lock_guard<std::mutex> order(FTransformFilter->FlushOrderLock());
  TBCTransformOutputPin* out = FTransformFilter->OutputPin();
  if (!IsConnected() || !out || !out->IsConnected()) return VFW_E_NOT_CONNECTED;
  // This pin starts flushing before downstream is told, so that no new sample slips in behind the
  // flush.
  HRESULT hr = TBCBaseInputPin::BeginFlush();
  if (FAILED(hr)) return hr;
  return FTransformFilter->BeginFlush();
}

HRESULT TBCTransformInputPin::EndFlush() {
  // No flush-order lock here: the filter's end of a flush takes its streaming locks, under which
  // its streaming thread may be making a flush of its own; and none of those starts while this
  // pin is flushing.
  TBCAutoLock l(FLock);
  TBCTransformOutputPin* out = FTransformFilter->OutputPin();
  if (!IsConnected() || !out || !out->IsConnected()) return VFW_E_NOT_CONNECTED;
  // The reverse order of BeginFlush: downstream leaves the flush first, and only then does this
  // pin take samples again.
  HRESULT hr = FTransformFilter->EndFlush();
  if (FAILED(hr)) return hr;
  return TBCBaseInputPin::EndFlush();
}

HRESULT TBCTransformInputPin::NewSegment(REFERENCE_TIME tStart, REFERENCE_TIME tStop, double dRate) {
  TBCBasePin::NewSegment(tStart, tStop, dRate);
  return FTransformFilter->NewSegment(tStart, tStop, dRate);
}

HRESULT TBCTransformInputPin::QueryId(LPWSTR* Id) {
  // The id must match the text FindPin compares, which differs from the pin's name. The string is
  // COM task memory that the caller frees.
  if (!Id) return E_POINTER;
  *Id = CoTaskMemAllocString(QStringLiteral("In"));
  return *Id ? S_OK : E_OUTOFMEMORY;
}

// ---- TBCTransformOutputPin ----

TBCTransformOutputPin::TBCTransformOutputPin(const char* objectName, TBCTransformFilter* filter, HRESULT* phr,
                                             const QString& name)
    : TBCBaseOutputPin(objectName, filter, filter->FilterLock(), phr, name), FTransformFilter(filter) {}

TBCTransformOutputPin::~TBCTransformOutputPin() {
  // Pairs with the NonDelegatingAddRef made at creation. The helper is aggregated, so a plain
  // Release would go to the owner's count instead of its own.
  if (FPosition) FPosition->NonDelegatingRelease();
}

HRESULT TBCTransformOutputPin::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (riid == IMediaPosition::iid || riid == IMediaSeeking::iid) {
    // Seeking is answered upstream, through our input pin's peer. The first query may come from
    // the application and a renderer's end of stream at once; the filter lock cannot guard the
    // creation, as a renderer asks while holding its own locks.
    static std::mutex creation;
    {
      // The mutex is shared by all output pins and covers only the creation, not the query that
      // follows.
      std::lock_guard<std::mutex> g(creation);
      if (!FPosition) {
        HRESULT hr = S_OK;
        FPosition = new TBCPosPassThru("Transform PosPassThru", GetOwner(), &hr, FTransformFilter->InputPin());
        // Counts on the helper itself; a delegating AddRef would have the pin hold a reference to
        // its own owner and never be freed.
        FPosition->NonDelegatingAddRef();
      }
    }
    return FPosition->NonDelegatingQueryInterface(riid, ppv);
  }
  return TBCBaseOutputPin::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT TBCTransformOutputPin::CheckConnect(IPin* pPin) {
  TBCTransformInputPin* in = FTransformFilter->InputPin();
  // The output type depends on the input type, so the input has to be connected first.
  if (!in || !in->IsConnected()) return E_UNEXPECTED;
  HRESULT hr = FTransformFilter->CheckConnect(PINDIR_OUTPUT, pPin);
  if (FAILED(hr)) return hr;
  return TBCBaseOutputPin::CheckConnect(pPin);
}

HRESULT TBCTransformOutputPin::BreakConnect() {
  FTransformFilter->BreakConnect(PINDIR_OUTPUT);
  return TBCBaseOutputPin::BreakConnect();
}

HRESULT TBCTransformOutputPin::CompleteConnect(IPin* pReceivePin) {
  HRESULT hr = FTransformFilter->CompleteConnect(PINDIR_OUTPUT, pReceivePin);
  if (FAILED(hr)) return hr;
  return TBCBaseOutputPin::CompleteConnect(pReceivePin);
}

HRESULT TBCTransformOutputPin::DecideBufferSize(IMemAllocator* pAlloc, ALLOCATOR_PROPERTIES* pProp) {
  return FTransformFilter->DecideBufferSize(pAlloc, pProp);
}

HRESULT TBCTransformOutputPin::CheckMediaType(const AM_MEDIA_TYPE* pmt) {
  TBCTransformInputPin* in = FTransformFilter->InputPin();
  if (!in || !in->IsConnected()) return E_INVALIDARG;
  // Judged against the input's current type, which is why an unconnected input is an error here.
  return FTransformFilter->CheckTransform(&in->CurrentMediaType(), pmt);
}

HRESULT TBCTransformOutputPin::SetMediaType(const AM_MEDIA_TYPE* pmt) {
  HRESULT hr = TBCBaseOutputPin::SetMediaType(pmt);
  if (FAILED(hr)) return hr;
  return FTransformFilter->SetMediaType(PINDIR_OUTPUT, pmt);
}

HRESULT TBCTransformOutputPin::GetMediaType(int iPosition, TBCMediaType* pMediaType) {
  TBCTransformInputPin* in = FTransformFilter->InputPin();
  if (!in || !in->IsConnected()) return VFW_E_NOT_CONNECTED;
  return FTransformFilter->GetMediaType(iPosition, pMediaType);
}

HRESULT TBCTransformOutputPin::Notify(IBaseFilter*, Quality q) {
  // S_FALSE from AlterQuality means the filter did not deal with the message, so it is passed on
  // upstream. Any other result, errors included, ends it here.
  HRESULT hr = FTransformFilter->AlterQuality(q);
  if (hr != S_FALSE) return hr;
  TBCTransformInputPin* in = FTransformFilter->InputPin();
  return in ? in->PassNotify(q) : VFW_E_NOT_FOUND;
}

HRESULT TBCTransformOutputPin::QueryId(LPWSTR* Id) {
  if (!Id) return E_POINTER;
  *Id = CoTaskMemAllocString(QStringLiteral("Out"));
  return *Id ? S_OK : E_OUTOFMEMORY;
}

// ---- TBCTransformFilter ----

TBCTransformFilter::TBCTransformFilter(const char* objectName, IUnknown* outer, REFCLSID clsid)
    : TBCBaseFilter(objectName, outer, &FcsFilter, clsid) {}

// The filter owns both pins and deletes them directly; deleting a null pointer does nothing if
// they were never created.
TBCTransformFilter::~TBCTransformFilter() {
  delete FInput;
  delete FOutput;
}

void TBCTransformFilter::CreatePins() {
  HRESULT hr = S_OK;
  FInput = new TBCTransformInputPin("Transform input pin", this, &hr, QStringLiteral("XForm In"));
  FOutput = new TBCTransformOutputPin("Transform output pin", this, &hr, QStringLiteral("XForm Out"));
}

TBCBasePin* TBCTransformFilter::GetPin(int n) {
  {
    TBCAutoLock l(&FcsFilter);
    // Creation waits for the first request because CreatePins is virtual, and a call from the
    // constructor would not reach a derived class. Testing FInput is enough, as CreatePins is
    // expected to make both pins.
    if (!FInput) CreatePins();
  }
  if (n == 0) return FInput;
  if (n == 1) return FOutput;
  return nullptr;
}

// The pins exist once anyone has asked for one; streaming code must not take the filter lock.
TBCTransformInputPin* TBCTransformFilter::InputPin() {
  if (!FInput) GetPin(0);
  return FInput;
}

TBCTransformOutputPin* TBCTransformFilter::OutputPin() {
  if (!FOutput) GetPin(0);
  return FOutput;
}

HRESULT TBCTransformFilter::FindPin(LPCWSTR Id, IPin** ppPin) {
  if (!ppPin) return E_POINTER;
  const QString id = WCharsToString(Id);
  TBCBasePin* pin = nullptr;
  if (id == QLatin1String("In")) pin = GetPin(0);
  else if (id == QLatin1String("Out")) pin = GetPin(1);
  *ppPin = pin;
  if (!pin) return VFW_E_NOT_FOUND;
  // The caller receives a reference of its own and must release it.
  pin->AddRef();
  return S_OK;
}

// Default for filters that override Receive and so never call this, as the in-place filter does.
HRESULT TBCTransformFilter::Transform(IMediaSample*, IMediaSample*) { return E_UNEXPECTED; }

HRESULT TBCTransformFilter::Stop() {
  TBCAutoLock l(&FcsFilter);
  if (FState == State_Stopped) return S_OK;
  GetPin(0);
  // Decommitting the input allocator first lets a Receive blocked downstream come back.
  if (!FInput->IsConnected() || !FOutput->IsConnected()) {
    FState = State_Stopped;
    FEOSDelivered = false;
    return S_OK;
  }
  // Comes before the receive lock: a Receive in progress holds that lock, and waiting for it first
  // could block for good.
  FInput->Inactive();
  TBCAutoLock r(&FcsReceive);
  FOutput->Inactive();
  // No Receive can be inside the filter now. If the call fails, the state stays as it was and Stop
  // reports the error.
  HRESULT hr = StopStreaming();
  if (SUCCEEDED(hr)) {
    FState = State_Stopped;
    FEOSDelivered = false;
  }
  return hr;
}

HRESULT TBCTransformFilter::Pause() {
  TBCAutoLock l(&FcsFilter);
  GetPin(0);
  HRESULT hr = S_OK;
  if (FState == State_Paused) {
    // Nothing to do.
  } else if (!FInput->IsConnected()) {
    // No input: the stream is over before it starts.
    if (FOutput->IsConnected() && !FEOSDelivered) {
      // FEOSDelivered keeps repeated pauses from sending the end again; Stop clears it, so the
      // next start sends it once more.
      FOutput->DeliverEndOfStream();
      FEOSDelivered = true;
    }
    FState = State_Paused;
  } else if (!FOutput->IsConnected()) {
    FState = State_Paused;
  } else {
    // Streaming starts only on the way up from stopped; a pause from running finds it started
    // already.
    if (FState == State_Stopped) {
      TBCAutoLock r(&FcsReceive);
      hr = StartStreaming();
    }
    if (SUCCEEDED(hr)) hr = TBCBaseFilter::Pause();
  }
  // Cleared on every Pause, so a new run can report its first dropped frame again.
  FSampleSkipped = false;
  FQualityChanged = false;
  return hr;
}

// Gets a buffer from the output pin and gives it the input sample's flags and times. The buffer is
// stored in ppOutSample before the result is checked, so a caller must release it even after a
// failure.
HRESULT InitializeOutputSample(TBCBaseOutputPin* output, const AM_SAMPLE2_PROPERTIES* props, IMediaSample* pSample,
                               bool previousSkipped, IMediaSample** ppOutSample) {
  DWORD flags = previousSkipped ? AM_GBF_PREVFRAMESKIPPED : 0;
  // A sample that is not a splice point is announced as such to the allocator, together with the
  // mark for a skipped predecessor.
  if (!(props->dwSampleFlags & AM_SAMPLE_SPLICEPOINT)) flags |= AM_GBF_NOTASYNCPOINT;
  IMediaSample* out = nullptr;
  REFERENCE_TIME start = props->tStart, stop = props->tStop;
  HRESULT hr = output->GetDeliveryBuffer(&out, (props->dwSampleFlags & AM_SAMPLE_TIMEVALID) ? &start : nullptr,
                                         (props->dwSampleFlags & AM_SAMPLE_STOPVALID) ? &stop : nullptr, flags);
  *ppOutSample = out;
  if (FAILED(hr)) return hr;
  IMediaSample2* out2 = nullptr;
  if (SUCCEEDED(out->QueryInterface(IMediaSample2::iid, reinterpret_cast<void**>(&out2))) && out2) {
    AM_SAMPLE2_PROPERTIES op{};
    // Reads the leading fields up to the data length, so that writing the block back below keeps
    // the output's own length and type change flag.
    out2->GetProperties(offsetof(AM_SAMPLE2_PROPERTIES, tStart), reinterpret_cast<BYTE*>(&op));
    op.dwTypeSpecificFlags = props->dwTypeSpecificFlags;
    // The output keeps its own type change; everything else comes from the input.
    op.dwSampleFlags = (op.dwSampleFlags & AM_SAMPLE_TYPECHANGED) | (props->dwSampleFlags & ~AM_SAMPLE_TYPECHANGED);
    op.tStart = props->tStart;
    op.tStop = props->tStop;
    // The block ends before dwStreamId, so the stream id, media type and buffer pointer remain the
    // output's own.
    op.cbData = offsetof(AM_SAMPLE2_PROPERTIES, dwStreamId);
    hr = out2->SetProperties(offsetof(AM_SAMPLE2_PROPERTIES, dwStreamId), reinterpret_cast<BYTE*>(&op));
    out2->Release();
  } else {
    if (props->dwSampleFlags & AM_SAMPLE_TIMEVALID)
      out->SetTime(&start, (props->dwSampleFlags & AM_SAMPLE_STOPVALID) ? &stop : nullptr);
    if (props->dwSampleFlags & AM_SAMPLE_SPLICEPOINT) out->SetSyncPoint(TRUE);
    if (props->dwSampleFlags & AM_SAMPLE_DATADISCONTINUITY) out->SetDiscontinuity(TRUE);
    if (props->dwSampleFlags & AM_SAMPLE_PREROLL) out->SetPreroll(TRUE);
  }
  LONGLONG ms = 0, me = 0;
  if (pSample->GetMediaTime(&ms, &me) == S_OK) out->SetMediaTime(&ms, &me);
  return S_OK;
}

HRESULT TBCTransformFilter::InitializeOutputSample(IMediaSample* pSample, IMediaSample** ppOutSample) {
  AM_SAMPLE2_PROPERTIES* const props = FInput->SampleProps();
  const HRESULT hr = ::InitializeOutputSample(FOutput, props, pSample, FSampleSkipped, ppOutSample);
  // The output sample now carries the discontinuity itself, so the pending mark for a dropped
  // frame is cleared.
  if (SUCCEEDED(hr) && (props->dwSampleFlags & AM_SAMPLE_DATADISCONTINUITY)) FSampleSkipped = false;
  return hr;
}

HRESULT TBCTransformFilter::Receive(IMediaSample* pSample) {
  AM_SAMPLE2_PROPERTIES* const props = FInput->SampleProps();
  if (props->dwStreamId != AM_STREAM_MEDIA) return FOutput->Deliver(pSample);
  IMediaSample* out = nullptr;
  HRESULT hr = InitializeOutputSample(pSample, &out);
  if (FAILED(hr)) {
    if (out) out->Release();
    return hr;
  }
  // S_OK delivers the output, S_FALSE drops it, and any other result is returned to upstream
  // without a delivery.
  hr = Transform(pSample, out);
  if (hr == S_OK) {
    hr = FOutput->Deliver(out);
    FSampleSkipped = false;
  } else if (hr == S_FALSE) {
    // A dropped frame: tell the graph once that quality changed.
    out->Release();
    FSampleSkipped = true;
    if (!FQualityChanged) {
      NotifyEvent(EC_QUALITY_CHANGE, 0, 0);
      FQualityChanged = true;
    }
    // Upstream sees success, since a dropped frame must not stop the stream.
    return S_OK;
  }
  // Reached after a delivery and after a failed Transform; our reference goes in both cases, and a
  // downstream filter that keeps the sample holds its own.
  out->Release();
  return hr;
}

HRESULT TBCTransformFilter::EndOfStream() {
  // With no output connected there is nobody to tell, and that counts as success. The flush and
  // segment calls below follow the same rule.
  return FOutput && FOutput->IsConnected() ? FOutput->DeliverEndOfStream() : S_OK;
}

HRESULT TBCTransformFilter::BeginFlush() {
  return FOutput && FOutput->IsConnected() ? FOutput->DeliverBeginFlush() : S_OK;
}

HRESULT TBCTransformFilter::EndFlush() {
  return FOutput && FOutput->IsConnected() ? FOutput->DeliverEndFlush() : S_OK;
}

HRESULT TBCTransformFilter::NewSegment(REFERENCE_TIME tStart, REFERENCE_TIME tStop, double dRate) {
  return FOutput && FOutput->IsConnected() ? FOutput->DeliverNewSegment(tStart, tStop, dRate) : S_OK;
}
