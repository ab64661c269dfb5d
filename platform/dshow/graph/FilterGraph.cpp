/*
 * Keeps the graph's list of named filters, connects and reconnects their pins, and passes event,
 * audio and video calls on to other objects. FFilters, guarded by FLock, is the state most of it
 * shares: AddFilter appends an entry once the filter has joined, RemoveFilter unhooks the filter
 * and erases it, and both bump FVersion. Enumerators compare that number with the one they copied
 * to notice a stale list. Pin work first checks direction, membership and loops, then leaves the
 * media type to the pins. Event calls go to FEvents, and renderer interfaces are looked up per
 * call through Forward.
 */
#include "platform/dshow/graph/FilterGraph.h"

#include "platform/com/ClassFactory.h"
#include "platform/dshow/BCBasePin.h"
#include "platform/dshow/MediaGuids.h"
#include "platform/dshow/MediaType.h"
#include "platform/dshow/graph/PinUtil.h"

// A snapshot of the graph's filters, newest first; out of sync once the graph's list changed.
class TGraphFilterEnum final : public TComObject<TBCUnknown, IEnumFilters> {
 public:
  explicit TGraphFilterEnum(TFilterGraph* graph) : TComObject(QStringLiteral("GraphFilterEnum")), FGraph(graph) {
    Snapshot();
  }
  HRESULT Next(ULONG cFilters, IBaseFilter** ppFilter, ULONG* pcFetched) override {
    // As COM enumerators require, a caller asking for more than one filter must supply pcFetched,
    // since a short batch could not be told apart otherwise.
    if (!ppFilter || (cFilters > 1 && !pcFetched)) return E_POINTER;
    if (pcFetched) *pcFetched = 0;
    TBCAutoLock l(&FGraph->FLock);
    if (FVersion != FGraph->FVersion) return VFW_E_ENUM_OUT_OF_SYNC;
    ULONG n = 0;
    // With three filters left and cFilters of 5, three pointers are written, pcFetched becomes 3
    // and the result is S_FALSE. Each pointer carries its own reference, which the caller
    // releases.
    while (n < cFilters && FPos < FList.size()) {
      ppFilter[n] = FList[FPos++].Get();
      ppFilter[n]->AddRef();
      ++n;
    }
    if (pcFetched) *pcFetched = n;
    return n == cFilters ? S_OK : S_FALSE;
  }
  HRESULT Skip(ULONG c) override {
    TBCAutoLock l(&FGraph->FLock);
    if (FVersion != FGraph->FVersion) return VFW_E_ENUM_OUT_OF_SYNC;
    FPos = std::min<size_t>(FList.size(), FPos + c);
    return FPos < FList.size() ? S_OK : S_FALSE;
  }
  // Takes a new snapshot rather than just rewinding, so an enumerator that reported
  // VFW_E_ENUM_OUT_OF_SYNC works again after this call.
  HRESULT Reset() override {
    Snapshot();
    return S_OK;
  }
  HRESULT Clone(IEnumFilters** ppEnum) override {
    if (!ppEnum) return E_POINTER;
    auto* e = new TGraphFilterEnum(FGraph.Get());
    e->FPos = FPos;
    return CreateComObjectFrom(e, ppEnum);
  }
  static HRESULT CreateComObjectFrom(TGraphFilterEnum* e, IEnumFilters** out) {
    // The temporary reference keeps the object alive during the query. If the query fails, the
    // release below drops the last reference and destroys the enumerator, so callers need no
    // cleanup of their own.
    e->NonDelegatingAddRef();
    HRESULT hr = e->NonDelegatingQueryInterface(IEnumFilters::iid, reinterpret_cast<void**>(out));
    e->NonDelegatingRelease();
    return hr;
  }

 private:
  // List and version are copied under one lock hold, so they always describe the same state of the
  // graph. Walking FFilters backwards gives the newest-first order.
  void Snapshot() {
    TBCAutoLock l(&FGraph->FLock);
    FList.clear();
    for (auto it = FGraph->FFilters.rbegin(); it != FGraph->FFilters.rend(); ++it) FList.push_back(it->filter);
    FVersion = FGraph->FVersion;
    FPos = 0;
  }
  // Holds the graph through its outer unknown.
  struct GraphRef {
    TFilterGraph* p = nullptr;
    // The reference goes to the owner, not to the graph's inner object, because under aggregation
    // the outer unknown controls the lifetime.
    explicit GraphRef(TFilterGraph* g) : p(g) { p->GetOwner()->AddRef(); }
    ~GraphRef() { p->GetOwner()->Release(); }
    TFilterGraph* operator->() const { return p; }
    TFilterGraph* Get() const { return p; }
  };
  // Declared before FList so that it is destroyed after it: the filters are released while the
  // graph is still held.
  GraphRef FGraph;
  std::vector<ComPtr<IBaseFilter>> FList;
  size_t FPos = 0;
  LONG FVersion = 0;
};

TFilterGraph::TFilterGraph(IUnknown* outer)
    : TBCUnknown(QStringLiteral("FilterGraph"), outer), FTimeFormat(TIME_FORMAT_MEDIA_TIME) {}

TFilterGraph::~TFilterGraph() {
  // Keeps us alive while filters call back during the teardown.
  NonDelegatingAddRef();
  Stop();
  TBCAutoLock l(&FLock);
  while (!FFilters.empty()) RemoveFilter(FFilters.back().filter.Get());
  // Dropped last: RemoveFilter has by now told every filter to let go of its clock.
  FClock.Reset();
}

// Several bases derive from IDispatch, so each cast names the base whose vtable is handed out.
// IDispatch itself is answered through IMediaControl, and the older interface IDs share the
// pointer of the interface that extends them.
HRESULT TFilterGraph::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (riid == IFilterGraph::iid || riid == IGraphBuilder::iid || riid == IFilterGraph2::iid)
    return GetInterface(static_cast<IFilterGraph2*>(this), ppv);
  if (riid == IMediaFilter::iid || riid == IPersist::iid) return GetInterface(static_cast<IMediaFilter*>(this), ppv);
  if (riid == IMediaControl::iid || riid == IDispatch::iid) return GetInterface(static_cast<IMediaControl*>(this), ppv);
  if (riid == IMediaSeeking::iid) return GetInterface(static_cast<IMediaSeeking*>(this), ppv);
  if (riid == IZuvGraphFallbackRenderer::iid) return GetInterface(static_cast<IZuvGraphFallbackRenderer*>(this), ppv);
  if (riid == IMediaPosition::iid) return GetInterface(static_cast<IMediaPosition*>(this), ppv);
  if (riid == IMediaEvent::iid || riid == IMediaEventEx::iid) return GetInterface(static_cast<IMediaEventEx*>(this), ppv);
  if (riid == IMediaEventSink::iid) return GetInterface(static_cast<IMediaEventSink*>(this), ppv);
  if (riid == IBasicAudio::iid) return GetInterface(static_cast<IBasicAudio*>(this), ppv);
  if (riid == IBasicVideo::iid || riid == IBasicVideo2::iid) return GetInterface(static_cast<IBasicVideo2*>(this), ppv);
  if (riid == IVideoWindow::iid) return GetInterface(static_cast<IVideoWindow*>(this), ppv);
  return TBCUnknown::NonDelegatingQueryInterface(riid, ppv);
}

// Compares by object identity, not by pointer value, because one COM object can be reached through
// different interface pointers. The caller must hold FLock.
bool TFilterGraph::Contains(IBaseFilter* filter) {
  for (auto& e : FFilters)
    if (SameObject(e.filter.Get(), filter)) return true;
  return false;
}

// A null or empty name becomes "Filter". A name already in use still succeeds, but with
// VFW_S_DUPLICATE_NAME, so callers should test with SUCCEEDED rather than compare with S_OK.
// Adding the same filter twice gives E_INVALIDARG.
HRESULT TFilterGraph::AddFilter(IBaseFilter* pFilter, LPCWSTR pName) {
  if (!pFilter) return E_POINTER;
  TBCAutoLock l(&FLock);
  if (Contains(pFilter)) return E_INVALIDARG;
  QString base = pName && *pName ? WCharsToString(pName) : QStringLiteral("Filter");
  // Leaves room for the terminating null in the fixed-size name buffers of FILTER_INFO.
  base.truncate(MAX_FILTER_NAME - 1);
  auto taken = [&](const QString& n) {
    for (auto& e : FFilters)
      if (e.name == n) return true;
    return false;
  };
  QString name = base;
  HRESULT result = S_OK;
  if (taken(name)) {
    result = VFW_S_DUPLICATE_NAME;
    name.clear();
    for (int i = 1; i <= 9999; ++i) {
      // The number is padded to four digits: if "Video" is taken, the first candidate is "Video
      // 0001", then "Video 0002". The base is shortened by the suffix length, so even a name of
      // full length stays within the limit.
      QString suffix = QStringLiteral(" %1").arg(i, 4, 10, QLatin1Char('0'));
      QString candidate = base.left(MAX_FILTER_NAME - 1 - suffix.size()) + suffix;
      if (!taken(candidate)) {
        name = candidate;
        break;
      }
    }
    if (name.isEmpty()) return VFW_E_DUPLICATE_NAME;
  }
  std::u16string wide = name.toStdU16String();
  // Joining comes before the list is touched, so a filter that refuses leaves the list and
  // FVersion as they were. The text in wide lives only until this method returns.
  HRESULT hr = pFilter->JoinFilterGraph(static_cast<IFilterGraph2*>(this), reinterpret_cast<LPCWSTR>(wide.c_str()));
  if (FAILED(hr)) return hr;
  FFilters.push_back(TEntry{ComPtr<IBaseFilter>(pFilter), name});
  ++FVersion;
  // A filter added after the clock was set would otherwise miss it.
  if (FClock) pFilter->SetSyncSource(FClock.Get());
  return result;
}

HRESULT TFilterGraph::RemoveFilter(IBaseFilter* pFilter) {
  if (!pFilter) return E_POINTER;
  TBCAutoLock l(&FLock);
  for (auto it = FFilters.begin(); it != FFilters.end(); ++it) {
    if (!SameObject(it->filter.Get(), pFilter)) continue;
    // This reference keeps the filter alive after its entry is erased, as the calls further down
    // still use it. It also covers a caller that passes a pointer borrowed from the entry, as the
    // destructor does.
    ComPtr<IBaseFilter> f = it->filter;
    // The filter must stop before its pins are disconnected, since DirectShow pins refuse to
    // disconnect while their filter is active.
    if (FState != State_Stopped) f->Stop();
    for (auto& pin : FilterPins(f.Get())) {
      if (auto peer = ConnectedPeer(pin.Get())) {
        // Disconnect clears one side of a connection only, so peer and pin each get a call. The
        // peer is fetched first, while the pin still knows it.
        peer->Disconnect();
        pin->Disconnect();
      }
    }
    FFilters.erase(it);
    ++FVersion;
    // A filter that is the graph's clock stays the clock until the next choice.
    f->SetSyncSource(nullptr);
    // By DirectShow convention a filter holds its graph pointer without a reference, so it must be
    // cleared here or it would dangle once the graph is gone.
    f->JoinFilterGraph(nullptr, nullptr);
    return S_OK;
  }
  return VFW_E_NOT_FOUND;
}

HRESULT TFilterGraph::EnumFilters(IEnumFilters** ppEnum) {
  if (!ppEnum) return E_POINTER;
  *ppEnum = nullptr;
  auto* e = new (std::nothrow) TGraphFilterEnum(this);
  if (!e) return E_OUTOFMEMORY;
  return TGraphFilterEnum::CreateComObjectFrom(e, ppEnum);
}

HRESULT TFilterGraph::FindFilterByName(LPCWSTR pName, IBaseFilter** ppFilter) {
  if (!ppFilter || !pName) return E_POINTER;
  *ppFilter = nullptr;
  TBCAutoLock l(&FLock);
  const QString name = WCharsToString(pName);
  for (auto& e : FFilters)
    if (e.name == name) return e.filter.CopyTo(ppFilter);
  return VFW_E_NOT_FOUND;
}

// Connects exactly these two pins, with no filters put in between. Both must belong to filters of
// this graph.
HRESULT TFilterGraph::ConnectDirect(IPin* ppinOut, IPin* ppinIn, const AM_MEDIA_TYPE* pmt) {
  if (!ppinOut || !ppinIn) return E_POINTER;
  TBCAutoLock l(&FLock);
  if (!PinDirectionIs(ppinOut, PINDIR_OUTPUT) || !PinDirectionIs(ppinIn, PINDIR_INPUT))
    return VFW_E_INVALID_DIRECTION;
  auto outFilter = PinFilter(ppinOut);
  auto inFilter = PinFilter(ppinIn);
  if (!outFilter || !inFilter || !Contains(outFilter.Get()) || !Contains(inFilter.Get())) return VFW_E_NOT_IN_GRAPH;
  // Given A -> B -> C, joining C's output to A's input is refused: the walk from C reaches B and
  // then A, the filter about to be fed.
  if (SameObject(outFilter.Get(), inFilter.Get()) || IsUpstreamOf(inFilter.Get(), ppinOut)) return VFW_E_CIRCULAR_GRAPH;
  return ppinOut->Connect(ppinIn, pmt);
}

bool TFilterGraph::IsUpstreamOf(IBaseFilter* candidate, IPin* pin) {
  // Walks upstream from the pin's filter through its connected inputs.
  std::vector<ComPtr<IBaseFilter>> todo{PinFilter(pin)};
  // Visits each filter once, so branches that meet again upstream are not walked twice and the
  // loop ends.
  std::set<IBaseFilter*> seen;
  while (!todo.empty()) {
    ComPtr<IBaseFilter> f = todo.back();
    todo.pop_back();
    if (!f || !seen.insert(f.Get()).second) continue;
    if (SameObject(f.Get(), candidate)) return true;
    for (auto& in : FilterPins(f.Get(), PINDIR_INPUT))
      if (auto peer = ConnectedPeer(in.Get())) todo.push_back(PinFilter(peer.Get()));
  }
  return false;
}

// Breaks only this pin's side. The peer stays connected until it gets its own call, as
// RemoveFilter and ReconnectEx do.
HRESULT TFilterGraph::Disconnect(IPin* ppin) {
  if (!ppin) return E_POINTER;
  TBCAutoLock l(&FLock);
  return ppin->Disconnect();
}

HRESULT TFilterGraph::Reconnect(IPin* ppin) { return ReconnectEx(ppin, nullptr); }

HRESULT TFilterGraph::ReconnectEx(IPin* ppin, const AM_MEDIA_TYPE* pmt) {
  if (!ppin) return E_POINTER;
  TBCAutoLock l(&FLock);
  auto peer = ConnectedPeer(ppin);
  if (!peer) return VFW_E_NOT_CONNECTED;
  // The caller may pass either end of the connection; Connect has to be called on the output pin.
  IPin* out = PinDirectionIs(ppin, PINDIR_OUTPUT) ? ppin : peer.Get();
  IPin* in = out == ppin ? peer.Get() : ppin;
  if (FState != State_Stopped) return ReconnectLive(out, in, pmt);
  TBCMediaType current;
  // Without a requested type, the present one is used again. It has to be read before the
  // disconnect, which ends the connection it belongs to.
  if (!pmt && SUCCEEDED(out->ConnectionMediaType(&current))) pmt = &current;
  // Holds both pins through the disconnect, when the connection no longer keeps them referenced.
  ComPtr<IPin> keepOut(out), keepIn(in);
  out->Disconnect();
  in->Disconnect();
  HRESULT hr = out->Connect(in, pmt);
  if (FAILED(hr) && pmt != &current && current.IsValid()) out->Connect(in, &current);
  return hr;
}

HRESULT TFilterGraph::ReconnectLive(IPin* out, IPin* in, const AM_MEDIA_TYPE* pmt) {
  if (!pmt) return S_OK;  // the same type: nothing changes on a live connection
  // QueryAccept says no with S_FALSE, which is a success code, so the test is against S_OK rather
  // than FAILED.
  if (in->QueryAccept(pmt) != S_OK) return VFW_E_TYPE_NOT_ACCEPTED;
  // Our pins take the type on the live connection; the new type reaches downstream with the
  // next sample, as a type change carried by that sample.
  auto* basePin = dynamic_cast<TBCBasePin*>(out);
  // Only output pins built on TBCBasePin can change type while live; for others the graph has to
  // be stopped first.
  if (!basePin) return VFW_E_NOT_STOPPED;
  if (basePin->CheckMediaType(pmt) != S_OK) return VFW_E_TYPE_NOT_ACCEPTED;
  return basePin->SetMediaType(pmt);
}

HRESULT TFilterGraph::SetLogFile(DWORD_PTR) { return S_OK; }

HRESULT TFilterGraph::Abort() {
  FAbort = true;
  return S_OK;
}

// S_FALSE passes a SUCCEEDED test, so a long operation must compare the result with S_OK to notice
// an abort.
HRESULT TFilterGraph::ShouldOperationContinue() { return FAbort ? S_FALSE : S_OK; }

HRESULT TFilterGraph::AddSourceFilterForMoniker(IMoniker* pMoniker, IBindCtx* pCtx, LPCWSTR lpcwstrFilterName,
                                                IBaseFilter** ppFilter) {
  if (!pMoniker || !ppFilter) return E_POINTER;
  *ppFilter = nullptr;
  ComPtr<IBaseFilter> f;
  HRESULT hr = pMoniker->BindToObject(pCtx, nullptr, IBaseFilter::iid, reinterpret_cast<void**>(f.ReleaseAndGetAddressOf()));
  if (FAILED(hr)) return hr;
  if (!f) return E_FAIL;
  // If adding fails, f releases the newly bound filter on return and ppFilter stays null.
  hr = AddFilter(f.Get(), lpcwstrFilterName);
  if (FAILED(hr)) return hr;
  return f.CopyTo(ppFilter);
}

// IDispatch: no type information; automation is not used by name here.
HRESULT TFilterGraph::GetTypeInfoCount(UINT* p) { return FDispatch.GetTypeInfoCount(p); }
HRESULT TFilterGraph::GetTypeInfo(UINT i, LCID l, ITypeInfo** pp) { return FDispatch.GetTypeInfo(i, l, pp); }
HRESULT TFilterGraph::GetIDsOfNames(REFIID r, LPOLESTR* n, UINT c, LCID l, DISPID* d) {
  return FDispatch.GetIDsOfNames(r, n, c, l, d);
}
HRESULT TFilterGraph::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) { return E_NOTIMPL; }

// Events.
HRESULT TFilterGraph::GetEventHandle(OAEVENT* hEvent) {
  if (!hEvent) return E_POINTER;
  *hEvent = OAEVENT(FEvents.EventHandle()->Handle());
  return S_OK;
}
HRESULT TFilterGraph::GetEvent(LONG* c, LONG_PTR* p1, LONG_PTR* p2, LONG ms) { return FEvents.GetEvent(c, p1, p2, ms); }
// Waiting makes sense only while running; a paused or stopped graph gives VFW_E_WRONG_STATE at
// once. The inner block releases FLock before the wait, so other threads can still stop or control
// the graph meanwhile.
HRESULT TFilterGraph::WaitForCompletion(LONG ms, LONG* code) {
  {
    TBCAutoLock l(&FLock);
    if (FState != State_Running) {
      if (code) *code = 0;
      return VFW_E_WRONG_STATE;
    }
  }
  return FEvents.WaitForCompletion(ms, code);
}
HRESULT TFilterGraph::CancelDefaultHandling(LONG code) { return FEvents.CancelDefaultHandling(code); }
HRESULT TFilterGraph::RestoreDefaultHandling(LONG code) { return FEvents.RestoreDefaultHandling(code); }
HRESULT TFilterGraph::FreeEventParams(LONG code, LONG_PTR p1, LONG_PTR p2) {
  // Only these events carry allocated text.
  if (code == EC_OLE_EVENT) {
    // SysFreeString accepts null, so an event with one or both texts absent needs no check.
    SysFreeString(reinterpret_cast<BSTR>(p1));
    SysFreeString(reinterpret_cast<BSTR>(p2));
  }
  return S_OK;
}
HRESULT TFilterGraph::SetNotifyWindow(OAHWND hwnd, LONG msg, LONG_PTR instance) {
  FEvents.SetNotifyWindow(hwnd, msg, instance);
  return S_OK;
}
HRESULT TFilterGraph::SetNotifyFlags(LONG flags) {
  // AM_MEDIAEVENT_NONOTIFY is the one flag allowed; any other bit rejects the call and leaves the
  // flags unchanged.
  if (flags & ~AM_MEDIAEVENT_NONOTIFY) return E_INVALIDARG;
  FEvents.SetNotifyFlags(flags);
  return S_OK;
}
HRESULT TFilterGraph::GetNotifyFlags(LONG* flags) {
  if (!flags) return E_POINTER;
  *flags = FEvents.NotifyFlags();
  return S_OK;
}
// Does not take FLock, so a filter's thread can post an event here while another thread holds the
// graph lock.
HRESULT TFilterGraph::Notify(LONG code, LONG_PTR p1, LONG_PTR p2) {
  FEvents.Notify(code, p1, p2);
  return S_OK;
}

// Forwarding to the renderers.
template <class I, class F>
HRESULT TFilterGraph::Forward(F&& call) {
  // The filters are copied with references under the lock, and the call itself runs without it, so
  // a renderer that blocks or waits on another thread does not hold up the graph. The newest
  // filter having the interface decides: its result is returned even when it is a failure, and no
  // other filter is tried.
  std::vector<ComPtr<IBaseFilter>> filters;
  {
    TBCAutoLock l(&FLock);
    for (auto it = FFilters.rbegin(); it != FFilters.rend(); ++it) filters.push_back(it->filter);
  }
  for (auto& f : filters) {
    ComPtr<I> p;
    if (SUCCEEDED(f->QueryInterface(I::iid, reinterpret_cast<void**>(p.ReleaseAndGetAddressOf()))) && p)
      return call(p.Get());
  }
  return E_NOTIMPL;
}

// Every entry in the .def list becomes one method body here. The header expands the same list into
// the declarations, so a new entry adds both and the two cannot drift apart.
#define ZUV_GRAPH_FORWARD(I, name, params, args) \
  HRESULT TFilterGraph::name params { return Forward<I>([&](I* p) { return p->name args; }); }
#include "platform/dshow/graph/GraphForwarding.def"
#undef ZUV_GRAPH_FORWARD

HRESULT TFilterGraph::get_FilterCollection(IDispatch**) { return E_NOTIMPL; }
HRESULT TFilterGraph::get_RegFilterCollection(IDispatch**) { return E_NOTIMPL; }
HRESULT TFilterGraph::AddSourceFilter(BSTR strFilename, IDispatch** ppUnk) {
  if (ppUnk) *ppUnk = nullptr;
  ComPtr<IBaseFilter> f;
  return AddSourceFilter(reinterpret_cast<LPCWSTR>(strFilename), reinterpret_cast<LPCWSTR>(strFilename),
                         f.ReleaseAndGetAddressOf());
}
HRESULT TFilterGraph::RenderFile(BSTR strFilename) {
  // The second argument selects the LPCWSTR overload, so this does not call itself.
  return RenderFile(reinterpret_cast<LPCWSTR>(strFilename), nullptr);
}

HRESULT CreateFilterGraph(IUnknown* outer, REFIID riid, void** ppv) {
  return CreateInstanceOf<TFilterGraph>(outer, riid, ppv);
}
