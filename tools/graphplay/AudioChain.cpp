/*
 * Rewires a finished playback graph: each audio renderer is cut from its peer, and the link is
 * rebuilt with the optional renderer swap and transform. SetUpAudioChain first reads two settings
 * and installs the host, then lists the renderers, then works on them one by one. The graph has to
 * be rendered already, because a renderer without a connected audio input is not found. The first
 * failed creation or connection ends the work with its code.
 */
#include "tools/graphplay/AudioChain.h"

#include <QString>
#include "audio/renderer/CrossfadingRenderer.h"
#include "audio/transform/AudioTransform.h"
#include "foundation/settings/OptionAreaKey.h"
#include "platform/com/ClassTable.h"
#include "platform/dshow/ControlInterfaces.h"
#include "platform/dshow/MediaGuids.h"
#include "platform/dshow/graph/PinUtil.h"

namespace {

// What the main window tells the chain, for a run without one: the codec kind read once.
class TGraphPlayHost final : public TAudioChainHost {
 public:
  explicit TGraphPlayHost(int useAudioCodecKind) : FKind(useAudioCodecKind) {}
  int UseAudioCodecKind() override { return FKind; }

 private:
  int FKind;
};

ComPtr<IPin> firstPin(IBaseFilter* f, PIN_DIRECTION dir) {
  auto pins = FilterPins(f, dir);
  return pins.empty() ? ComPtr<IPin>() : pins.front();
}

bool isAudioRendererInput(IBaseFilter* f, ComPtr<IPin>& in) {
  if (!IsRendererFilter(f)) return false;
  for (auto& p : FilterPins(f, PINDIR_INPUT)) {
    TBCMediaType mt;
    if (ConnectedPeer(p.Get()) && SUCCEEDED(p->ConnectionMediaType(&mt)) && mt.majortype == MEDIATYPE_Audio) {
      in = p;
      return true;
    }
  }
  return false;
}

}  // namespace

HRESULT SetUpAudioChain(IGraphBuilder* g, const TAudioChainOptions& o) {
  int transType = 0, codecKind = 0;
  {
    TOptionAreaKey key;
    if (key.Open()) {
      transType = key.Integer(QStringLiteral("AudioTransType"), 0);
      codecKind = key.Integer(QStringLiteral("UseAudioCodecKind"), 0);
    }
  }
  // The host outlives the call and is made once, so a later call keeps the codec kind of the first
  // even if the setting has changed.
  static TGraphPlayHost* host = nullptr;
  if (!host) {
    host = new TGraphPlayHost(codecKind);
    SetAudioChainHost(host);
  }
  // The filters are collected before one is removed or added, since changing the graph puts its
  // enumerator out of sync.
  std::vector<ComPtr<IBaseFilter>> renderers;
  ComPtr<IEnumFilters> e;
  if (FAILED(g->EnumFilters(e.ReleaseAndGetAddressOf()))) return E_FAIL;
  IBaseFilter* f = nullptr;
  while (e->Next(1, &f, nullptr) == S_OK) {
    ComPtr<IBaseFilter> p;
    p.Attach(f);
    ComPtr<IPin> in;
    if (isAudioRendererInput(p.Get(), in)) renderers.push_back(p);
  }
  for (ComPtr<IBaseFilter>& renderer : renderers) {
    ComPtr<IPin> in;
    isAudioRendererInput(renderer.Get(), in);
    ComPtr<IPin> upstream = ConnectedPeer(in.Get());
    // Disconnect frees only the pin it is given, so both ends are released; upstream had to be
    // fetched while the link still existed.
    g->Disconnect(upstream.Get());
    g->Disconnect(in.Get());
    if (o.crossfading) {
      RegisterCrossfadingRenderer();
      ComPtr<IBaseFilter> own;
      HRESULT hr = CoCreateInstance(CLSID_CrossfadingDirectSoundRenderer, nullptr, CLSCTX_INPROC_SERVER, IBaseFilter::iid,
                                    reinterpret_cast<void**>(own.ReleaseAndGetAddressOf()));
      if (FAILED(hr)) return hr;
      g->RemoveFilter(renderer.Get());
      g->AddFilter(own.Get(), u"DirectSound Renderer");
      renderer = own;
      in = firstPin(own.Get(), PINDIR_INPUT);
    }
    // Type 0 copies, 1 works in place, and a higher value leaves the transform out even when the
    // option asks for it.
    if (o.transform && transType <= 1) {
      HRESULT hr = S_OK;
      auto* t = new TAudioTransform(nullptr, &hr, transType != 0);
      ComPtr<IBaseFilter> transform(static_cast<IBaseFilter*>(t));
      g->AddFilter(transform.Get(), transType == 0 ? u"Audio Transform (Copy)" : u"Audio Transform (Inpalce)");
      hr = g->ConnectDirect(upstream.Get(), firstPin(transform.Get(), PINDIR_INPUT).Get(), nullptr);
      if (FAILED(hr)) return hr;
      // The transform's output takes over as upstream, so the closing ConnectDirect serves the
      // chain with and without it.
      upstream = firstPin(transform.Get(), PINDIR_OUTPUT);
    }
    const HRESULT hr = g->ConnectDirect(upstream.Get(), in.Get(), nullptr);
    if (FAILED(hr)) return hr;
    if (auto audio = QueryAs<IBasicAudio>(renderer.Get())) {
      if (o.volumeSet) audio->put_Volume(o.volume);
      if (o.balanceSet) audio->put_Balance(o.balance);
    }
  }
  return S_OK;
}
