/*
 * Implements a filter with one input pin that renders each sample on the thread that delivers it.
 * Receive stores the sample, waits on FRenderEvent until the clock or a state change sets it, and
 * then draws and releases the sample. Pause, run, stop and flush steer that waiting thread through
 * FThreadSignalled and the event. Where both locks are needed, FInterfaceLock is taken before
 * FRendererLock, and Receive waits for the render time with neither held. End of stream is
 * reported once, after a held sample is done.
 */
#include "platform/dshow/BCRenderer.h"

#include "platform/com/ComApi.h"

// ---- TBCRendererInputPin ----

IMemAllocator* TBCRendererInputPin::CreateAllocator() {
  IMemAllocator* own = FRenderer->CreateInputAllocator();
  // A renderer that has no allocator of its own returns null and gets the base pin's.
  return own ? own : TBCBaseInputPin::CreateAllocator();
}

TBCRendererInputPin::TBCRendererInputPin(TBCBaseRenderer* renderer, HRESULT* phr, const QString& name)
    : TBCBaseInputPin("Renderer pin", renderer, renderer->InterfaceLock(), phr, name), FRenderer(renderer) {}

HRESULT TBCRendererInputPin::EndOfStream() {
  TBCAutoLock il(FRenderer->InterfaceLock());
  TBCAutoLock rl(FRenderer->RendererLock());
  HRESULT hr = CheckStreaming();
  // A success code other than S_OK also ends here, so the end of stream is not recorded.
  if (hr != S_OK) return hr;
  hr = FRenderer->EndOfStream();
  if (SUCCEEDED(hr)) hr = TBCBaseInputPin::EndOfStream();
  return hr;
}

HRESULT TBCRendererInputPin::BeginFlush() {
  // Called before the lock is requested, so it runs even while another thread holds the filter
  // lock.
  FRenderer->FlushComing();
  TBCAutoLock il(FRenderer->InterfaceLock());
  // The base pin goes first, so that it is already flushing when the renderer wakes and waits out
  // a Receive in progress.
  TBCBaseInputPin::BeginFlush();
  FRenderer->BeginFlush();
  return FRenderer->ResetEndOfStream();
}

HRESULT TBCRendererInputPin::EndFlush() {
  TBCAutoLock il(FRenderer->InterfaceLock());
  // The renderer is made ready again before the base pin ends its flush and lets samples in.
  HRESULT hr = FRenderer->EndFlush();
  if (SUCCEEDED(hr)) hr = TBCBaseInputPin::EndFlush();
  return hr;
}

HRESULT TBCRendererInputPin::Receive(IMediaSample* pSample) { return FRenderer->Receive(pSample); }

HRESULT TBCRendererInputPin::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  // The renderer may offer interfaces on its pin, and its answer takes precedence over the base
  // pin's.
  if (SUCCEEDED(FRenderer->InputPinInterface(riid, ppv))) return S_OK;
  return TBCBaseInputPin::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT TBCRendererInputPin::BreakConnect() {
  HRESULT hr = FRenderer->BreakConnect();
  if (FAILED(hr)) return hr;
  return TBCBaseInputPin::BreakConnect();
}

HRESULT TBCRendererInputPin::CompleteConnect(IPin* pReceivePin) {
  HRESULT hr = FRenderer->CompleteConnect(pReceivePin);
  if (FAILED(hr)) return hr;
  return TBCBaseInputPin::CompleteConnect(pReceivePin);
}

HRESULT TBCRendererInputPin::SetMediaType(const AM_MEDIA_TYPE* pmt) {
  HRESULT hr = TBCBaseInputPin::SetMediaType(pmt);
  if (FAILED(hr)) return hr;
  return FRenderer->SetMediaType(pmt);
}

HRESULT TBCRendererInputPin::CheckMediaType(const AM_MEDIA_TYPE* pmt) { return FRenderer->CheckMediaType(pmt); }

HRESULT TBCRendererInputPin::Active() { return FRenderer->Active(); }

HRESULT TBCRendererInputPin::Inactive() {
  // The held sample goes first, or the allocator could not finish its decommit.
  FRenderer->Inactive();
  return TBCBaseInputPin::Inactive();
}

HRESULT TBCRendererInputPin::QueryId(LPWSTR* Id) {
  if (!Id) return E_POINTER;
  *Id = CoTaskMemAllocString(QStringLiteral("In"));
  return *Id ? S_OK : E_OUTOFMEMORY;
}

HRESULT TBCRendererInputPin::QueryInternalConnections(IPin**, ULONG* nPin) {
  if (!nPin) return E_POINTER;
  *nPin = 0;
  return S_OK;
}

// ---- TBCBaseRenderer ----

TBCBaseRenderer::TBCBaseRenderer(REFCLSID clsid, const char* name, IUnknown* outer, HRESULT* phr)
    : TBCBaseFilter(name, outer, &FInterfaceLock, clsid, phr) {
  FInputPin = new TBCRendererInputPin(this, phr, QStringLiteral("In"));
  // A stopped filter has no state change pending, so GetState has nothing to wait for.
  Ready();
}

TBCBaseRenderer::~TBCBaseRenderer() {
  StopStreaming();
  ClearPendingSample();
  // Gives back the reference taken in GetMediaPositionInterface. It comes before the pin is
  // deleted because FPosition keeps a bare pointer to the pin.
  if (FPosition) FPosition->NonDelegatingRelease();
  delete FInputPin;
}

HRESULT TBCBaseRenderer::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (riid == IMediaPosition::iid || riid == IMediaSeeking::iid) return GetMediaPositionInterface(riid, ppv);
  return TBCBaseFilter::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT TBCBaseRenderer::GetMediaPositionInterface(REFIID riid, void** ppv) {
  TBCAutoLock l(&FInterfaceLock);
  if (!FPosition) {
    HRESULT hr = S_OK;
    FPosition = new TBCRendererPosPassThru("Renderer TBCPosPassThru", GetOwner(), &hr, FInputPin);
    // Ordinary reference calls go to the outer owner, so the renderer keeps the helper alive with
    // a non-delegating reference.
    FPosition->NonDelegatingAddRef();
  }
  return FPosition->NonDelegatingQueryInterface(riid, ppv);
}

TBCBasePin* TBCBaseRenderer::GetPin(int n) { return n == 0 ? FInputPin : nullptr; }

HRESULT TBCBaseRenderer::FindPin(LPCWSTR Id, IPin** ppPin) {
  if (!ppPin) return E_POINTER;
  if (WCharsToString(Id) == QLatin1String("In")) {
    *ppPin = FInputPin;
    FInputPin->AddRef();
    return S_OK;
  }
  *ppPin = nullptr;
  return VFW_E_NOT_FOUND;
}

HRESULT TBCBaseRenderer::Stop() {
  TBCAutoLock l(&FInterfaceLock);
  if (FState == State_Stopped) return S_OK;
  if (!FInputPin->IsConnected()) {
    FState = State_Stopped;
    return S_OK;
  }
  TBCBaseFilter::Stop();
  if (IMemAllocator* a = FInputPin->Allocator()) a->Decommit();
  // With FStreaming false, a Receive that wakes during the stop draws nothing.
  StopStreaming();
  // Wakes a Receive that is waiting for its render time. This has to come before
  // WaitForReceiveToComplete, which would otherwise wait for a thread that is still asleep.
  SourceThreadCanWait(false);
  ResetEndOfStream();
  CancelNotification();
  // Nothing to wait for when stopped.
  Ready();
  // Waits with the filter lock held. That cannot deadlock, because Receive clears its in-receive
  // mark before it asks for this lock.
  WaitForReceiveToComplete();
  FAbort = false;
  return S_OK;
}

HRESULT TBCBaseRenderer::Pause() {
  TBCAutoLock l(&FInterfaceLock);
  const FILTER_STATE old = FState;
  if (old == State_Paused) return CompleteStateChange(State_Paused);
  if (!FInputPin->IsConnected()) {
    FState = State_Paused;
    return CompleteStateChange(State_Paused);
  }
  HRESULT hr = TBCBaseFilter::Pause();
  if (FAILED(hr)) return hr;
  StopStreaming();
  // Must precede CancelNotification, which clears FRenderEvent only when FThreadSignalled is
  // false.
  SourceThreadCanWait(true);
  CancelNotification();
  if (IMemAllocator* a = FInputPin->Allocator()) a->Commit();
  if (old == State_Stopped) {
    FAbort = false;
    ClearPendingSample();
  }
  // From stopped this normally gives S_FALSE until the first sample arrives. From running with a
  // sample still held it gives S_OK at once.
  return CompleteStateChange(old);
}

HRESULT TBCBaseRenderer::Run(REFERENCE_TIME StartTime) {
  TBCAutoLock l(&FInterfaceLock);
  const FILTER_STATE old = FState;
  if (old == State_Running) return S_OK;
  if (!FInputPin->IsConnected()) {
    // Nothing will ever arrive: this renderer is complete at once.
    NotifyEvent(EC_COMPLETE, S_OK, 0);
    FState = State_Running;
    return S_OK;
  }
  Ready();
  HRESULT hr = TBCBaseFilter::Run(StartTime);
  if (FAILED(hr)) return hr;
  SourceThreadCanWait(true);
  if (IMemAllocator* a = FInputPin->Allocator()) a->Commit();
  if (old == State_Stopped) {
    FAbort = false;
    ClearPendingSample();
  }
  // A sample held since the pause gets its render time here.
  return StartStreaming();
}

HRESULT TBCBaseRenderer::GetState(DWORD dwMSecs, FILTER_STATE* State) {
  if (!State) return E_POINTER;
  // Waited for without the filter lock: the sample that completes the pause needs it.
  if (FState == State_Paused && !FCompleteEvent.Wait(dwMSecs)) {
    *State = State_Paused;
    return VFW_S_STATE_INTERMEDIATE;
  }
  *State = FState;
  return S_OK;
}

HRESULT TBCBaseRenderer::CompleteStateChange(FILTER_STATE OldState) {
  // Coming from stopped, a held sample does not count as completing the pause; Receive calls Ready
  // once the first sample has been shown to OnReceiveFirstSample.
  if (!FInputPin->IsConnected() || IsEndOfStream() || (HaveCurrentSample() && OldState != State_Stopped)) {
    Ready();
    return S_OK;
  }
  NotReady();
  return S_FALSE;
}

HRESULT TBCBaseRenderer::BreakConnect() {
  TBCAutoLock l(&FInterfaceLock);
  ClearPendingSample();
  return S_OK;
}

HRESULT TBCBaseRenderer::Inactive() {
  if (FPosition) FPosition->ResetMediaTime();
  ClearPendingSample();
  return S_OK;
}

bool TBCBaseRenderer::HaveCurrentSample() {
  TBCAutoLock l(&FRendererLock);
  return FMediaSample != nullptr;
}

IMediaSample* TBCBaseRenderer::GetCurrentSample() {
  TBCAutoLock l(&FRendererLock);
  // The caller gets its own reference and must release it; the result is null when no sample is
  // held.
  if (FMediaSample) FMediaSample->AddRef();
  return FMediaSample;
}

HRESULT TBCBaseRenderer::ClearPendingSample() {
  TBCAutoLock l(&FRendererLock);
  if (FMediaSample) {
    FMediaSample->Release();
    FMediaSample = nullptr;
  }
  return S_OK;
}

void TBCBaseRenderer::SourceThreadCanWait(bool bCanWait) {
  TBCAutoLock l(&FRendererLock);
  FThreadSignalled = !bCanWait;
  if (!bCanWait) FRenderEvent.Set();
}

HRESULT TBCBaseRenderer::CancelNotification() {
  TBCAutoLock l(&FRendererLock);
  const DWORD_PTR cookie = FAdvisedCookie;
  // Withdraws the pending clock request, so a late signal for an old sample does not release the
  // next one early.
  if (cookie && FClock) FClock->Unadvise(cookie);
  FAdvisedCookie = 0;
  // A pending stop or flush keeps the event set, so a waiting Receive still wakes.
  if (!FThreadSignalled) FRenderEvent.Reset();
  return cookie ? S_OK : S_FALSE;
}

HRESULT TBCBaseRenderer::ResetEndOfStream() {
  TBCAutoLock l(&FRendererLock);
  FEOS = false;
  FEOSDelivered = false;
  FSignalTime = 0;
  return S_OK;
}

HRESULT TBCBaseRenderer::StartStreaming() {
  TBCAutoLock l(&FRendererLock);
  if (FStreaming) return S_OK;
  FStreaming = true;
  OnStartStreaming();
  // An end of stream that came without data is delivered now.
  if (!FMediaSample) return SendEndOfStream();
  // When the sample cannot be scheduled, the event is set anyway, or the Receive holding it would
  // wait without end.
  if (!ScheduleSample(FMediaSample)) FRenderEvent.Set();
  return S_OK;
}

HRESULT TBCBaseRenderer::StopStreaming() {
  TBCAutoLock l(&FRendererLock);
  if (FStreaming) {
    FStreaming = false;
    OnStopStreaming();
  }
  return S_OK;
}

// S_FALSE means wait for the start time, S_OK means render at once, and a failure means drop the
// sample. ScheduleSample acts on these three answers.
HRESULT TBCBaseRenderer::ShouldDrawSampleNow(IMediaSample*, REFERENCE_TIME*, REFERENCE_TIME*) { return S_FALSE; }

HRESULT TBCBaseRenderer::GetSampleTimes(IMediaSample* pMediaSample, REFERENCE_TIME* pStartTime,
                                        REFERENCE_TIME* pEndTime) {
  if (SUCCEEDED(pMediaSample->GetTime(pStartTime, pEndTime))) {
    // A sample that starts at 500 and ends at 400 is refused, and ScheduleSample then returns
    // false.
    if (*pEndTime < *pStartTime) return VFW_E_START_TIME_AFTER_END;
  } else {
    // No time stamps: render at once.
    return S_OK;
  }
  // Without a clock there is nothing to wait for, so the sample is rendered on arrival.
  if (!FClock) return S_OK;
  return ShouldDrawSampleNow(pMediaSample, pStartTime, pEndTime);
}

bool TBCBaseRenderer::ScheduleSample(IMediaSample* pMediaSample) {
  if (!pMediaSample) return false;
  REFERENCE_TIME start = 0, end = 0;
  HRESULT hr = GetSampleTimes(pMediaSample, &start, &end);
  if (FAILED(hr)) return false;
  if (hr == S_OK) {
    FRenderEvent.Set();
    return true;
  }
  // The event is due at FStart + start on the clock: a run begun at 30000000 and a sample at
  // 5000000 give 35000000. The cookie is kept so that CancelNotification can withdraw the request.
  hr = FClock->AdviseTime(FStart, start, FRenderEvent.Handle(), &FAdvisedCookie);
  return SUCCEEDED(hr);
}

HRESULT TBCBaseRenderer::PrepareReceive(IMediaSample* pMediaSample) {
  TBCAutoLock il(&FInterfaceLock);
  SetInReceive(true);
  // Named explicitly, because the pin's own override calls the renderer's Receive and would
  // recurse.
  HRESULT hr = FInputPin->TBCBaseInputPin::Receive(pMediaSample);
  if (hr != S_OK) {
    SetInReceive(false);
    // The caller tests with FAILED, so a plain S_FALSE from the base pin has to become a failure
    // here.
    return E_FAIL;
  }
  // A type change carried by the sample takes effect here (rendering is synchronous).
  if (AM_MEDIA_TYPE* mt = FInputPin->SampleProps()->pMediaType) {
    hr = FInputPin->SetMediaType(mt);
    if (FAILED(hr)) {
      SetInReceive(false);
      return hr;
    }
  }
  TBCAutoLock rl(&FRendererLock);
  // Only one sample is held at a time, and none is taken after the end of stream.
  if (FMediaSample || FEOS || FAbort) {
    SetInReceive(false);
    return E_UNEXPECTED;
  }
  if (FPosition) FPosition->RegisterMediaTime(pMediaSample);
  // While paused the sample is stored unscheduled; StartStreaming schedules it when the filter
  // runs.
  if (FStreaming && !ScheduleSample(pMediaSample)) {
    SetInReceive(false);
    return VFW_E_SAMPLE_REJECTED;
  }
  FSignalTime = FInputPin->SampleProps()->tStop;
  FMediaSample = pMediaSample;
  // This reference keeps the sample valid until ClearPendingSample, even if a flush or stop
  // intervenes.
  FMediaSample->AddRef();
  return S_OK;
}

HRESULT TBCBaseRenderer::Receive(IMediaSample* pMediaSample) {
  if (!pMediaSample) return E_POINTER;
  HRESULT hr = PrepareReceive(pMediaSample);
  // A dropped sample is reported as S_OK, so that the source goes on sending.
  if (FAILED(hr)) return hr == VFW_E_SAMPLE_REJECTED ? S_OK : hr;
  if (FState == State_Paused) {
    // The first sample completes the pause.
    SetInReceive(false);
    {
      TBCAutoLock il(&FInterfaceLock);
      // The filter may have been stopped between clearing the mark and getting the lock; showing
      // the first sample would then be wrong.
      if (FState == State_Stopped) return S_OK;
      SetInReceive(true);
      TBCAutoLock rl(&FRendererLock);
      if (FMediaSample) OnReceiveFirstSample(FMediaSample);
    }
    Ready();
  }
  WaitForRenderTime();
  // Stop waits for us to leave Receive before it returns; the filter lock comes after that.
  SetInReceive(false);
  TBCAutoLock il(&FInterfaceLock);
  // The wait also ends on a stop, so the state is checked again before drawing.
  if (FState == State_Stopped) return S_OK;
  TBCAutoLock rl(&FRendererLock);
  Render(FMediaSample);
  // Takes FRendererLock again while it is held here, so that lock has to allow re-entry by the
  // same thread.
  ClearPendingSample();
  SendEndOfStream();
  // Clears the used event and cookie, so the next sample does not find the event still set by this
  // one.
  CancelNotification();
  return S_OK;
}

HRESULT TBCBaseRenderer::WaitForRenderTime() {
  FRenderEvent.Wait();
  TBCAutoLock l(&FRendererLock);
  // Receive does not use this result; it relies on FState and on FMediaSample still being there.
  return FThreadSignalled ? VFW_E_STATE_CHANGED : S_OK;
}

HRESULT TBCBaseRenderer::Render(IMediaSample* pMediaSample) {
  // Null when a flush took the sample while we waited.
  if (!pMediaSample || !FStreaming) return S_FALSE;
  OnRenderStart(pMediaSample);
  HRESULT hr = DoRenderSample(pMediaSample);
  OnRenderEnd(pMediaSample);
  return hr;
}

HRESULT TBCBaseRenderer::EndOfStream() {
  if (FState == State_Stopped) return S_OK;
  TBCAutoLock l(&FRendererLock);
  FEOS = true;
  // With a sample still waiting, Receive sends the completion after rendering it.
  if (FMediaSample) return S_OK;
  // No sample will come to complete the pause, so it is completed here. EC_COMPLETE itself waits
  // until StartStreaming.
  if (FState == State_Paused) Ready();
  if (FStreaming) SendEndOfStream();
  return S_OK;
}

HRESULT TBCBaseRenderer::SendEndOfStream() {
  // FEOSDelivered limits the completion to one per stream; ResetEndOfStream allows the next.
  if (!FEOS || FEOSDelivered) return S_OK;
  return NotifyEndOfStream();
}

HRESULT TBCBaseRenderer::NotifyEndOfStream() {
  FEOSDelivered = true;
  if (FPosition) FPosition->EOS();
  return NotifyEvent(EC_COMPLETE, S_OK, 0);
}

HRESULT TBCBaseRenderer::BeginFlush() {
  // The held sample is about to be dropped, so the pause counts as incomplete until new data
  // arrives.
  if (FState == State_Paused) NotReady();
  SourceThreadCanWait(false);
  CancelNotification();
  // Cleared before waiting for Receive to leave, so the woken thread finds no sample and Render
  // skips it.
  ClearPendingSample();
  WaitForReceiveToComplete();
  return S_OK;
}

HRESULT TBCBaseRenderer::EndFlush() {
  if (FPosition) FPosition->ResetMediaTime();
  // Lets Receive wait again; only then does CancelNotification clear the event that BeginFlush
  // left set.
  SourceThreadCanWait(true);
  CancelNotification();
  return S_OK;
}

void TBCBaseRenderer::SetInReceive(bool b) {
  {
    std::lock_guard<std::mutex> g(FReceiveMutex);
    FInReceive = b;
  }
  // Signalled after the mutex is released, so a woken waiter can take it right away.
  if (!b) FReceiveCond.notify_all();
}

void TBCBaseRenderer::WaitForReceiveToComplete() {
  std::unique_lock<std::mutex> l(FReceiveMutex);
  FReceiveCond.wait(l, [this] { return !FInReceive; });
}

// ---- TBCBaseVideoRenderer ----

TBCBaseVideoRenderer::TBCBaseVideoRenderer(REFCLSID clsid, const char* name, IUnknown* outer, HRESULT* phr)
    : TBCBaseRenderer(clsid, name, outer, phr) {}

void TBCBaseVideoRenderer::OnRenderStart(IMediaSample*) {}

// Counts each completed Render call, whatever DoRenderSample returned.
void TBCBaseVideoRenderer::OnRenderEnd(IMediaSample*) { ++FFramesDrawn; }

HRESULT TBCBaseVideoRenderer::OnStartStreaming() {
  // Runs at every start of streaming, so the counts begin again after a pause too.
  FFramesDrawn = 0;
  FFramesDropped = 0;
  return S_OK;
}

HRESULT TBCBaseVideoRenderer::ShouldDrawSampleNow(IMediaSample* pMediaSample, REFERENCE_TIME* ptrStart,
                                                  REFERENCE_TIME* ptrEnd) {
  // A frame whose end has already passed is dropped, unless it is a key frame.
  REFERENCE_TIME now = 0;
  // With an end of 400000 and a stream time of 500000, an ordinary frame is counted as dropped;
  // E_FAIL makes ScheduleSample return false and Receive answer S_OK. A frame ending exactly now
  // is kept, as is any frame when the stream time is unavailable.
  if (SUCCEEDED(StreamTime(now)) && *ptrEnd < now && pMediaSample->IsSyncPoint() != S_OK) {
    ++FFramesDropped;
    return E_FAIL;
  }
  (void)ptrStart;
  return S_FALSE;
}
