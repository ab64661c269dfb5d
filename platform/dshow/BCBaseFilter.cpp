/*
 * Implements the common part of a media filter: its run state, clock, pin lookup and link to the
 * filter graph. State changes go through the connected pins, which are activated on leaving the
 * stopped state, told to run, and deactivated on stopping. Pins come from GetPinCount and GetPin,
 * and FLock serialises the state changes. Run stores the start time that StreamTime later
 * subtracts from the clock.
 */
#include "platform/dshow/BCBaseFilter.h"

#include "platform/dshow/BCBasePin.h"
#include "platform/dshow/BCEnum.h"
#include "platform/dshow/MediaType.h"
#include "platform/com/ComApi.h"

// The lock is the caller's: only its pointer is kept, so it must outlive the filter.
TBCBaseFilter::TBCBaseFilter(const char* objectName, IUnknown* outer, TBCCritSec* lock, REFCLSID clsid, HRESULT*)
    : TBCUnknown(QString::fromLatin1(objectName), outer), FCLSID(clsid), FLock(lock) {}

TBCBaseFilter::~TBCBaseFilter() {
  // The clock is the one interface held with a reference; FGraph and FSink are not, so they are
  // not released.
  if (FClock) FClock->Release();
}

HRESULT TBCBaseFilter::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (riid == IBaseFilter::iid || riid == IMediaFilter::iid || riid == IPersist::iid)
    return GetInterface(static_cast<IBaseFilter*>(this), ppv);
  return TBCUnknown::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT TBCBaseFilter::GetClassID(CLSID* pClassID) {
  if (!pClassID) return E_POINTER;
  *pClassID = FCLSID;
  return S_OK;
}

HRESULT TBCBaseFilter::Stop() {
  TBCAutoLock l(FLock);
  HRESULT hr = S_OK;
  if (FState != State_Stopped) {
    for (int i = 0, n = GetPinCount(); i < n; ++i) {
      TBCBasePin* pin = GetPin(i);
      if (pin && pin->IsConnected()) {
        HRESULT h = pin->Inactive();
        // A failing pin does not end the loop. The rest are still deactivated, the first error is
        // returned, and the filter counts as stopped either way.
        if (FAILED(h) && SUCCEEDED(hr)) hr = h;
      }
    }
  }
  FState = State_Stopped;
  return hr;
}

HRESULT TBCBaseFilter::Pause() {
  TBCAutoLock l(FLock);
  // Coming from running, the pins are already active, so only the state changes.
  if (FState == State_Stopped) {
    for (int i = 0, n = GetPinCount(); i < n; ++i) {
      TBCBasePin* pin = GetPin(i);
      if (pin && pin->IsConnected()) {
        HRESULT hr = pin->Active();
        // The first pin that fails ends the attempt, and FState stays State_Stopped.
        if (FAILED(hr)) return hr;
      }
    }
  }
  FState = State_Paused;
  return S_OK;
}

HRESULT TBCBaseFilter::Run(REFERENCE_TIME tStart) {
  TBCAutoLock l(FLock);
  FStart = tStart;
  if (FState == State_Stopped) {
    // A stopped filter passes through Pause, so its pins are active before they run. Pause takes
    // FLock again on this thread, so the lock has to be reentrant.
    HRESULT hr = Pause();
    if (FAILED(hr)) return hr;
  }
  if (FState != State_Running) {
    for (int i = 0, n = GetPinCount(); i < n; ++i) {
      TBCBasePin* pin = GetPin(i);
      if (pin && pin->IsConnected()) {
        HRESULT hr = pin->Run(tStart);
        if (FAILED(hr)) return hr;
      }
    }
  }
  FState = State_Running;
  return S_OK;
}

HRESULT TBCBaseFilter::GetState(DWORD, FILTER_STATE* State) {
  if (!State) return E_POINTER;
  TBCAutoLock l(FLock);
  *State = FState;
  return S_OK;
}

HRESULT TBCBaseFilter::SetSyncSource(IReferenceClock* pClock) {
  TBCAutoLock l(FLock);
  // The new clock is referenced before the old one is released, so setting the same clock again
  // cannot destroy it in between.
  if (pClock) pClock->AddRef();
  if (FClock) FClock->Release();
  FClock = pClock;
  return S_OK;
}

HRESULT TBCBaseFilter::GetSyncSource(IReferenceClock** pClock) {
  if (!pClock) return E_POINTER;
  TBCAutoLock l(FLock);
  *pClock = FClock;
  // With no clock set, the caller gets null and S_OK; otherwise it owns a reference.
  if (FClock) FClock->AddRef();
  return S_OK;
}

HRESULT TBCBaseFilter::EnumPins(IEnumPins** ppEnum) {
  if (!ppEnum) return E_POINTER;
  *ppEnum = new TBCEnumPins(this);
  return S_OK;
}

HRESULT TBCBaseFilter::FindPin(LPCWSTR Id, IPin** ppPin) {
  if (!ppPin) return E_POINTER;
  *ppPin = nullptr;
  if (!Id) return E_POINTER;
  const QString id = WCharsToString(Id);
  TBCAutoLock l(FLock);
  for (int i = 0, n = GetPinCount(); i < n; ++i) {
    TBCBasePin* pin = GetPin(i);
    if (pin && pin->Name() == id) {
      *ppPin = pin;
      // The caller receives its own reference and must release it.
      pin->AddRef();
      return S_OK;
    }
  }
  return VFW_E_NOT_FOUND;
}

HRESULT TBCBaseFilter::QueryFilterInfo(FILTER_INFO* pInfo) {
  if (!pInfo) return E_POINTER;
  CopyToWChars(pInfo->achName, FName);
  pInfo->pGraph = FGraph;
  // The caller has to release pGraph when it is not null.
  if (FGraph) FGraph->AddRef();
  return S_OK;
}

HRESULT TBCBaseFilter::JoinFilterGraph(IFilterGraph* pGraph, LPCWSTR pName) {
  TBCAutoLock l(FLock);
  FGraph = pGraph;
  // Cleared first, so leaving the graph, or joining one without an event sink, leaves no old sink
  // behind.
  FSink = nullptr;
  if (pGraph) {
    IMediaEventSink* sink = nullptr;
    if (SUCCEEDED(pGraph->QueryInterface(IMediaEventSink::iid, reinterpret_cast<void**>(&sink))) && sink) {
      FSink = sink;
      sink->Release();  // kept without a reference: the graph outlives its membership
    }
  }
  FName = pName ? WCharsToString(pName) : QString();
  return S_OK;
}

HRESULT TBCBaseFilter::QueryVendorInfo(LPWSTR*) { return E_NOTIMPL; }

HRESULT TBCBaseFilter::StreamTime(REFERENCE_TIME& rtStream) {
  TBCAutoLock l(FLock);
  if (!FClock) return VFW_E_NO_CLOCK;
  HRESULT hr = FClock->GetTime(&rtStream);
  if (FAILED(hr)) return hr;
  // Time since Run's start: a clock at 70,000,000 and a start of 50,000,000 give 20,000,000, two
  // seconds in 100-nanosecond units.
  rtStream -= FStart;
  return S_OK;
}

HRESULT TBCBaseFilter::NotifyEvent(LONG EventCode, LONG_PTR EventParam1, LONG_PTR EventParam2) {
  // Outside a graph, or in one without a sink, there is nobody to tell and the result is
  // E_NOTIMPL.
  IMediaEventSink* sink = FSink;
  if (!sink) return E_NOTIMPL;
  // EC_COMPLETE names the filter that completed, as the graph counts renderers by it.
  if (EventCode == EC_COMPLETE && EventParam2 == 0)
    EventParam2 = reinterpret_cast<LONG_PTR>(static_cast<IBaseFilter*>(this));
  return sink->Notify(EventCode, EventParam1, EventParam2);
}

bool TBCBaseFilter::IsActive() {
  TBCAutoLock l(FLock);
  return FState == State_Paused || FState == State_Running;
}

bool TBCBaseFilter::IsStopped() { return FState == State_Stopped; }

FILTER_STATE TBCBaseFilter::State() { return FState; }
