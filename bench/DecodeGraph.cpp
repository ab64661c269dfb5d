/*
 * Plays one file through a splitter and a decoder into a null renderer and reports the result as
 * an exit code. Settings are stored and classes registered before any filter is created, then the
 * graph is connected from the source downwards. From there it either runs without a clock until
 * completion or pauses and hands the decoder to a callback. Both ways stop the graph and take the
 * filters out before returning.
 */
#include "bench/DecodeGraph.h"

#include "demux/formats/DemuxFormats.h"
#include "demux/splitter/SplitterFormats.h"
#include "foundation/settings/SettingsStore.h"
#include "platform/com/ClassTable.h"
#include "platform/com/ComPtr.h"
#include "platform/dshow/Interfaces.h"
#include "platform/dshow/MediaGuids.h"
#include "platform/dshow/graph/PinUtil.h"
#include "platform/dshow/system/DirectShowPlatform.h"
#include "sources/async/AsyncReader.h"

namespace {

// The result code is dropped: a failed creation shows as an empty pointer, which the caller must
// test.
template <class I>
ComPtr<I> create(const GUID& clsid) {
  ComPtr<I> p;
  CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, I::iid, reinterpret_cast<void**>(p.ReleaseAndGetAddressOf()));
  return p;
}

}  // namespace

// The exit code tells the stage that failed: 3 registration or graph manager, 4 making the filters
// or loading the source, 5 connecting, 6 starting or pausing, 7 playback that did not complete.
// With whilePaused, its own answer is returned once the graph is paused.
int RunDecodeGraph(const QString& file, HRESULT (*registerDecoder)(), REFCLSID decoderClass,
                   const std::vector<std::pair<QString, int>>& settings, REFCLSID splitterClass,
                   IBaseFilter* (*makeSource)(), const std::function<int(IBaseFilter* decoder)>& whilePaused) {
  CreateSettingsStore();
  // Written before the decoder is created, so the values are already in place when it is. If the
  // key does not open, the run goes on without them.
  if (SettingsStore->OpenKey(SettingsRegistryKey + SettingsIdentityKey + u'\\' + OptionAreaKey, true)) {
    for (const auto& [name, value] : settings) SettingsStore->WriteInteger(name, value);
    SettingsStore->CloseKey();
  }
  if (FAILED(RegisterDirectShowPlatform()) || FAILED(RegisterDemuxFormats()) || FAILED(registerDecoder())) return 3;
  ComPtr<IGraphBuilder> graph = create<IGraphBuilder>(CLSID_FilterGraph);
  if (!graph) return 3;
  HRESULT hr = S_OK;
  auto* source = new TAsyncFileReader("File Source (Async.)", nullptr, new TAsyncIo(nullptr), &hr, 0);
  ComPtr<IBaseFilter> sourceRef(static_cast<IBaseFilter*>(source));
  if (FAILED(hr) || FAILED(source->Load(reinterpret_cast<LPCOLESTR>(file.utf16()), nullptr))) return 4;
  ComPtr<IBaseFilter> splitter;
  // Attach takes over the reference that makeSource returns without adding another. splitterClass
  // is not used in this case.
  if (makeSource) splitter.Attach(makeSource());
  else splitter = create<IBaseFilter>(splitterClass);
  ComPtr<IBaseFilter> decoder = create<IBaseFilter>(decoderClass);
  ComPtr<IBaseFilter> sink = create<IBaseFilter>(CLSID_NullRenderer);
  if (!splitter || !decoder || !sink) return 4;
  graph->AddFilter(sourceRef.Get(), u"Source");
  graph->AddFilter(splitter.Get(), u"Splitter");
  graph->AddFilter(decoder.Get(), u"Decoder");
  graph->AddFilter(sink.Get(), u"Null Renderer");
  auto first = [](IBaseFilter* f, PIN_DIRECTION d) {
    const auto pins = FilterPins(f, d);
    return pins.empty() ? ComPtr<IPin>() : pins.front();
  };
  // A splitter that does not take the file source's stream reads the file itself.
  const ComPtr<IPin> in = first(splitter.Get(), PINDIR_INPUT);
  if (!in || FAILED(graph->ConnectDirect(first(sourceRef.Get(), PINDIR_OUTPUT).Get(), in.Get(), nullptr))) {
    auto load = QueryAs<IFileSourceFilter>(splitter.Get());
    // sourceRef still holds the file source, so the pointer stays valid for the clean-up lists
    // below.
    graph->RemoveFilter(sourceRef.Get());
    if (!load || FAILED(load->Load(reinterpret_cast<LPCOLESTR>(file.utf16()), nullptr))) return 5;
  }
  // Output pins are looked up only now, after the splitter has been given its file. ConnectDirect
  // puts no other filter in between, so the named decoder is the one that gets the stream.
  if (FAILED(graph->ConnectDirect(first(splitter.Get(), PINDIR_OUTPUT).Get(), first(decoder.Get(), PINDIR_INPUT).Get(),
                                  nullptr)) ||
      FAILED(graph->ConnectDirect(first(decoder.Get(), PINDIR_OUTPUT).Get(), first(sink.Get(), PINDIR_INPUT).Get(),
                                  nullptr)))
    return 5;
  auto filter = QueryAs<IMediaFilter>(graph.Get());
  auto control = QueryAs<IMediaControl>(graph.Get());
  auto events = QueryAs<IMediaEvent>(graph.Get());
  if (whilePaused) {
    OAFilterState state = State_Stopped;
    // Pause may return before the filters have finished changing state, so GetState waits up to 10
    // s for them. This branch leaves the graph's clock alone.
    if (!control || FAILED(control->Pause()) || FAILED(control->GetState(10000, &state))) return 6;
    const int result = whilePaused(decoder.Get());
    control->Stop();
    for (IBaseFilter* f : {sink.Get(), decoder.Get(), splitter.Get(), sourceRef.Get()}) graph->RemoveFilter(f);
    return result;
  }
  // Without a clock the samples are not held to their time stamps, and the run goes as fast as the
  // filters can work.
  if (!filter || !control || !events || FAILED(filter->SetSyncSource(nullptr)) || FAILED(control->Run())) return 6;
  LONG code = 0;
  // Waits at most 600000 ms, ten minutes; a timeout gives a result other than S_OK and so exit
  // code 7.
  hr = events->WaitForCompletion(600000, &code);
  control->Stop();
  for (IBaseFilter* f : {sink.Get(), decoder.Get(), splitter.Get(), sourceRef.Get()}) graph->RemoveFilter(f);
  // Both tests are needed: the wait also succeeds when the graph ends with an abort event, and
  // only the code tells that apart from a full playback.
  return hr == S_OK && code == EC_COMPLETE ? 0 : 7;
}

