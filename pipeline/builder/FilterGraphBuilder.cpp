/*
 * Wraps the system filter graph manager so that the graph filters see is this facade and
 * connection requests run through the custom builder. AddFilter makes each filter join the facade;
 * from then on a filter's Connect or Render call arrives here and goes to FGraphRender, while
 * ConnectDirect is checked for loops and handed to FFilterGraph. Both members are set in the
 * constructor and emptied by FreeGraphBuilder, so the methods test them for null before use.
 * Operations nest, for example Render calls RenderEx, which calls Connect, so one thread takes
 * FLock several times.
 */
#include "pipeline/builder/FilterGraphBuilder.h"

#include <set>
#include <unistd.h>
#include "pipeline/builder/DVDGraphBuilder.h"
#include "pipeline/dshowutil/PinHelpers.h"
#include "platform/com/ClassTable.h"
#include "platform/com/RunningObjectTable.h"
#include "platform/dshow/MediaGuids.h"
#include "platform/vcl/Exceptions.h"

namespace {

// The snapshot holds a reference to each pin, so a loop over it is not upset when connections
// change on the way.
std::vector<ComPtr<IPin>> pinsOf(IBaseFilter* filter) { return TDSPinList(filter).Snapshot(); }

// COM guarantees one IUnknown pointer per object, whichever interface it is asked through, so
// these pointers can be compared to tell whether two filters are the same. The result is borrowed:
// it carries no reference and is valid only while p is held.
IUnknown* identity(IUnknown* p) {
  if (!p) return nullptr;
  IUnknown* unk = nullptr;
  p->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unk));
  if (unk) unk->Release();  // the object keeps living through p
  return unk;
}

// A filter with IAMFilterMiscFlags decides by its own flag alone. Otherwise one pin that reports
// zero internal connections is enough, since data entering there leaves through no other pin. A
// filter without pins, or whose pins all fail the query, does not count as a renderer.
bool isRenderer(IBaseFilter* filter) {
  ComPtr<IAMFilterMiscFlags> flags;
  if (SUCCEEDED(filter->QueryInterface(IAMFilterMiscFlags::iid, reinterpret_cast<void**>(flags.ReleaseAndGetAddressOf()))) &&
      flags)
    return (flags->GetMiscFlags() & AM_FILTER_MISC_FLAGS_IS_RENDERER) != 0;
  for (auto& pin : pinsOf(filter)) {
    // Room for one pin is enough, as the question is just whether n comes back as 0. A pin that is
    // returned carries a reference and has to be released.
    IPin* room[1] = {nullptr};
    ULONG n = 1;
    if (SUCCEEDED(pin->QueryInternalConnections(room, &n))) {
      if (room[0]) room[0]->Release();
      if (n == 0) return true;
    }
  }
  return false;
}

}  // namespace

TFilterGraphBuilder::TFilterGraphBuilder(bool isDVD) : TBCUnknown(QStringLiteral("TFilterGraphBuilder")) {
  CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_ALL, IGraphBuilder::iid,
                   reinterpret_cast<void**>(FFilterGraph.ReleaseAndGetAddressOf()));
  // The pointer, not the result code, decides whether creation worked.
  if (!FFilterGraph) throw Exception("FilterGraph Error");
  IGraphBuilder* self = static_cast<IGraphBuilder2*>(this);
  // The builder's graph reference keeps the facade alive until FreeGraphBuilder.
  NonDelegatingAddRef();
  // The builder receives self while no caller holds a reference yet. Without the raised count, a
  // builder that takes and drops a reference here would destroy the object inside its own
  // constructor.
  FGraphRender = isDVD ? std::make_shared<TDVDGraphBuilder>(self) : std::make_shared<TCustomGraphBuilder>(self);
  NonDelegatingRelease();
}

TFilterGraphBuilder::~TFilterGraphBuilder() {
  FLock.Lock();
  FreeGraphBuilder();
  FLock.Unlock();
}

// The order decides who answers. The facade's own graph interfaces come first, so asking for one
// of those four ids never yields the manager's Connect or Render. Other ids go to the manager, and
// IGetCustomGraphBuilder is tried last. After FreeGraphBuilder the facade's own interfaces are
// still answered.
HRESULT TFilterGraphBuilder::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  // The facade is its own identity: IUnknown never comes from the wrapped manager.
  if (riid == IID_IUnknown) return TBCUnknown::NonDelegatingQueryInterface(riid, ppv);
  if (riid == IFilterGraph::iid || riid == IGraphBuilder::iid || riid == IFilterGraph2::iid ||
      riid == IGraphBuilder2::iid)
    return GetInterface(static_cast<IGraphBuilder2*>(this), ppv);
  if (FFilterGraph && SUCCEEDED(FFilterGraph->QueryInterface(riid, ppv)) && *ppv) return S_OK;
  if (riid == IGetCustomGraphBuilder::iid) return GetInterface(static_cast<IGetCustomGraphBuilder*>(this), ppv);
  return E_NOINTERFACE;
}

// Holds FLock for the whole of f, including calls back into this class, and lets it go on each way
// out, exceptions included.
template <class F>
HRESULT TFilterGraphBuilder::locked(F&& f) {
  TBCAutoLock lock(&FLock);
  return f();
}

// The manager adds the filter first, which settles its name; then the filter is moved over to the
// facade. The code returned on success is that of the final JoinFilterGraph.
HRESULT TFilterGraphBuilder::AddFilter(IBaseFilter* pFilter, LPCWSTR pName) {
  return locked([&] {
    if (!FFilterGraph) return E_UNEXPECTED;
    HRESULT hr = FFilterGraph->AddFilter(pFilter, pName);
    if (FAILED(hr)) return hr;
    // The filter sees the facade as its graph.
    FILTER_INFO info{};
    QString name;
    // The name is read back because the manager may have altered it to keep names unique.
    // QueryFilterInfo also hands out a counted reference to the graph, which is released here.
    if (SUCCEEDED(pFilter->QueryFilterInfo(&info))) {
      if (info.pGraph) info.pGraph->Release();
      name = WCharsToString(info.achName);
    }
    // The filter leaves the manager's graph pointer before it gets the facade's. After this, a
    // filter that calls its graph reaches the methods of this class.
    pFilter->JoinFilterGraph(nullptr, nullptr);
    return pFilter->JoinFilterGraph(static_cast<IGraphBuilder2*>(this),
                                    name.isEmpty() ? pName : reinterpret_cast<LPCWSTR>(name.utf16()));
  });
}

// Passes one call to the manager under the lock. With the manager gone the result is E_UNEXPECTED
// and output arguments stay untouched.
#define ZUV_FORWARD_LOCKED(call) \
  return locked([&] { return FFilterGraph ? FFilterGraph->call : E_UNEXPECTED; })

HRESULT TFilterGraphBuilder::RemoveFilter(IBaseFilter* pFilter) { ZUV_FORWARD_LOCKED(RemoveFilter(pFilter)); }
HRESULT TFilterGraphBuilder::FindFilterByName(LPCWSTR pName, IBaseFilter** ppFilter) {
  ZUV_FORWARD_LOCKED(FindFilterByName(pName, ppFilter));
}
HRESULT TFilterGraphBuilder::Reconnect(IPin* ppin) { ZUV_FORWARD_LOCKED(Reconnect(ppin)); }
HRESULT TFilterGraphBuilder::Disconnect(IPin* ppin) { ZUV_FORWARD_LOCKED(Disconnect(ppin)); }
HRESULT TFilterGraphBuilder::SetDefaultSyncSource() { ZUV_FORWARD_LOCKED(SetDefaultSyncSource()); }
HRESULT TFilterGraphBuilder::AddSourceFilter(LPCWSTR file, LPCWSTR name, IBaseFilter** ppFilter) {
  ZUV_FORWARD_LOCKED(AddSourceFilter(file, name, ppFilter));
}
HRESULT TFilterGraphBuilder::SetLogFile(DWORD_PTR hFile) { ZUV_FORWARD_LOCKED(SetLogFile(hFile)); }
HRESULT TFilterGraphBuilder::Abort() { ZUV_FORWARD_LOCKED(Abort()); }
HRESULT TFilterGraphBuilder::ShouldOperationContinue() { ZUV_FORWARD_LOCKED(ShouldOperationContinue()); }
#undef ZUV_FORWARD_LOCKED

// S_FALSE stands for a missing manager as well as for an exception inside it. It passes SUCCEEDED,
// so callers must compare with S_OK, as RenderEx does.
HRESULT TFilterGraphBuilder::EnumFilters(IEnumFilters** ppEnum) {
  if (ppEnum) *ppEnum = nullptr;
  if (!FFilterGraph) return S_FALSE;
  try {
    return FFilterGraph->EnumFilters(ppEnum);
  } catch (...) {
    return S_FALSE;
  }
}

// Walks upstream through every connected input pin, not only the first.
bool TFilterGraphBuilder::createsCycle(IPin* ppinOut, IPin* ppinIn) {
  // A loop would arise if the filter owning the input pin already feeds the one owning the output
  // pin. With A -> B -> C, joining C's output to A's input starts at C, goes up to B and then to
  // A, the goal, so the answer is true. Joining two pins of one filter is caught at the first
  // step.
  ComPtr<IBaseFilter> target = GetFilterFromPin(ppinIn);
  ComPtr<IBaseFilter> start = GetFilterFromPin(ppinOut);
  // A pin without an owning filter cannot be followed, so the request passes and the manager
  // decides.
  if (!target || !start) return false;
  IUnknown* goal = identity(target.Get());
  std::set<IUnknown*> seen;
  std::vector<ComPtr<IBaseFilter>> todo{start};
  while (!todo.empty()) {
    ComPtr<IBaseFilter> f = todo.back();
    todo.pop_back();
    IUnknown* id = identity(f.Get());
    if (id == goal) return true;
    // A filter reached by two routes, as when branches meet again, is expanded once. This also
    // ends the walk if the graph already holds a loop.
    if (!seen.insert(id).second) continue;
    for (auto& pin : pinsOf(f.Get())) {
      if (CheckPinDirection(pin.Get(), PINDIR_INPUT) != S_OK) continue;
      ComPtr<IPin> peer;
      if (FAILED(pin->ConnectedTo(peer.ReleaseAndGetAddressOf())) || !peer) continue;
      if (auto up = GetFilterFromPin(peer.Get())) todo.push_back(up);
    }
  }
  return false;
}

HRESULT TFilterGraphBuilder::ConnectDirect(IPin* ppinOut, IPin* ppinIn, const AM_MEDIA_TYPE* pmt) {
  return locked([&] {
    if (!FFilterGraph) return E_UNEXPECTED;
    // Checked before the manager sees the pins, so a refused connection leaves the graph as it
    // was.
    if (createsCycle(ppinOut, ppinIn)) return VFW_E_CIRCULAR_GRAPH;
    return FFilterGraph->ConnectDirect(ppinOut, ppinIn, pmt);
  });
}

// A null ppinIn leaves it to the builder to find what goes downstream; RenderEx uses that form.
HRESULT TFilterGraphBuilder::Connect(IPin* ppinOut, IPin* ppinIn) {
  return locked([&] { return FGraphRender ? FGraphRender->Render(ppinOut, ppinIn) : E_UNEXPECTED; });
}

HRESULT TFilterGraphBuilder::Render(IPin* ppinOut) {
  return locked([&] { return RenderEx(ppinOut, 0, nullptr); });
}

// Files are not opened through this method: both arguments are ignored and the call fails at once.
HRESULT TFilterGraphBuilder::RenderFile(LPCWSTR, LPCWSTR) { return E_FAIL; }

// A missing manager and one without IFilterGraph2 both give E_NOTIMPL, and ppFilter is then left
// as it was.
HRESULT TFilterGraphBuilder::AddSourceFilterForMoniker(IMoniker* pMoniker, IBindCtx* pCtx, LPCWSTR name,
                                                       IBaseFilter** ppFilter) {
  return locked([&] {
    auto g2 = ComPtr<IFilterGraph2>();
    if (!FFilterGraph || FAILED(FFilterGraph->QueryInterface(IFilterGraph2::iid, reinterpret_cast<void**>(g2.ReleaseAndGetAddressOf()))) || !g2)
      return E_NOTIMPL;
    return g2->AddSourceFilterForMoniker(pMoniker, pCtx, name, ppFilter);
  });
}

HRESULT TFilterGraphBuilder::ReconnectEx(IPin* ppin, const AM_MEDIA_TYPE* pmt) {
  return locked([&] {
    auto g2 = ComPtr<IFilterGraph2>();
    if (!FFilterGraph || FAILED(FFilterGraph->QueryInterface(IFilterGraph2::iid, reinterpret_cast<void**>(g2.ReleaseAndGetAddressOf()))) || !g2)
      return E_NOTIMPL;
    return g2->ReconnectEx(ppin, pmt);
  });
}

// Takes either no flag or the one that limits rendering to renderers already in the graph;
// pvContext must be null. Without the flag this is an ordinary render through the builder. With
// it, pPinOut is offered to each renderer in turn until one connects.
HRESULT TFilterGraphBuilder::RenderEx(IPin* pPinOut, DWORD dwFlags, DWORD* pvContext) {
  return locked([&] {
    if (!pPinOut || (dwFlags != 0 && dwFlags != AM_RENDEREX_RENDERTOEXISTINGRENDERERS) || pvContext)
      return E_INVALIDARG;
    if (dwFlags == 0) return Connect(pPinOut, nullptr);
    // Collected before the first attempt, because connecting can add filters and an enumerator
    // goes out of step when the graph changes.
    std::vector<ComPtr<IBaseFilter>> renderers;
    ComPtr<IEnumFilters> e;
    if (EnumFilters(e.ReleaseAndGetAddressOf()) == S_OK && e) {
      IBaseFilter* f = nullptr;
      while (e->Next(1, &f, nullptr) == S_OK) {
        ComPtr<IBaseFilter> filter;
        filter.Attach(f);
        if (isRenderer(filter.Get())) renderers.push_back(filter);
      }
    }
    // Stands when the graph has no renderer; otherwise the caller gets the first success or the
    // last failure.
    HRESULT hr = VFW_E_CANNOT_RENDER;
    for (auto& r : renderers) {
      hr = ConnectFilter2(pPinOut, r.Get());
      if (SUCCEEDED(hr)) break;
    }
    return hr;
  });
}

HRESULT TFilterGraphBuilder::IsPinDirection(IPin* pPin, PIN_DIRECTION dir) {
  return locked([&] { return CheckPinDirection(pPin, dir); });
}

HRESULT TFilterGraphBuilder::IsPinConnected(IPin* pPin) {
  return locked([&] { return CheckPinConnected(pPin); });
}

HRESULT TFilterGraphBuilder::ConnectFilter1(IBaseFilter* pBF, IPin* pPinIn) {
  return locked([&] { return FGraphRender ? FGraphRender->Render(pBF, pPinIn) : E_UNEXPECTED; });
}

// Tries the filter's free input pins in their order and keeps the first that connects. With direct
// set the two pins are joined using pmt; otherwise the request goes to the builder and pmt is not
// used. If no pin connects, the separate error codes give way to VFW_E_CANNOT_CONNECT.
HRESULT TFilterGraphBuilder::connectToFilter(IPin* pPinOut, IBaseFilter* pBF, const AM_MEDIA_TYPE* pmt, bool direct) {
  if (!pPinOut || !pBF) return E_POINTER;
  if (CheckPinDirection(pPinOut, PINDIR_OUTPUT) != S_OK) return VFW_E_INVALID_DIRECTION;
  ComPtr<IEnumPins> e;
  if (FAILED(pBF->EnumPins(e.ReleaseAndGetAddressOf())) || !e) return VFW_E_CANNOT_CONNECT;
  IPin* p = nullptr;
  while (e->Next(1, &p, nullptr) == S_OK) {
    ComPtr<IPin> pin;
    pin.Attach(p);
    // A leading ~ is the DirectShow naming convention for pins that are not to be rendered
    // automatically.
    if (CheckPinDirection(pin.Get(), PINDIR_INPUT) != S_OK || GetPinName(pin.Get()).startsWith(u'~') ||
        CheckPinConnected(pin.Get()) == S_OK)
      continue;
    const HRESULT hr = direct ? ConnectDirect(pPinOut, pin.Get(), pmt) : Connect(pPinOut, pin.Get());
    if (SUCCEEDED(hr)) return hr;
  }
  return VFW_E_CANNOT_CONNECT;
}

HRESULT TFilterGraphBuilder::ConnectFilter2(IPin* pPinOut, IBaseFilter* pBF) {
  return locked([&] { return connectToFilter(pPinOut, pBF, nullptr, false); });
}

HRESULT TFilterGraphBuilder::ConnectFilterDirect(IPin* pPinOut, IBaseFilter* pBF, const AM_MEDIA_TYPE* pmt) {
  return locked([&] { return connectToFilter(pPinOut, pBF, pmt, true); });
}

// Removes what is fed by a filter or an output pin, but keeps the starting filter. For Source -> A
// -> B, started at Source, the walk goes down to B first: A's link to B is undone and B removed,
// then the same happens to A. Input pins and unconnected pins return S_OK with nothing done, which
// ends the recursion.
HRESULT TFilterGraphBuilder::NukeDownstream(IUnknown* pUnk) {
  return locked([&] {
    if (!pUnk) return E_INVALIDARG;
    ComPtr<IBaseFilter> filter;
    ComPtr<IPin> pin;
    if (SUCCEEDED(pUnk->QueryInterface(IBaseFilter::iid, reinterpret_cast<void**>(filter.ReleaseAndGetAddressOf()))) &&
        filter) {
      for (auto& p : pinsOf(filter.Get())) NukeDownstream(p.Get());
      return S_OK;
    }
    if (FAILED(pUnk->QueryInterface(IPin::iid, reinterpret_cast<void**>(pin.ReleaseAndGetAddressOf()))) || !pin)
      return E_INVALIDARG;
    if (CheckPinDirection(pin.Get(), PINDIR_OUTPUT) != S_OK || CheckPinConnected(pin.Get()) != S_OK) return S_OK;
    ComPtr<IPin> peer;
    pin->ConnectedTo(peer.ReleaseAndGetAddressOf());
    if (auto below = peer ? GetFilterFromPin(peer.Get()) : ComPtr<IBaseFilter>()) {
      // The deeper part goes first, as its links must still exist for the walk to find it. Both
      // ends then need a Disconnect, because each pin keeps its own record of the connection.
      NukeDownstream(below.Get());
      Disconnect(peer.Get());
      Disconnect(pin.Get());
      RemoveFilter(below.Get());
    }
    return S_OK;
  });
}

// The last argument is ignored, and the output is cleared before the builder is asked.
HRESULT TFilterGraphBuilder::FindInterface(REFIID iid, void** ppv, BOOL) {
  return locked([&] {
    if (ppv) *ppv = nullptr;
    return FGraphRender ? FGraphRender->FindInterface(iid, ppv) : E_UNEXPECTED;
  });
}

HRESULT TFilterGraphBuilder::AddToROT() {
  return locked([&] {
    if (FRegister) return S_FALSE;
    ComPtr<IRunningObjectTable> rot;
    HRESULT hr = GetRunningObjectTable(0, rot.ReleaseAndGetAddressOf());
    if (FAILED(hr)) return hr;
    // The name holds the address of the IFilterGraph pointer and the process id in hexadecimal,
    // which tells several graphs apart; process 4660 appears as pid 00001234.
    const QString item = QString::asprintf("FilterGraph %08p pid %08x", static_cast<void*>(static_cast<IFilterGraph*>(
                                                                              static_cast<IGraphBuilder2*>(this))),
                                           unsigned(getpid()));
    ComPtr<IMoniker> moniker;
    if (FAILED(CreateItemMoniker(u"!", reinterpret_cast<LPCOLESTR>(item.utf16()), moniker.ReleaseAndGetAddressOf())))
      return hr;
    return rot->Register(1, static_cast<IGraphBuilder2*>(this), moniker.Get(), &FRegister);
  });
}

HRESULT TFilterGraphBuilder::RemoveFromROT() {
  return locked([&] {
    if (!FRegister) return S_FALSE;
    ComPtr<IRunningObjectTable> rot;
    HRESULT hr = GetRunningObjectTable(0, rot.ReleaseAndGetAddressOf());
    if (FAILED(hr)) return hr;
    hr = rot->Revoke(FRegister);
    // Kept when the revoke fails, so a later call can try the same entry again.
    if (SUCCEEDED(hr)) FRegister = 0;
    return hr;
  });
}

// Null is accepted; Connect, ConnectFilter1 and FindInterface then return E_UNEXPECTED until
// another builder is set.
HRESULT TFilterGraphBuilder::SetCustomGraphBuilder(PCustomGraphBuilder Builder) {
  FGraphRender = std::move(Builder);
  return S_OK;
}

// Both members are emptied before anything is released, so code that calls back into the facade
// during the teardown finds null there. The facade's share in the builder goes first, while the
// graph is still held.
HRESULT TFilterGraphBuilder::FreeGraphBuilder() {
  ComPtr<IGraphBuilder> graph = std::move(FFilterGraph);
  PCustomGraphBuilder builder = std::move(FGraphRender);
  // The builder may hold the last reference to this facade; keep it alive until done.
  NonDelegatingAddRef();
  builder.reset();
  graph.Reset();
  // May destroy the facade, so no member is used after it. A lock guard in this method would end
  // up unlocking an FLock that no longer exists.
  NonDelegatingRelease();
  return S_OK;
}

// The lock stays held after the return. Each call needs an UnlockGraph from the same thread, or
// the locked methods block for other threads.
HRESULT TFilterGraphBuilder::LockGraph() {
  FLock.Lock();
  return S_OK;
}

HRESULT TFilterGraphBuilder::UnlockGraph() {
  FLock.Unlock();
  return S_OK;
}

ComPtr<IGraphBuilder> CreateFilterGraphBuilder(bool isDVD) {
  try {
    auto* facade = new TFilterGraphBuilder(isDVD);
    ComPtr<IGraphBuilder> g;
    // This temporary reference covers the query, which adds the one that g keeps; it is dropped
    // again right after.
    facade->NonDelegatingAddRef();
    facade->NonDelegatingQueryInterface(IGraphBuilder::iid, reinterpret_cast<void**>(g.ReleaseAndGetAddressOf()));
    facade->NonDelegatingRelease();
    return g;
  } catch (const Exception&) {
    return {};
  }
}
