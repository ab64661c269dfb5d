/*
 * Finds an interface on a filter or on the filters connected around it, following pin connections
 * rather than the graph's filter list. FindInterface asks the filter itself, then everything
 * upstream, then everything downstream, and the first that answers wins. The graph is only stored
 * and handed back; the search does not need it to be set.
 */
#include "platform/dshow/capture/CaptureGraphBuilder.h"

#include <mutex>
#include <set>
#include <vector>
#include "platform/com/ClassTable.h"
#include "platform/com/ComObject.h"
#include "platform/dshow/BCUnknown.h"
#include "platform/dshow/CaptureInterfaces.h"
#include "platform/dshow/graph/PinUtil.h"

namespace {

// The filters whose pins of that direction connect to this one's.
std::vector<ComPtr<IBaseFilter>> neighbours(IBaseFilter* filter, PIN_DIRECTION dir) {
  // A filter joined by two pins is listed twice here; search() drops the repeat.
  std::vector<ComPtr<IBaseFilter>> out;
  for (const ComPtr<IPin>& pin : FilterPins(filter, dir))
    if (ComPtr<IBaseFilter> f = PinFilter(ConnectedPeer(pin.Get()).Get())) out.push_back(f);
  return out;
}

bool hasOutputOfType(IBaseFilter* filter, const GUID& major) {
  for (const ComPtr<IPin>& pin : FilterPins(filter, PINDIR_OUTPUT))
    for (const auto& [m, sub] : PinTypePairs(pin.Get()))
      if (m == major) return true;
  return false;
}

// Breadth first from the filter, in one direction; the filter itself is not asked.
HRESULT search(IBaseFilter* start, PIN_DIRECTION dir, REFIID riid, void** ppint) {
  // The start counts as seen, so a path that leads back to it is not followed again and loops end.
  std::set<IBaseFilter*> seen{start};
  std::vector<ComPtr<IBaseFilter>> level = neighbours(start, dir);
  while (!level.empty()) {
    std::vector<ComPtr<IBaseFilter>> next;
    for (const ComPtr<IBaseFilter>& f : level) {
      if (!seen.insert(f.Get()).second) continue;
      // Nearest wins: a filter one connection away is asked before any that is two away.
      if (SUCCEEDED(f->QueryInterface(riid, ppint))) return S_OK;
      for (ComPtr<IBaseFilter>& n : neighbours(f.Get(), dir)) next.push_back(std::move(n));
    }
    level = std::move(next);
  }
  return E_NOINTERFACE;
}

class TCaptureGraphBuilder final : public TComObject<TBCUnknown, ICaptureGraphBuilder2> {
 public:
  HRESULT SetFiltergraph(IGraphBuilder* graph) override {
    if (!graph) return E_POINTER;
    // The graph can be set only once in the life of a builder.
    if (FGraph) return E_UNEXPECTED;
    FGraph = graph;
    return S_OK;
  }
  HRESULT GetFiltergraph(IGraphBuilder** graph) override {
    if (!graph) return E_POINTER;
    *graph = FGraph.Get();
    if (!*graph) return E_UNEXPECTED;
    (*graph)->AddRef();
    return S_OK;
  }
  HRESULT FindInterface(const GUID* category, const GUID* type, IBaseFilter* filter, REFIID riid, void** ppint) override {
    if (!ppint) return E_POINTER;
    *ppint = nullptr;
    if (!filter) return E_POINTER;
    const bool upOnly = category && *category == LOOK_UPSTREAM_ONLY;
    const bool downOnly = category && *category == LOOK_DOWNSTREAM_ONLY;
    // The type matters only together with a real category; with a null category or one of the two
    // LOOK_ values it is ignored.
    if (category && !upOnly && !downOnly && type && !hasOutputOfType(filter, *type)) return E_NOINTERFACE;
    // The direction-only categories skip the filter itself, so a client can look past a filter
    // that has the same interface.
    if (!upOnly && !downOnly && SUCCEEDED(filter->QueryInterface(riid, ppint))) return S_OK;
    if (!downOnly && search(filter, PINDIR_INPUT, riid, ppint) == S_OK) return S_OK;
    if (!upOnly && search(filter, PINDIR_OUTPUT, riid, ppint) == S_OK) return S_OK;
    return E_NOINTERFACE;
  }

 private:
  ComPtr<IGraphBuilder> FGraph;
};

HRESULT createBuilder(IUnknown* outer, REFIID riid, void** ppv) {
  if (outer) return CLASS_E_NOAGGREGATION;
  return CreateComObject<TCaptureGraphBuilder>(riid, ppv);
}

}  // namespace

void RegisterCaptureGraphBuilder() {
  static std::once_flag once;
  std::call_once(once, [] { RegisterClassFactory(CLSID_CaptureGraphBuilder2, &createBuilder); });
}
