// Intelligent connect of the filter graph manager: Connect, Render, RenderEx, RenderFile and
// AddSourceFilter. Candidates come from the filter mapper (merit above MERIT_DO_NOT_USE, highest
// first); a candidate that leads nowhere is taken out of the graph again.
#include <QFileInfo>
#include "platform/com/ClassTable.h"
#include "platform/com/ClassesRootValues.h"
#include "platform/com/PropertyBag.h"
#include "platform/dshow/MediaGuids.h"
#include "platform/dshow/MediaType.h"
#include "platform/dshow/graph/FilterGraph.h"
#include "platform/dshow/graph/PinUtil.h"
#include "platform/win32/LocalFiles.h"

namespace {
// Deep enough for source, splitter, parser, decoder, converter and renderer.
constexpr int kMaxDepth = 8;

// A null filter means that binding failed; the name may be empty, since it is only a label for
// AddFilter.
struct TCandidate {
  ComPtr<IBaseFilter> filter;
  QString name;
};

// Lists filters that could take what the output pin offers, best first. Any failure gives an empty
// list, which callers treat as having no candidates. With outputNeeded, filters registered without
// an output pin are left out.
std::vector<ComPtr<IMoniker>> mapperCandidates(IPin* out, bool outputNeeded) {
  std::vector<ComPtr<IMoniker>> found;
  ComPtr<IFilterMapper2> mapper;
  if (FAILED(CoCreateInstance(CLSID_FilterMapper2, nullptr, CLSCTX_INPROC_SERVER, IFilterMapper2::iid,
                              reinterpret_cast<void**>(mapper.ReleaseAndGetAddressOf()))))
    return found;
  std::vector<GUID> types;
  for (auto& [major, sub] : PinTypePairs(out)) {
    types.push_back(major);
    types.push_back(sub);
  }
  // A pin that offers no types is asked for with a wildcard pair, which fits whatever types an
  // input pin has registered.
  if (types.empty()) types = {GUID_NULL, GUID_NULL};
  ComPtr<IEnumMoniker> e;
  // The mapper accepts a merit equal to the minimum, so the + 1 is what shuts out filters at
  // exactly MERIT_DO_NOT_USE.
  if (FAILED(mapper->EnumMatchingFilters(e.ReleaseAndGetAddressOf(), 0, FALSE, MERIT_DO_NOT_USE + 1, TRUE,
                                         DWORD(types.size() / 2), types.data(), nullptr, nullptr, FALSE,
                                         outputNeeded ? TRUE : FALSE, 0, nullptr, nullptr, nullptr)) ||
      !e)
    return found;
  // Bounded, so an enumerator that never reports its end cannot hang the graph.
  for (int guard = 0; guard < 1024; ++guard) {
    IMoniker* m = nullptr;
    ULONG got = 0;
    if (e->Next(1, &m, &got) != S_OK || !m) break;
    ComPtr<IMoniker> mk;
    // Takes over the reference that Next handed out; assigning instead would add a second one and
    // leak the moniker.
    mk.Attach(m);
    found.push_back(mk);
  }
  return found;
}

// Creates the filter itself, not just a description of it, so the candidate's pins and class id
// can be examined before it joins the graph.
TCandidate bindCandidate(IMoniker* m) {
  TCandidate c;
  ComPtr<IPropertyBag> bag;
  if (SUCCEEDED(m->BindToStorage(nullptr, nullptr, IPropertyBag::iid, reinterpret_cast<void**>(bag.ReleaseAndGetAddressOf()))) && bag) {
    VARIANT v;
    std::u16string key = u"FriendlyName";
    if (SUCCEEDED(bag->Read(reinterpret_cast<LPCOLESTR>(key.c_str()), &v, nullptr)) && v.vt == VT_BSTR) c.name = v.bstrVal;
  }
  if (FAILED(m->BindToObject(nullptr, nullptr, IBaseFilter::iid, reinterpret_cast<void**>(c.filter.ReleaseAndGetAddressOf()))))
    c.filter.Reset();
  return c;
}

// Gives GUID_NULL for a null filter or one that does not tell its class. Two such filters
// therefore compare as the same class.
CLSID classOf(IBaseFilter* f) {
  CLSID id = GUID_NULL;
  if (f) f->GetClassID(&id);
  return id;
}

bool isUnrenderedPin(IPin* pin) {
  // Pins whose name starts with "~" are not meant to be rendered.
  PIN_INFO info{};
  if (FAILED(pin->QueryPinInfo(&info))) return false;
  // QueryPinInfo returns the owning filter with a reference, which has to be given back.
  if (info.pFilter) info.pFilter->Release();
  return info.achName[0] == u'~';
}
}  // namespace

// Tries the free input pins in turn and stops at the first that connects. A circular graph is
// reported in preference to the general failure, which also covers a filter with no free input.
HRESULT TFilterGraph::TryConnectToFilter(IPin* out, IBaseFilter* filter, const AM_MEDIA_TYPE* pmt) {
  HRESULT failure = VFW_E_CANNOT_CONNECT;
  for (auto& in : FilterPins(filter, PINDIR_INPUT)) {
    if (ConnectedPeer(in.Get())) continue;
    HRESULT hr = ConnectDirect(out, in.Get(), pmt);
    if (SUCCEEDED(hr)) return hr;
    if (hr == VFW_E_CIRCULAR_GRAPH) failure = hr;
  }
  return failure;
}

HRESULT TFilterGraph::Connect(IPin* ppinOut, IPin* ppinIn) {
  if (!ppinOut || !ppinIn) return E_POINTER;
  TBCAutoLock l(&FLock);
  if (!PinDirectionIs(ppinOut, PINDIR_OUTPUT) || !PinDirectionIs(ppinIn, PINDIR_INPUT)) return VFW_E_INVALID_DIRECTION;
  if (ConnectedPeer(ppinOut) || ConnectedPeer(ppinIn)) return VFW_E_ALREADY_CONNECTED;
  HRESULT hr = ConnectDirect(ppinOut, ppinIn, nullptr);
  // Putting filters in between cures neither a pin outside the graph nor a loop, so these results
  // are final.
  if (SUCCEEDED(hr) || hr == VFW_E_NOT_IN_GRAPH || hr == VFW_E_CIRCULAR_GRAPH) return hr;
  return ConnectViaMapper(ppinOut, ppinIn, 0);
}

// Searches depth first for a chain of filters from out to in, adding each candidate to the graph
// while it is tried. Depths 0 to 7 may each add one filter, so at most eight end up between the
// two pins. The caller holds FLock.
HRESULT TFilterGraph::ConnectViaMapper(IPin* out, IPin* in, int depth) {
  if (depth >= kMaxDepth || FAbort) return VFW_E_CANNOT_CONNECT;
  const CLSID outClass = classOf(PinFilter(out).Get());
  const CLSID inClass = classOf(PinFilter(in).Get());
  for (auto& m : mapperCandidates(out, true)) {
    TCandidate c = bindCandidate(m.Get());
    if (!c.filter) continue;
    const CLSID id = classOf(c.filter.Get());
    // A candidate of the same class as either neighbour is passed over, so a filter is not chained
    // to its own kind.
    if (id == outClass || id == inClass) continue;
    if (FAILED(AddFilter(c.filter.Get(), reinterpret_cast<LPCWSTR>(c.name.utf16())))) continue;
    if (SUCCEEDED(TryConnectToFilter(out, c.filter.Get(), nullptr))) {
      for (auto& next : FilterPins(c.filter.Get(), PINDIR_OUTPUT)) {
        if (ConnectedPeer(next.Get())) continue;
        // The direct connection is tried before a deeper search, which keeps the chain short for
        // this candidate.
        if (SUCCEEDED(ConnectDirect(next.Get(), in, nullptr)) ||
            SUCCEEDED(ConnectViaMapper(next.Get(), in, depth + 1)))
          return S_OK;
      }
    }
    // Reached when the candidate refused the pin or none of its outputs led to the target. It must
    // go before the next one is tried, so that out is free again.
    RemoveFilter(c.filter.Get());
  }
  return VFW_E_CANNOT_CONNECT;
}

HRESULT TFilterGraph::Render(IPin* ppinOut) {
  if (!ppinOut) return E_POINTER;
  TBCAutoLock l(&FLock);
  return RenderPin(ppinOut, false, 0);
}

HRESULT TFilterGraph::RenderEx(IPin* pPinOut, DWORD dwFlags, DWORD* pvContext) {
  if (!pPinOut) return E_POINTER;
  if (dwFlags & ~AM_RENDEREX_RENDERTOEXISTINGRENDERERS) return E_INVALIDARG;
  // A context is not supported, so the pointer has to be null.
  if (pvContext) return E_INVALIDARG;
  TBCAutoLock l(&FLock);
  return RenderPin(pPinOut, (dwFlags & AM_RENDEREX_RENDERTOEXISTINGRENDERERS) != 0, 0);
}

// Looks for a home for the pin among filters in the graph, then among the mapper's candidates,
// then in the fallback renderer. It recurses through RenderFilterOutputs: a pin at depth 0 leads
// to its new neighbour's outputs at depth 1, and so on up to kMaxDepth. A partial render further
// down counts as success and ends the search. The caller holds FLock.
HRESULT TFilterGraph::RenderPin(IPin* out, bool existingRenderersOnly, int depth) {
  if (!PinDirectionIs(out, PINDIR_OUTPUT)) return VFW_E_INVALID_DIRECTION;
  if (ConnectedPeer(out)) return VFW_E_ALREADY_CONNECTED;
  auto own = PinFilter(out);
  if (!own || !Contains(own.Get())) return VFW_E_NOT_IN_GRAPH;
  if (depth >= kMaxDepth || FAbort) return VFW_E_CANNOT_RENDER;

  // Filters already in the graph first, newest first.
  std::vector<ComPtr<IBaseFilter>> present;
  // Works on a copy, because the recursion adds and removes filters and would invalidate an
  // iterator into FFilters.
  for (auto it = FFilters.rbegin(); it != FFilters.rend(); ++it) present.push_back(it->filter);
  for (auto& f : present) {
    // Connecting to the pin's own filter or to one upstream of it would close a loop.
    if (SameObject(f.Get(), own.Get()) || IsUpstreamOf(f.Get(), out)) continue;
    if (FAILED(TryConnectToFilter(out, f.Get(), nullptr))) continue;
    HRESULT hr = RenderFilterOutputs(f.Get(), existingRenderersOnly, depth + 1);
    if (SUCCEEDED(hr)) return hr;
    out->Disconnect();
    if (auto peer = ConnectedPeer(out)) peer->Disconnect();
  }

  const CLSID ownClass = classOf(own.Get());
  // Outputs are not demanded here, since a renderer has none and is a welcome end.
  for (auto& m : mapperCandidates(out, false)) {
    TCandidate c = bindCandidate(m.Get());
    if (!c.filter || classOf(c.filter.Get()) == ownClass) continue;
    const bool terminal = FilterPins(c.filter.Get(), PINDIR_OUTPUT).empty();
    // Only renderers already in the graph may end the chain.
    if (existingRenderersOnly && terminal) continue;
    if (FAILED(AddFilter(c.filter.Get(), reinterpret_cast<LPCWSTR>(c.name.utf16())))) continue;
    if (SUCCEEDED(TryConnectToFilter(out, c.filter.Get(), nullptr))) {
      HRESULT hr = RenderFilterOutputs(c.filter.Get(), existingRenderersOnly, depth + 1);
      if (SUCCEEDED(hr)) return hr;
    }
    RemoveFilter(c.filter.Get());
  }
  // The fallback would be a new renderer, which the caller has ruled out when only existing ones
  // may be used.
  return existingRenderersOnly ? VFW_E_CANNOT_RENDER : RenderToFallback(out);
}

HRESULT TFilterGraph::RenderToFallback(IPin* out) {
  // GUID_NULL means that no fallback has been set; SetFallbackRenderer with that value switches it
  // off again.
  if (FFallbackRenderer == GUID_NULL) return VFW_E_CANNOT_RENDER;
  ComPtr<IBaseFilter> renderer;
  if (FAILED(CoCreateInstance(FFallbackRenderer, nullptr, CLSCTX_INPROC_SERVER, IBaseFilter::iid,
                              reinterpret_cast<void**>(renderer.ReleaseAndGetAddressOf()))))
    return VFW_E_CANNOT_RENDER;
  if (FAILED(AddFilter(renderer.Get(), u"Fallback Renderer"))) return VFW_E_CANNOT_RENDER;
  if (SUCCEEDED(TryConnectToFilter(out, renderer.Get(), nullptr))) {
    // A byte stream that nothing parsed is a file nothing understood, not a stream to end.
    AM_MEDIA_TYPE mt{};
    // The major type is read before FreeMediaType releases what the pin allocated. mt starts
    // zeroed, so freeing it is also fine when the call failed.
    const bool byteStream = SUCCEEDED(out->ConnectionMediaType(&mt)) && mt.majortype == MEDIATYPE_Stream;
    FreeMediaType(mt);
    if (!byteStream) return S_OK;
  }
  RemoveFilter(renderer.Get());
  return VFW_E_CANNOT_RENDER;
}

HRESULT TFilterGraph::SetFallbackRenderer(REFCLSID clsid) {
  TBCAutoLock l(&FLock);
  FFallbackRenderer = clsid;
  return S_OK;
}

// Renders the open outputs of a filter and sums up: 3 of 3 gives S_OK, 2 of 3
// VFW_S_PARTIAL_RENDER, 0 of 3 VFW_E_CANNOT_RENDER. Connected pins and "~" pins are not counted.
HRESULT TFilterGraph::RenderFilterOutputs(IBaseFilter* filter, bool existingRenderersOnly, int depth) {
  int tried = 0, rendered = 0;
  for (auto& pin : FilterPins(filter, PINDIR_OUTPUT)) {
    if (ConnectedPeer(pin.Get()) || isUnrenderedPin(pin.Get())) continue;
    ++tried;
    if (SUCCEEDED(RenderPin(pin.Get(), existingRenderersOnly, depth))) ++rendered;
  }
  // With nothing left to render the chain ends here, which is a success. When only existing
  // renderers may be used, the end must really be a renderer.
  if (tried == 0) return existingRenderersOnly && !IsRendererFilter(filter) ? VFW_E_CANNOT_RENDER : S_OK;
  if (rendered == tried) return S_OK;
  return rendered ? VFW_S_PARTIAL_RENDER : VFW_E_CANNOT_RENDER;
}

HRESULT TFilterGraph::AddSourceFilter(LPCWSTR lpcwstrFileName, LPCWSTR lpcwstrFilterName, IBaseFilter** ppFilter) {
  if (!lpcwstrFileName || !ppFilter) return E_POINTER;
  *ppFilter = nullptr;
  const QString file = WCharsToString(lpcwstrFileName);
  const bool url = file.contains(QStringLiteral("://"));
  if (!url && !FileFacts(file).IsFile) return VFW_E_NOT_FOUND;
  // A source registered for the extension ("Media Type\Extensions\.ext", "Source Filter"),
  // else the file reader for local files and the URL reader for the rest.
  CLSID source = url ? CLSID_URLReader : CLSID_AsyncReader;
  // Takes the part after the last dot, so "a.b.avi" looks up ".avi". A missing or malformed
  // registration leaves the default source in place.
  const QString suffix = QFileInfo(file).suffix();
  if (!suffix.isEmpty()) {
    CLSID registered;
    if (GuidFromString(ReadClassesRootString(QStringLiteral("Media Type\\Extensions\\.") + suffix,
                                             QStringLiteral("Source Filter")),
                       registered))
      source = registered;
  }
  ComPtr<IBaseFilter> filter;
  if (FAILED(CoCreateInstance(source, nullptr, CLSCTX_INPROC_SERVER, IBaseFilter::iid,
                              reinterpret_cast<void**>(filter.ReleaseAndGetAddressOf()))) ||
      !filter)
    return VFW_E_CANNOT_LOAD_SOURCE_FILTER;
  ComPtr<IFileSourceFilter> fs;
  if (FAILED(filter->QueryInterface(IFileSourceFilter::iid, reinterpret_cast<void**>(fs.ReleaseAndGetAddressOf()))) || !fs)
    return VFW_E_CANNOT_LOAD_SOURCE_FILTER;
  // Loaded before it is added, so a source that cannot open its file never enters the graph.
  HRESULT hr = fs->Load(lpcwstrFileName, nullptr);
  if (FAILED(hr)) return hr;
  TBCAutoLock l(&FLock);
  // A null or empty filter name is replaced by the file name.
  hr = AddFilter(filter.Get(), lpcwstrFilterName && *lpcwstrFilterName ? lpcwstrFilterName : lpcwstrFileName);
  if (FAILED(hr)) return hr;
  // The caller gets a reference of its own, besides the one the graph holds.
  filter.CopyTo(ppFilter);
  return hr;
}

HRESULT TFilterGraph::RenderFile(LPCWSTR lpcwstrFile, LPCWSTR) {
  if (!lpcwstrFile) return E_POINTER;
  // AddSourceFilter takes FLock again on this thread, so the lock has to be recursive.
  TBCAutoLock l(&FLock);
  ComPtr<IBaseFilter> source;
  HRESULT hr = AddSourceFilter(lpcwstrFile, lpcwstrFile, source.ReleaseAndGetAddressOf());
  if (FAILED(hr)) return hr;
  hr = RenderFilterOutputs(source.Get(), false, 0);
  // A source without outputs would pass as S_OK in RenderFilterOutputs, as a renderer does, but a
  // file with nothing to play is not rendered.
  if (FilterPins(source.Get(), PINDIR_OUTPUT).empty()) hr = VFW_E_CANNOT_RENDER;
  // A partial render is a success code, so the graph is kept with the streams that did find a
  // renderer.
  if (FAILED(hr)) {
    RemoveFilter(source.Get());
    return hr;
  }
  return hr;
}
