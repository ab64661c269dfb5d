#include "tools/graphplay/VideoChain.h"

#include "platform/dshow/MediaGuids.h"
#include "platform/dshow/graph/PinUtil.h"
#include "video/transform/VideoTransform.h"

namespace {

ComPtr<IPin> connectedVideoInput(IBaseFilter* f) {
  if (!IsRendererFilter(f)) return {};
  for (auto& p : FilterPins(f, PINDIR_INPUT)) {
    TBCMediaType mt;
    if (ConnectedPeer(p.Get()) && SUCCEEDED(p->ConnectionMediaType(&mt)) && mt.majortype == MEDIATYPE_Video) return p;
  }
  return {};
}

}  // namespace

HRESULT SetUpVideoChain(IGraphBuilder* g) {
  std::vector<ComPtr<IPin>> inputs;
  ComPtr<IEnumFilters> e;
  if (FAILED(g->EnumFilters(e.ReleaseAndGetAddressOf()))) return E_FAIL;
  IBaseFilter* f = nullptr;
  while (e->Next(1, &f, nullptr) == S_OK) {
    ComPtr<IBaseFilter> p;
    p.Attach(f);
    if (ComPtr<IPin> in = connectedVideoInput(p.Get())) inputs.push_back(in);
  }
  for (ComPtr<IPin>& in : inputs) {
    ComPtr<IPin> upstream = ConnectedPeer(in.Get());
    g->Disconnect(upstream.Get());
    g->Disconnect(in.Get());
    ComPtr<IBaseFilter> transform;
    HRESULT hr = CreateVideoTransform(nullptr, IBaseFilter::iid, reinterpret_cast<void**>(transform.ReleaseAndGetAddressOf()));
    if (FAILED(hr)) return hr;
    g->AddFilter(transform.Get(), u"Zuv Video Transform");
    auto pins = FilterPins(transform.Get(), PINDIR_INPUT);
    auto outs = FilterPins(transform.Get(), PINDIR_OUTPUT);
    if (pins.empty() || outs.empty()) return E_FAIL;
    hr = g->ConnectDirect(upstream.Get(), pins.front().Get(), nullptr);
    if (SUCCEEDED(hr)) hr = g->ConnectDirect(outs.front().Get(), in.Get(), nullptr);
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}
