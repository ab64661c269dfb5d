#pragma once
// The filter graph manager (CLSID_FilterGraph). One object answers IFilterGraph2 (and its
// bases), IMediaFilter, IMediaControl, IMediaSeeking, IMediaPosition, IMediaEventEx,
// IMediaEventSink and, forwarded to the first filter that has them, IBasicAudio, IBasicVideo2 and
// IVideoWindow.
//
// Order: EnumFilters lists the most recently added filter first. State changes go to the
// filters downstream first (renderers before their sources). The graph lock is re-entrant, so a
// filter may call back into the graph from inside a graph call on the same thread.
#include <QString>
#include <set>
#include <vector>
#include "platform/dshow/BCPosPassThru.h"
#include "platform/dshow/BCUnknown.h"
#include "platform/dshow/Interfaces.h"
#include "platform/com/Moniker.h"
#include "platform/dshow/graph/GraphFallback.h"
#include "platform/dshow/graph/GraphEvents.h"

class TFilterGraph : public TBCUnknown,
                     public IFilterGraph2,
                     public IMediaFilter,
                     public IMediaControl,
                     public IMediaSeeking,
                     public IMediaPosition,
                     public IMediaEventEx,
                     public IMediaEventSink,
                     public IBasicAudio,
                     public IBasicVideo2,
                     public IVideoWindow,
                     public IZuvGraphFallbackRenderer {
 public:
  explicit TFilterGraph(IUnknown* outer = nullptr);
  ~TFilterGraph() override;
  ZUV_DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

  // IFilterGraph
  HRESULT AddFilter(IBaseFilter* pFilter, LPCWSTR pName) override;
  HRESULT RemoveFilter(IBaseFilter* pFilter) override;
  HRESULT EnumFilters(IEnumFilters** ppEnum) override;
  HRESULT FindFilterByName(LPCWSTR pName, IBaseFilter** ppFilter) override;
  HRESULT ConnectDirect(IPin* ppinOut, IPin* ppinIn, const AM_MEDIA_TYPE* pmt) override;
  HRESULT Reconnect(IPin* ppin) override;
  HRESULT Disconnect(IPin* ppin) override;
  HRESULT SetDefaultSyncSource() override;
  // IGraphBuilder
  HRESULT Connect(IPin* ppinOut, IPin* ppinIn) override;
  HRESULT Render(IPin* ppinOut) override;
  // IZuvGraphFallbackRenderer
  HRESULT SetFallbackRenderer(REFCLSID clsid) override;
  HRESULT RenderFile(LPCWSTR lpcwstrFile, LPCWSTR lpcwstrPlayList) override;
  HRESULT AddSourceFilter(LPCWSTR lpcwstrFileName, LPCWSTR lpcwstrFilterName, IBaseFilter** ppFilter) override;
  HRESULT SetLogFile(DWORD_PTR hFile) override;
  HRESULT Abort() override;
  HRESULT ShouldOperationContinue() override;
  // IFilterGraph2
  HRESULT AddSourceFilterForMoniker(IMoniker* pMoniker, IBindCtx* pCtx, LPCWSTR lpcwstrFilterName,
                                    IBaseFilter** ppFilter) override;
  // While the graph is stopped: both sides are disconnected and connected again (with pmt when
  // given). While it runs or is paused: the downstream pin must accept the type; the output pin
  // takes it and puts it on the next sample it delivers.
  HRESULT ReconnectEx(IPin* ppin, const AM_MEDIA_TYPE* pmt) override;
  HRESULT RenderEx(IPin* pPinOut, DWORD dwFlags, DWORD* pvContext) override;

  // IPersist / IMediaFilter
  HRESULT GetClassID(CLSID* pClassID) override;
  HRESULT Stop() override;
  HRESULT Pause() override;
  HRESULT Run(REFERENCE_TIME tStart) override;
  HRESULT GetState(DWORD dwMilliSecsTimeout, FILTER_STATE* State) override;
  // nullptr: no clock, samples are rendered as they come.
  HRESULT SetSyncSource(IReferenceClock* pClock) override;
  HRESULT GetSyncSource(IReferenceClock** pClock) override;

  // IDispatch (shared by the automation-style interfaces)
  HRESULT GetTypeInfoCount(UINT* pctinfo) override;
  HRESULT GetTypeInfo(UINT iTInfo, LCID lcid, ITypeInfo** ppTInfo) override;
  HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID lcid, DISPID* rgDispId) override;
  HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override;

  // IMediaControl
  HRESULT Run() override;
  HRESULT GetState(LONG msTimeout, OAFilterState* pfs) override;
  HRESULT RenderFile(BSTR strFilename) override;
  HRESULT AddSourceFilter(BSTR strFilename, IDispatch** ppUnk) override;
  HRESULT get_FilterCollection(IDispatch** ppUnk) override;
  HRESULT get_RegFilterCollection(IDispatch** ppUnk) override;
  HRESULT StopWhenReady() override;

  // IMediaSeeking: passed to every renderer's IMediaSeeking (which passes upstream).
  HRESULT GetCapabilities(DWORD* pCapabilities) override;
  HRESULT CheckCapabilities(DWORD* pCapabilities) override;
  HRESULT IsFormatSupported(const GUID* pFormat) override;
  HRESULT QueryPreferredFormat(GUID* pFormat) override;
  HRESULT GetTimeFormat(GUID* pFormat) override;
  HRESULT IsUsingTimeFormat(const GUID* pFormat) override;
  HRESULT SetTimeFormat(const GUID* pFormat) override;
  HRESULT GetDuration(LONGLONG* pDuration) override;
  HRESULT GetStopPosition(LONGLONG* pStop) override;
  // The segment start plus the stream time (clock time since the run began, times the rate).
  HRESULT GetCurrentPosition(LONGLONG* pCurrent) override;
  HRESULT ConvertTimeFormat(LONGLONG* pTarget, const GUID* pTargetFormat, LONGLONG Source,
                            const GUID* pSourceFormat) override;
  HRESULT SetPositions(LONGLONG* pCurrent, DWORD dwCurrentFlags, LONGLONG* pStop, DWORD dwStopFlags) override;
  HRESULT GetPositions(LONGLONG* pCurrent, LONGLONG* pStop) override;
  HRESULT GetAvailable(LONGLONG* pEarliest, LONGLONG* pLatest) override;
  HRESULT SetRate(double dRate) override;
  HRESULT GetRate(double* pdRate) override;
  HRESULT GetPreroll(LONGLONG* pllPreroll) override;

  // IMediaPosition (seconds)
  HRESULT get_Duration(REFTIME* plength) override;
  HRESULT put_CurrentPosition(REFTIME llTime) override;
  HRESULT get_CurrentPosition(REFTIME* pllTime) override;
  HRESULT get_StopTime(REFTIME* pllTime) override;
  HRESULT put_StopTime(REFTIME llTime) override;
  HRESULT get_PrerollTime(REFTIME* pllTime) override;
  HRESULT put_PrerollTime(REFTIME llTime) override;
  HRESULT put_Rate(double dRate) override;
  HRESULT get_Rate(double* pdRate) override;
  HRESULT CanSeekForward(LONG* pCanSeekForward) override;
  HRESULT CanSeekBackward(LONG* pCanSeekBackward) override;

  // IMediaEvent / IMediaEventEx
  HRESULT GetEventHandle(OAEVENT* hEvent) override;
  HRESULT GetEvent(LONG* lEventCode, LONG_PTR* lParam1, LONG_PTR* lParam2, LONG msTimeout) override;
  HRESULT WaitForCompletion(LONG msTimeout, LONG* pEvCode) override;
  HRESULT CancelDefaultHandling(LONG lEvCode) override;
  HRESULT RestoreDefaultHandling(LONG lEvCode) override;
  HRESULT FreeEventParams(LONG lEvCode, LONG_PTR lParam1, LONG_PTR lParam2) override;
  HRESULT SetNotifyWindow(OAHWND hwnd, LONG lMsg, LONG_PTR lInstanceData) override;
  HRESULT SetNotifyFlags(LONG lNoNotifyFlags) override;
  HRESULT GetNotifyFlags(LONG* lplNoNotifyFlags) override;
  // IMediaEventSink
  HRESULT Notify(LONG EventCode, LONG_PTR EventParam1, LONG_PTR EventParam2) override;

  // IBasicAudio, IBasicVideo2, IVideoWindow: the first filter (in EnumFilters order) that has the
  // interface answers; E_NOTIMPL when none has.
#define ZUV_GRAPH_FORWARD(I, name, params, args) HRESULT name params override;
#include "platform/dshow/graph/GraphForwarding.def"
#undef ZUV_GRAPH_FORWARD

 private:
  struct TEntry {
    ComPtr<IBaseFilter> filter;
    QString name;
  };

  // Filters downstream first (a renderer before what feeds it).
  std::vector<ComPtr<IBaseFilter>> FiltersDownstreamFirst();
  std::vector<ComPtr<IBaseFilter>> Renderers();
  std::vector<ComPtr<IMediaSeeking>> RendererSeekers();
  bool Contains(IBaseFilter* filter);
  HRESULT ChangeState(FILTER_STATE target, REFERENCE_TIME tStart);
  REFERENCE_TIME StreamTimeNow();
  void ChooseClockIfNeeded();
  void ApplyClock(IReferenceClock* clock);
  // Runs again with stream time 0 now (after a seek or rate change while running).
  void RunFromStreamStart();
  HRESULT LargestOfRenderers(HRESULT (IMediaSeeking::*get)(LONGLONG*), LONGLONG* value);
  HRESULT SeekRenderers(LONGLONG* pCurrent, DWORD dwCurrentFlags, LONGLONG* pStop, DWORD dwStopFlags);
  // Intelligent connect; see GraphBuilding.cpp.
  HRESULT ConnectViaMapper(IPin* out, IPin* in, int depth);
  HRESULT RenderPin(IPin* out, bool existingRenderersOnly, int depth);
  HRESULT RenderToFallback(IPin* out);
  HRESULT RenderFilterOutputs(IBaseFilter* filter, bool existingRenderersOnly, int depth);
  HRESULT TryConnectToFilter(IPin* out, IBaseFilter* filter, const AM_MEDIA_TYPE* pmt);
  HRESULT ReconnectLive(IPin* out, IPin* in, const AM_MEDIA_TYPE* pmt);
  bool IsUpstreamOf(IBaseFilter* candidate, IPin* pin);
  template <class I, class F>
  HRESULT Forward(F&& call);

  TBCCritSec FLock;
  TGraphEvents FEvents;
  TBCBaseDispatch FDispatch;
  std::vector<TEntry> FFilters;  // in the order added
  LONG FVersion = 0;             // bumped when the filter list changes
  FILTER_STATE FState = State_Stopped;
  ComPtr<IReferenceClock> FClock;
  ComPtr<IReferenceClock> FSystemClock;  // made when no filter offers a clock
  bool FClockChosen = false;  // SetSyncSource was called: keep that choice
  REFERENCE_TIME FRunStart = 0;        // clock time of stream time 0
  REFERENCE_TIME FPausedStreamTime = 0;
  LONGLONG FSegmentStart = 0;          // media time of stream time 0
  LONGLONG FLastPosition = 0;          // position when stopped
  double FRate = 1.0;
  GUID FTimeFormat;
  bool FAbort = false;
  CLSID FFallbackRenderer = GUID_NULL;  // ends pins nothing else takes; off by default

  friend class TGraphFilterEnum;
};

// Factory function of CLSID_FilterGraph (aggregatable).
HRESULT CreateFilterGraph(IUnknown* outer, REFIID riid, void** ppv);
