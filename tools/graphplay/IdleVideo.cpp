/*
 * Builds a second filter graph around one video source and hands that source to the audio
 * transforms of an existing audio graph, then starts and stops it. SetUp fills the shared state
 * with the transforms, the source and the graph that the other methods act on. Stopping takes the
 * source away from the transforms before the graph itself is stopped.
 */
#include "tools/graphplay/IdleVideo.h"
#include <QImage>
#include "audio/idlevideo/IdleVideoHost.h"
#include "audio/idlevideo/IdleVideoSource.h"
#include "audio/transform/AudioTransform.h"
#include "audio/visual/VisualizerManager.h"
#include "platform/com/ClassTable.h"
#include "platform/dshow/ControlInterfaces.h"
#include "platform/dshow/MediaGuids.h"
#include "platform/dshow/graph/PinUtil.h"
#include "tools/graphplay/AudioChain.h"

namespace {
// The pointers returned hold no reference, since each filter is released right after the cast;
// they stay usable only while the audio graph keeps its filters.
std::vector<TAudioTransform*> audioTransforms(IGraphBuilder* g) {
  std::vector<TAudioTransform*> found;
  ComPtr<IEnumFilters> e;
  if (FAILED(g->EnumFilters(e.ReleaseAndGetAddressOf()))) return found;
  IBaseFilter* f = nullptr;
  while (e->Next(1, &f, nullptr) == S_OK) {
    if (auto* t = dynamic_cast<TAudioTransform*>(f)) found.push_back(t);
    f->Release();
  }
  return found;
}
}  // namespace

struct TIdleVideoRun::TState : TIdleVideoHost {
  TVisualizerManager* VisualizerManager() override { return manager.get(); }
  QString SkinTitle() override { return QStringLiteral("graphplay"); }

  std::unique_ptr<TVisualizerManager> manager;
  ComPtr<IGraphBuilder> graph;
  ComPtr<IBaseFilter> sourceRef;
  TVideoSource* source = nullptr;
  std::vector<TAudioTransform*> transforms;
};

TIdleVideoRun::TIdleVideoRun() : FState(std::make_unique<TState>()) {}

TIdleVideoRun::~TIdleVideoRun() {
  Stop();
  // Stop() returns early without a graph, so the detaching is repeated here to hold on that path
  // too.
  for (TAudioTransform* t : FState->transforms) t->SetVideoSource(nullptr);
  if (FState->graph && FState->sourceRef) FState->graph->RemoveFilter(FState->sourceRef.Get());
  FState->sourceRef = nullptr;
  FState->graph = nullptr;
  // FState is itself the registered host, so it has to be unregistered before the members are
  // destroyed.
  SetIdleVideoHost(nullptr);
}

HRESULT TIdleVideoRun::SetUp(IGraphBuilder* audioGraph) {
  FState->transforms = audioTransforms(audioGraph);
  if (FState->transforms.empty()) {
    TAudioChainOptions chain;
    chain.transform = true;
    if (const HRESULT hr = SetUpAudioChain(audioGraph, chain); FAILED(hr)) return hr;
    // SetUpAudioChain works on the same graph, so the list is read again to pick up what it put
    // there.
    FState->transforms = audioTransforms(audioGraph);
  }
  if (FState->transforms.empty()) return E_FAIL;
  FState->manager = std::make_unique<TVisualizerManager>();
  // Registered only once the manager exists, because VisualizerManager() hands out that raw
  // pointer.
  SetIdleVideoHost(FState.get());
  HRESULT hr = S_OK;
  FState->source = new TVideoSource(QStringLiteral("VideoSource"), true, true, true, nullptr, &hr);
  FState->sourceRef = ComPtr<IBaseFilter>(static_cast<IBaseFilter*>(FState->source));
  if (FAILED(hr)) return hr;
  hr = CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IGraphBuilder::iid,
                        reinterpret_cast<void**>(FState->graph.ReleaseAndGetAddressOf()));
  if (FAILED(hr)) return hr;
  FState->graph->AddFilter(FState->sourceRef.Get(), u"VideoSource");
  hr = FState->graph->Render(FState->source->Stream());
  if (FAILED(hr)) return hr;
  // The transforms get the source only after Render has succeeded; a failed set-up returns earlier
  // and leaves them without it.
  for (TAudioTransform* t : FState->transforms) t->SetVideoSource(FState->source);
  return S_OK;
}

HRESULT TIdleVideoRun::Run() {
  auto control = QueryAs<IMediaControl>(FState->graph.Get());
  return control ? control->Run() : E_FAIL;
}

void TIdleVideoRun::Stop() {
  if (!FState->graph) return;
  for (TAudioTransform* t : FState->transforms) t->SetVideoSource(nullptr);
  if (FState->source) FState->source->FEvent.Set();
  if (auto control = QueryAs<IMediaControl>(FState->graph.Get())) control->Stop();
}

bool TIdleVideoRun::SaveScreenshot(const QString& path) {
  if (!FState->source) return false;
  const QImage frame = FState->source->LastFrame();
  return !frame.isNull() && frame.save(path);
}
