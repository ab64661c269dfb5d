/*
 * Provides fake COM objects for tests that need a filter graph without real filters. A graph lists
 * filters, a filter owns its pins, and connected pins hold references to each other. Enumerators
 * are the exception to test ownership: they are allocated for each call and delete themselves at
 * the last Release. Calls that the fakes do not support return E_NOTIMPL, and public fields let a
 * test set up answers and read counters.
 */
#pragma once
// Small hand-driven filters, pins and a graph for the helper tests. The objects belong to the
// test (they count references but are never deleted by Release), so a test can look at them
// after any call.
#include <gtest/gtest.h>
#include <QString>
#include <algorithm>
#include <functional>
#include <memory>
#include <stdexcept>
#include <set>
#include <vector>
#include "pipeline/dshowutil/DSMediaType.h"
#include "platform/dshow/Interfaces.h"

namespace fake {

// Counts from 0, so a test can compare refs directly with the references it expects to be
// outstanding.
template <class I>
struct Counted : I {
  LONG refs = 0;
  ULONG AddRef() override { return ULONG(++refs); }
  ULONG Release() override { return ULONG(--refs); }
};

// Enumerator over a snapshot; items are handed out with a reference.
template <class IEnum, class Item>
struct Enum final : Counted<IEnum> {
  // Plain pointers without references; the listed objects must outlive the enumerator.
  std::vector<Item*> items;
  size_t pos = 0;
  std::function<std::vector<Item*>()> refresh;  // a live list: read again on Reset
  // The first reference belongs to the caller who receives the new enumerator.
  explicit Enum(std::vector<Item*> v) : items(std::move(v)) { this->refs = 1; }
  ULONG Release() override {
    // The count is copied first because the member is gone after delete.
    LONG r = --this->refs;
    if (r == 0) delete this;
    return ULONG(r);
  }
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (riid == IID_IUnknown || riid == IEnum::iid) {
      *ppv = this;
      this->AddRef();
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  // S_OK means that the full count was delivered. With three items, Next(2) gives two and S_OK,
  // and the following Next(2) gives one and S_FALSE.
  HRESULT Next(ULONG n, Item** out, ULONG* fetched) override {
    ULONG got = 0;
    while (got < n && pos < items.size()) {
      out[got] = items[pos++];
      out[got]->AddRef();
      ++got;
    }
    if (fetched) *fetched = got;
    return got == n ? S_OK : S_FALSE;
  }
  HRESULT Skip(ULONG n) override {
    // The position may run past the end; Next then delivers nothing.
    pos += n;
    return pos <= items.size() ? S_OK : S_FALSE;
  }
  HRESULT Reset() override {
    pos = 0;
    // Without refresh, a Reset walks the same snapshot again. With it, changes to the source
    // become visible here and not in the middle of a walk.
    if (refresh) items = refresh();
    return S_OK;
  }
  HRESULT Clone(IEnum**) override { return E_NOTIMPL; }
};

// Hands out deep copies of the stored types.
struct MediaTypeEnum final : Counted<IEnumMediaTypes> {
  std::vector<AM_MEDIA_TYPE> types;
  size_t pos = 0;
  explicit MediaTypeEnum(std::vector<AM_MEDIA_TYPE> v) : types(std::move(v)) { refs = 1; }
  ULONG Release() override {
    LONG r = --refs;
    if (r == 0) delete this;
    return ULONG(r);
  }
  HRESULT QueryInterface(REFIID, void** ppv) override {
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  HRESULT Next(ULONG n, AM_MEDIA_TYPE** out, ULONG* fetched) override {
    // Each record is a separate allocation that the receiver frees, for instance with
    // DSDeleteMediaType; the stored types stay untouched.
    ULONG got = 0;
    while (got < n && pos < types.size()) out[got++] = DSCreateMediaType(&types[pos++]);
    if (fetched) *fetched = got;
    return got == n ? S_OK : S_FALSE;
  }
  HRESULT Skip(ULONG) override { return E_NOTIMPL; }
  HRESULT Reset() override {
    pos = 0;
    return S_OK;
  }
  HRESULT Clone(IEnumMediaTypes**) override { return E_NOTIMPL; }
};

// Everything else is zero: no format block, no pUnk, a null format type and variable-size samples.
inline AM_MEDIA_TYPE SimpleType(const GUID& major, const GUID& sub) {
  AM_MEDIA_TYPE mt{};
  mt.majortype = major;
  mt.subtype = sub;
  return mt;
}

// Declared early because Pin and Filter refer to each other.
struct Filter;

struct Pin final : Counted<IPin> {
  // A back pointer without a reference; the filter owns the pin, so a counted one would upset the
  // counts that tests check.
  Filter* owner;
  PIN_DIRECTION dir;
  QString name;
  IPin* peer = nullptr;  // holds a reference
  std::vector<AM_MEDIA_TYPE> types;  // without format blocks
  AM_MEDIA_TYPE connectionType{};    // format block owned by the test
  int disconnectCalls = 0;
  std::vector<std::pair<GUID, IUnknown*>> faces;  // further interfaces the pin answers

  Pin(Filter* f, PIN_DIRECTION d, QString n) : owner(f), dir(d), name(std::move(n)) {}
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (riid == IID_IUnknown || riid == IPin::iid) {
      *ppv = static_cast<IPin*>(this);
      AddRef();
      return S_OK;
    }
    // Searched in order, and the first entry with the requested GUID answers. The object behind it
    // gets the reference, not the pin.
    for (auto& [iid, face] : faces) {
      if (iid != riid) continue;
      *ppv = face;
      face->AddRef();
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  HRESULT Connect(IPin* receive, const AM_MEDIA_TYPE*) override {
    if (peer || !receive) return E_FAIL;
    // The other pin is asked first. If it already has a peer it refuses, and this pin stays
    // unconnected, so no half-made connection remains. The media type is not looked at or
    // recorded.
    HRESULT hr = receive->ReceiveConnection(this, nullptr);
    if (FAILED(hr)) return hr;
    peer = receive;
    peer->AddRef();
    return S_OK;
  }
  HRESULT ReceiveConnection(IPin* from, const AM_MEDIA_TYPE*) override {
    if (peer) return E_FAIL;
    peer = from;
    peer->AddRef();
    return S_OK;
  }
  // Undoes this end alone; the peer still points here until it is disconnected itself. The counter
  // also rises for a pin without a peer, which answers S_FALSE.
  HRESULT Disconnect() override {
    ++disconnectCalls;
    if (!peer) return S_FALSE;
    IPin* p = peer;
    peer = nullptr;
    p->Release();
    return S_OK;
  }
  HRESULT ConnectedTo(IPin** out) override {
    *out = peer;
    if (!peer) return E_FAIL;
    peer->AddRef();
    return S_OK;
  }
  HRESULT ConnectionMediaType(AM_MEDIA_TYPE* pmt) override {
    if (!peer) return E_FAIL;
    // A deep copy, so the caller frees its own block and the one owned by the test remains.
    DSCopyMediaType(pmt, &connectionType);
    return S_OK;
  }
  // Defined below Filter, since it calls into the owner and needs the complete type.
  HRESULT QueryPinInfo(PIN_INFO* info) override;
  HRESULT QueryDirection(PIN_DIRECTION* d) override {
    *d = dir;
    return S_OK;
  }
  HRESULT QueryId(LPWSTR*) override { return E_NOTIMPL; }
  HRESULT QueryAccept(const AM_MEDIA_TYPE*) override { return S_OK; }
  HRESULT EnumMediaTypes(IEnumMediaTypes** out) override {
    *out = new MediaTypeEnum(types);
    return S_OK;
  }
  HRESULT QueryInternalConnections(IPin**, ULONG*) override { return E_NOTIMPL; }
  HRESULT EndOfStream() override { return S_OK; }
  HRESULT BeginFlush() override { return S_OK; }
  HRESULT EndFlush() override { return S_OK; }
  HRESULT NewSegment(REFERENCE_TIME, REFERENCE_TIME, double) override { return S_OK; }
};

struct Filter final : Counted<IBaseFilter> {
  QString name;
  CLSID clsid = GUID_NULL;
  std::vector<std::unique_ptr<Pin>> pins;
  // Further interfaces the filter claims; the answer is the filter's own pointer (callers here
  // only test for support).
  std::set<GUID> extra;
  std::vector<std::pair<GUID, IUnknown*>> faces;  // interfaces answered by other objects

  explicit Filter(QString n, CLSID c = GUID_NULL) : name(std::move(n)), clsid(c) {}
  Pin* AddPin(PIN_DIRECTION d, const QString& n = QString()) {
    // The default name uses the number of pins before this one is added, counted over both
    // directions: the first pin is pin0, the next pin1.
    pins.push_back(std::make_unique<Pin>(this, d, n.isEmpty() ? QStringLiteral("pin%1").arg(pins.size()) : n));
    // The pin is on the heap, so this pointer stays good when later pins make the vector grow.
    return pins.back().get();
  }
  Pin* In(int i = 0) { return Nth(PINDIR_INPUT, i); }
  Pin* Out(int i = 0) { return Nth(PINDIR_OUTPUT, i); }
  Pin* Nth(PIN_DIRECTION d, int i) {
    for (auto& p : pins)
      if (p->dir == d && i-- == 0) return p.get();
    return nullptr;
  }

  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (riid == IID_IUnknown || riid == IBaseFilter::iid || riid == IMediaFilter::iid || riid == IPersist::iid ||
        extra.count(riid)) {
      *ppv = static_cast<IBaseFilter*>(this);
      AddRef();
      return S_OK;
    }
    // Unlike extra, these entries lead to objects that really implement the interface, so a caller
    // may use its methods.
    for (auto& [iid, face] : faces) {
      if (iid != riid) continue;
      *ppv = face;
      face->AddRef();
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  HRESULT GetClassID(CLSID* c) override {
    *c = clsid;
    // A filter built without a class ID reports failure, which lets tests cover callers that
    // cannot learn it.
    return clsid == GUID_NULL ? E_FAIL : S_OK;
  }
  HRESULT Stop() override { return S_OK; }
  HRESULT Pause() override { return S_OK; }
  HRESULT Run(REFERENCE_TIME) override { return S_OK; }
  HRESULT GetState(DWORD, FILTER_STATE* s) override {
    *s = State_Stopped;
    return S_OK;
  }
  HRESULT SetSyncSource(IReferenceClock*) override { return S_OK; }
  HRESULT GetSyncSource(IReferenceClock** c) override {
    *c = nullptr;
    return S_OK;
  }
  HRESULT EnumPins(IEnumPins** out) override {
    std::vector<IPin*> v;
    // A snapshot without refresh: pins added later appear in a new enumerator, not after Reset.
    for (auto& p : pins) v.push_back(p.get());
    *out = new Enum<IEnumPins, IPin>(v);
    return S_OK;
  }
  HRESULT FindPin(LPCWSTR, IPin**) override { return E_NOTIMPL; }
  HRESULT QueryFilterInfo(FILTER_INFO* info) override {
    CopyToWChars(info->achName, name);
    // No graph is reported, so the caller has no graph reference to release.
    info->pGraph = nullptr;
    return S_OK;
  }
  HRESULT JoinFilterGraph(IFilterGraph*, LPCWSTR) override { return S_OK; }
  HRESULT QueryVendorInfo(LPWSTR*) override { return E_NOTIMPL; }
};

inline HRESULT Pin::QueryPinInfo(PIN_INFO* info) {
  info->pFilter = owner;
  // The record carries a reference to the filter; a caller that forgets to release pFilter shows
  // up in the owner's refs.
  owner->AddRef();
  info->dir = dir;
  CopyToWChars(info->achName, name);
  return S_OK;
}

// A graph over test-owned filters; Connect and ConnectDirect connect the two pins directly.
struct Graph final : Counted<IGraphBuilder> {
  // In the order of adding, without references; the filters must outlive their stay in the graph.
  std::vector<Filter*> filters;
  int disconnectCalls = 0;
  bool throwOnConnect = false;

  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (riid == IID_IUnknown || riid == IFilterGraph::iid || riid == IGraphBuilder::iid) {
      *ppv = static_cast<IGraphBuilder*>(this);
      AddRef();
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  HRESULT AddFilter(IBaseFilter* f, LPCWSTR) override {
    // The cast is unchecked, so the graph takes fake::Filter objects and no other implementation.
    filters.push_back(static_cast<Filter*>(f));
    return S_OK;
  }
  HRESULT RemoveFilter(IBaseFilter* f) override {
    auto it = std::find(filters.begin(), filters.end(), static_cast<Filter*>(f));
    if (it == filters.end()) return E_FAIL;
    // Takes the filter off the list and leaves its pins connected.
    filters.erase(it);
    return S_OK;
  }
  HRESULT EnumFilters(IEnumFilters** out) override {
    // The lambda keeps the graph's address and reads the current list at each call: once for the
    // first snapshot and again at every Reset. The graph must therefore outlive the enumerator's
    // last Reset.
    auto list = [this] { return std::vector<IBaseFilter*>(filters.begin(), filters.end()); };
    auto* e = new Enum<IEnumFilters, IBaseFilter>(list());
    e->refresh = list;
    *out = e;
    return S_OK;
  }
  HRESULT FindFilterByName(LPCWSTR, IBaseFilter**) override { return E_NOTIMPL; }
  HRESULT ConnectDirect(IPin* out, IPin* in, const AM_MEDIA_TYPE* mt) override {
    // Lets a test see how its caller copes with an exception during connecting; Connect passes
    // through here too.
    if (throwOnConnect) throw std::runtime_error("connect");
    return out->Connect(in, mt);
  }
  HRESULT Reconnect(IPin*) override { return E_NOTIMPL; }
  HRESULT Disconnect(IPin* pin) override {
    ++disconnectCalls;
    // Disconnects the given pin alone, so breaking a connection takes one call for each end.
    return pin->Disconnect();
  }
  HRESULT SetDefaultSyncSource() override { return S_OK; }
  HRESULT Connect(IPin* out, IPin* in) override { return ConnectDirect(out, in, nullptr); }
  HRESULT Render(IPin*) override { return E_NOTIMPL; }
  HRESULT RenderFile(LPCWSTR, LPCWSTR) override { return E_NOTIMPL; }
  HRESULT AddSourceFilter(LPCWSTR, LPCWSTR, IBaseFilter**) override { return E_NOTIMPL; }
  HRESULT SetLogFile(DWORD_PTR) override { return E_NOTIMPL; }
  HRESULT Abort() override { return E_NOTIMPL; }
  HRESULT ShouldOperationContinue() override { return S_OK; }
};

// Connects the pins directly, without a graph. ASSERT_EQ needs a function that returns void, and a
// failure leaves this helper, not the test that called it.
inline void Link(Pin* out, Pin* in) { ASSERT_EQ(out->Connect(in, nullptr), S_OK); }

}  // namespace fake
