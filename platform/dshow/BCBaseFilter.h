#pragma once
// Filter base: state, reference clock, graph membership and events to the graph.
#include <QString>
#include "platform/dshow/BCSync.h"
#include "platform/dshow/BCUnknown.h"
#include "platform/dshow/FilterInterfaces.h"

class TBCBasePin;

class TBCBaseFilter : public TBCUnknown, public IBaseFilter {
 public:
  // lock: the filter lock shared with the pins (owned by the derived class).
  TBCBaseFilter(const char* objectName, IUnknown* outer, TBCCritSec* lock, REFCLSID clsid, HRESULT* phr = nullptr);
  ~TBCBaseFilter() override;
  ZUV_DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

  // IPersist
  HRESULT GetClassID(CLSID* pClassID) override;
  // IMediaFilter
  HRESULT Stop() override;
  HRESULT Pause() override;
  HRESULT Run(REFERENCE_TIME tStart) override;
  HRESULT GetState(DWORD dwMilliSecsTimeout, FILTER_STATE* State) override;
  HRESULT SetSyncSource(IReferenceClock* pClock) override;
  HRESULT GetSyncSource(IReferenceClock** pClock) override;
  // IBaseFilter
  HRESULT EnumPins(IEnumPins** ppEnum) override;
  HRESULT FindPin(LPCWSTR Id, IPin** ppPin) override;
  HRESULT QueryFilterInfo(FILTER_INFO* pInfo) override;
  HRESULT JoinFilterGraph(IFilterGraph* pGraph, LPCWSTR pName) override;
  HRESULT QueryVendorInfo(LPWSTR* pVendorInfo) override;

  // Pins, by index; null past the end.
  virtual int GetPinCount() = 0;
  virtual TBCBasePin* GetPin(int n) = 0;

  // The clock time less the start time; E_FAIL... VFW_E_NO_CLOCK without a clock.
  virtual HRESULT StreamTime(REFERENCE_TIME& rtStream);
  // Sends an event to the graph's IMediaEventSink; E_NOTIMPL when not in a graph.
  HRESULT NotifyEvent(LONG EventCode, LONG_PTR EventParam1, LONG_PTR EventParam2);

  bool IsActive();
  bool IsStopped();
  FILTER_STATE State();
  IFilterGraph* GetFilterGraph() const { return FGraph; }
  TBCCritSec* FilterLock() const { return FLock; }
  // Bumped whenever the set of pins changes, so enumerators can notice.
  void IncrementPinVersion() { ++FPinVersion; }
  LONG GetPinVersion() const { return FPinVersion.load(); }
  QString FilterName() const { return FName; }
  void SetClassID(REFCLSID clsid) { FCLSID = clsid; }

 protected:
  std::atomic<FILTER_STATE> FState{State_Stopped};
  IReferenceClock* FClock = nullptr;  // holds a reference
  REFERENCE_TIME FStart = 0;
  CLSID FCLSID;
  TBCCritSec* FLock;
  QString FName;
  // The graph holds us; we hold neither the graph nor its sink (that would make a cycle).
  IFilterGraph* FGraph = nullptr;
  IMediaEventSink* FSink = nullptr;
  std::atomic<LONG> FPinVersion{1};
};
