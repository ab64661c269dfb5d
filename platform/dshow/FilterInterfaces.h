/*
 * Declares how DirectShow filters are built into a graph and run. A graph adds filters, finds
 * their pins through enumerators and joins an output pin to an input pin once both accept a media
 * type. It then drives the filters through Stop, Pause and Run against one shared reference clock.
 * Filters report back through the event sink, and quality messages ask upstream for more or less
 * data.
 */
#pragma once
// Filter, pin, enumerator, clock and event-sink interfaces.
#include "platform/com/Persist.h"
#include "platform/dshow/DShowTypes.h"

// Declared ahead because the filter interfaces below name these types before they are defined;
// pointers need no more than this.
struct IEnumPins;
struct IEnumMediaTypes;
struct IEnumFilters;
struct IReferenceClock;

struct IMediaFilter : IPersist {
  static constexpr GUID iid = "{56A86899-0AD4-11CE-B03A-0020AF0BA770}"_guid;
  virtual HRESULT Stop() = 0;
  virtual HRESULT Pause() = 0;
  // tStart is the clock time at which stream time is zero, so stream time is clock time minus
  // tStart: at clock 5,000,000 with tStart 3,000,000 it is 2,000,000, or 0.2 s.
  virtual HRESULT Run(REFERENCE_TIME tStart) = 0;
  // State changes may finish later; VFW_S_STATE_INTERMEDIATE is a success code, so SUCCEEDED()
  // alone does not prove the change is done.
  virtual HRESULT GetState(DWORD dwMilliSecsTimeout, FILTER_STATE* State) = 0;
  // A null clock is valid and means running without one, with samples handled as soon as they
  // arrive.
  virtual HRESULT SetSyncSource(IReferenceClock* pClock) = 0;
  virtual HRESULT GetSyncSource(IReferenceClock** pClock) = 0;
};

struct IBaseFilter : IMediaFilter {
  static constexpr GUID iid = "{56A86895-0AD4-11CE-B03A-0020AF0BA770}"_guid;
  virtual HRESULT EnumPins(IEnumPins** ppEnum) = 0;
  virtual HRESULT FindPin(LPCWSTR Id, IPin** ppPin) = 0;
  // The graph pointer in the returned FILTER_INFO carries a reference that the caller releases.
  virtual HRESULT QueryFilterInfo(FILTER_INFO* pInfo) = 0;
  // Called with a null graph when the filter is removed. The filter must not hold a reference to
  // the graph, since the graph already holds one to the filter.
  virtual HRESULT JoinFilterGraph(IFilterGraph* pGraph, LPCWSTR pName) = 0;
  virtual HRESULT QueryVendorInfo(LPWSTR* pVendorInfo) = 0;
};

struct IPin : IUnknown {
  static constexpr GUID iid = "{56A86891-0AD4-11CE-B03A-0020AF0BA770}"_guid;
  virtual HRESULT Connect(IPin* pReceivePin, const AM_MEDIA_TYPE* pmt) = 0;
  // The output pin calls this on the input pin from within its own Connect; a failure here rejects
  // the proposed type.
  virtual HRESULT ReceiveConnection(IPin* pConnector, const AM_MEDIA_TYPE* pmt) = 0;
  virtual HRESULT Disconnect() = 0;
  virtual HRESULT ConnectedTo(IPin** pPin) = 0;
  virtual HRESULT ConnectionMediaType(AM_MEDIA_TYPE* pmt) = 0;
  virtual HRESULT QueryPinInfo(PIN_INFO* pInfo) = 0;
  virtual HRESULT QueryDirection(PIN_DIRECTION* pPinDir) = 0;
  // The string is task-allocated for the caller to free, and FindPin takes it to find the same pin
  // again.
  virtual HRESULT QueryId(LPWSTR* Id) = 0;
  virtual HRESULT QueryAccept(const AM_MEDIA_TYPE* pmt) = 0;
  virtual HRESULT EnumMediaTypes(IEnumMediaTypes** ppEnum) = 0;
  virtual HRESULT QueryInternalConnections(IPin** apPin, ULONG* nPin) = 0;
  virtual HRESULT EndOfStream() = 0;
  // Until EndFlush the pin refuses samples; the two calls must come in pairs or the stream stays
  // blocked.
  virtual HRESULT BeginFlush() = 0;
  virtual HRESULT EndFlush() = 0;
  virtual HRESULT NewSegment(REFERENCE_TIME tStart, REFERENCE_TIME tStop, double dRate) = 0;
};

struct IEnumPins : IUnknown {
  static constexpr GUID iid = "{56A86892-0AD4-11CE-B03A-0020AF0BA770}"_guid;
  // Returns S_FALSE when fewer than cPins are left: asking for 3 with 2 left fetches 2. Each pin
  // returned must be released.
  virtual HRESULT Next(ULONG cPins, IPin** ppPins, ULONG* pcFetched) = 0;
  virtual HRESULT Skip(ULONG cPins) = 0;
  virtual HRESULT Reset() = 0;
  virtual HRESULT Clone(IEnumPins** ppEnum) = 0;
};

// Next hands out task-allocated records the caller frees with DeleteMediaType.
struct IEnumMediaTypes : IUnknown {
  static constexpr GUID iid = "{89C31040-846B-11CE-97D3-00AA0055595A}"_guid;
  virtual HRESULT Next(ULONG cMediaTypes, AM_MEDIA_TYPE** ppMediaTypes, ULONG* pcFetched) = 0;
  virtual HRESULT Skip(ULONG cMediaTypes) = 0;
  virtual HRESULT Reset() = 0;
  virtual HRESULT Clone(IEnumMediaTypes** ppEnum) = 0;
};

struct IEnumFilters : IUnknown {
  static constexpr GUID iid = "{56A86893-0AD4-11CE-B03A-0020AF0BA770}"_guid;
  virtual HRESULT Next(ULONG cFilters, IBaseFilter** ppFilter, ULONG* pcFetched) = 0;
  virtual HRESULT Skip(ULONG cFilters) = 0;
  virtual HRESULT Reset() = 0;
  virtual HRESULT Clone(IEnumFilters** ppEnum) = 0;
};

// HEVENT / HSEMAPHORE are TBCAMEvent pointers; the clock sets them when the time comes.
struct IReferenceClock : IUnknown {
  static constexpr GUID iid = "{56A86897-0AD4-11CE-B03A-0020AF0BA770}"_guid;
  virtual HRESULT GetTime(REFERENCE_TIME* pTime) = 0;
  // Fires once, at baseTime + streamTime; the cookie cancels it through Unadvise.
  virtual HRESULT AdviseTime(REFERENCE_TIME baseTime, REFERENCE_TIME streamTime, HEVENT hEvent,
                             DWORD_PTR* pdwAdviseCookie) = 0;
  virtual HRESULT AdvisePeriodic(REFERENCE_TIME startTime, REFERENCE_TIME periodTime, HSEMAPHORE hSemaphore,
                                 DWORD_PTR* pdwAdviseCookie) = 0;
  virtual HRESULT Unadvise(DWORD_PTR dwAdviseCookie) = 0;
};

struct IMediaEventSink : IUnknown {
  static constexpr GUID iid = "{56A868A2-0AD4-11CE-B03A-0020AF0BA770}"_guid;
  virtual HRESULT Notify(LONG EventCode, LONG_PTR EventParam1, LONG_PTR EventParam2) = 0;
};

struct IQualityControl : IUnknown {
  static constexpr GUID iid = "{56A868A5-0AD4-11CE-B03A-0020AF0BA770}"_guid;
  virtual HRESULT Notify(IBaseFilter* pSelf, Quality q) = 0;
  virtual HRESULT SetSink(IQualityControl* piqc) = 0;
};

struct IPinConnection : IUnknown {
  static constexpr GUID iid = "{4A9A62D3-27D4-403D-91E9-89F540E55833}"_guid;
  virtual HRESULT DynamicQueryAccept(const AM_MEDIA_TYPE* pmt) = 0;
  virtual HRESULT NotifyEndOfStream(HANDLE hNotifyEvent) = 0;
  virtual HRESULT IsEndPin() = 0;
  virtual HRESULT DynamicDisconnect() = 0;
};

struct IAMFilterMiscFlags : IUnknown {
  static constexpr GUID iid = "{2DD74950-A890-11D1-ABE8-00A0C905F375}"_guid;
  virtual ULONG GetMiscFlags() = 0;
};

struct IFilterGraph : IUnknown {
  static constexpr GUID iid = "{56A8689F-0AD4-11CE-B03A-0020AF0BA770}"_guid;
  virtual HRESULT AddFilter(IBaseFilter* pFilter, LPCWSTR pName) = 0;
  virtual HRESULT RemoveFilter(IBaseFilter* pFilter) = 0;
  virtual HRESULT EnumFilters(IEnumFilters** ppEnum) = 0;
  virtual HRESULT FindFilterByName(LPCWSTR pName, IBaseFilter** ppFilter) = 0;
  virtual HRESULT ConnectDirect(IPin* ppinOut, IPin* ppinIn, const AM_MEDIA_TYPE* pmt) = 0;
  virtual HRESULT Reconnect(IPin* ppin) = 0;
  // Breaks only the given pin's side, so a full disconnection needs a call for both pins.
  virtual HRESULT Disconnect(IPin* ppin) = 0;
  virtual HRESULT SetDefaultSyncSource() = 0;
};
