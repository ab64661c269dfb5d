// The media graph's control interfaces, and the audio side of a rendered graph: stream switchers,
// the stream selector, the renderer the output settings ask for and the audio transform in front.
#include <QFileInfo>
#include <QLoggingCategory>
#include "audio/transform/AudioTransform.h"
#include "foundation/options/OptionVariables.h"
#include "foundation/settings/OptionAreaKey.h"
#include "pipeline/dshowutil/GraphHelpers.h"
#include "pipeline/dshowutil/PinHelpers.h"
#include "pipeline/factory/BuiltInClassIds.h"
#include "pipeline/sysfilters/SystemFilterList.h"
#include "platform/com/ClassTable.h"
#include "platform/com/ComApi.h"
#include "platform/dshow/MediaGuids.h"
#include "platform/dshow/graph/PinUtil.h"
#include "player/session/PlaybackSession.h"
#include "player/session/SessionLog.h"
#include "video/presenters/BaseAllocator.h"
#include "video/presenters/EVRControl.h"



namespace {

constexpr GUID CLSID_OutsideMatroskaSplitter = "{55DA30FC-F16B-49FC-BAA5-AE59FC65F82D}"_guid;
constexpr GUID CLSID_LAVSplitter = "{171252A0-8820-4AFE-9DF8-5C92B2D66B04}"_guid;
constexpr GUID CLSID_LAVSplitterSource = "{B98D13E7-55DB-4385-A33D-09FD1BA26338}"_guid;
// InsertAudioTransforms skips filters of this class when it looks for renderers, switchers and the
// stream selector.
constexpr GUID CLSID_PassedOver = "{1C513908-8A39-4F28-8731-FF0E95E6707A}"_guid;

ComPtr<IPin> firstInput(IBaseFilter* f) { return GetInputPin(f, 0); }

// Renders the pin through the graph, without the renderer that could not take it.
void renderWithout(IGraphBuilder* graph, IPin* upstream, IBaseFilter* renderer) {
  graph->Render(upstream);
  graph->RemoveFilter(renderer);
}

}  // namespace

// Runs before the renderers are settled, so the window and frame stepping taken here are
// provisional: TakeVideoWindow chooses the window again and InsertRenderers may fill in a missing
// frame step.
void TPlaybackSession::GetMediaInterfaces() {
  IGraphBuilder* g = FMediaGraphBuilder.Get();
  if (!g) return;
  if (FMediaAllocator && FMediaAllocator->FBaseFilter) FMediaVideoWindow = static_cast<IVideoWindow*>(FMediaAllocator.get());
  else if (FMediaEVRControl) FMediaVideoWindow = static_cast<IVideoWindow*>(FMediaEVRControl.get());
  else FMediaVideoWindow = QueryAs<IVideoWindow>(g);
  FMediaControl = QueryAs<IMediaControl>(g);
  FMediaSeeking = QueryAs<IMediaSeeking>(g);
  FVideoFrameStep = QueryAs<IVideoFrameStep>(g);
  // The event interface is taken once, and the notify window is registered along with it. Later
  // calls refresh the other interfaces and leave the registration alone; it happens again only
  // after FMediaEventEx has been reset.
  if (FMediaEventEx) return;
  FMediaEventEx = QueryAs<IMediaEventEx>(g);
  if (FMediaEventEx)
    FMediaEventEx->SetNotifyWindow(OAHWND(FHandle), LONG(MsgGraphNotify), reinterpret_cast<LONG_PTR>(this));
}

// The flags widen the match: own adds the built-in splitters, others the outside Matroska one. The
// two LAV classes match whatever the flags are.
bool TPlaybackSession::IsKnownSplitter(IBaseFilter* Filter, bool own, bool others) {
  if (!Filter) return false;
  const GUID g = GetFilterClassID(Filter);
  if (own)
    for (const GUID& s : {CLSID_SplitterASF, CLSID_SplitterMOV, CLSID_SplitterMPEGPS, CLSID_SplitterOgg,
                          CLSID_SplitterMPEGTS, CLSID_SplitterMKV, CLSID_SplitterAVI})
      if (g == s) return true;
  if (others && g == CLSID_OutsideMatroskaSplitter) return true;
  return g == CLSID_LAVSplitter || g == CLSID_LAVSplitterSource;
}

// Returns the transform in front of the first audio renderer, or null. Filters are gathered before
// the graph is changed; the steps then drop idle switchers, insert transforms, list the sound
// controls again and add the second output device.
TAudioTransform* TPlaybackSession::InsertAudioTransforms(IGraphBuilder* Graph) {
  if (!Graph) return nullptr;
  std::vector<ComPtr<IBaseFilter>> renderers, switchers;
  for (ComPtr<IBaseFilter>& f : GraphFilters(Graph)) {
    const GUID g = GetFilterClassID(f.Get());
    if (g == CLSID_PassedOver) continue;
    // A filter counts as a renderer when it offers IBasicAudio and something feeds its first
    // input, so an unconnected one gets no transform.
    if (QueryAs<IBasicAudio>(f.Get()) && GetUpstreamFilter(f.Get(), firstInput(f.Get()).Get())) renderers.push_back(f);
    if (IsAudioStreamSwitcher(g)) switchers.push_back(f);
    // Each match replaces the one before. If this leaves null, a switcher with several inputs can
    // supply the selector below.
    if (ExternalAudioReloading || IsKnownSplitter(f.Get(), true, true)) FAudioStreamSelect = QueryAs<IAMStreamSelect>(f.Get());
  }
  for (ComPtr<IBaseFilter>& sw : switchers) {
    // With one input or none there is nothing to switch, so the filter is taken out and its
    // neighbours are joined directly.
    if (CountConnectedPins(PINDIR_INPUT, sw.Get()) <= 1) {
      ComPtr<IPin> in = GetConnectedPinByDirection(PINDIR_INPUT, sw.Get());
      ComPtr<IPin> out = GetConnectedPinByDirection(PINDIR_OUTPUT, sw.Get());
      // Both neighbours are looked up before the disconnect, since a pin has no peer afterwards.
      ComPtr<IPin> from = ConnectedPeer(in.Get()), to = ConnectedPeer(out.Get());
      DisconnectAllPins(FMediaGraphBuilder.Get(), sw.Get());
      FMediaGraphBuilder->RemoveFilter(sw.Get());
      if (from && to) Graph->ConnectDirect(from.Get(), to.Get(), nullptr);
    } else if (!FAudioStreamSelect) {
      FAudioStreamSelect = QueryAs<IAMStreamSelect>(sw.Get());
      if (FAudioStreamSelect) {
        // A negative FOldAudioSelect means no earlier choice and reads as input 0. The decoder is
        // then sought from the filter feeding that input, so the codec fields describe the chosen
        // stream.
        ComPtr<IPin> in = GetInputPin(sw.Get(), FOldAudioSelect < 0 ? 0 : FOldAudioSelect);
        if (ComPtr<IBaseFilter> feeder = GetUpstreamFilter(sw.Get(), in.Get())) FindAudioDecoder(feeder.Get());
      }
    }
  }
  TAudioTransform* result = nullptr;
  if (!renderers.empty()) {
    // One slot for each renderer, in the same order; a slot stays null where no transform went in.
    FAudioTransList.assign(renderers.size(), nullptr);
    for (size_t i = 0; i < renderers.size(); ++i) {
      QString name = QStringLiteral("Zuv Audio Transform");
      // Two renderers give names ending in 0 and 1; a single one keeps the plain name.
      if (renderers.size() > 1) name += u' ' + QString::number(i);
      FAudioTransList[i] = InsertAudioTransform(renderers[i].Get(), Graph, name);
    }
    result = FAudioTransList[0];
  }
  // Listed afresh because InsertAudioTransform may have replaced renderers, and controls taken
  // earlier would belong to filters no longer in the graph.
  FAudioStreamList.clear();
  ComPtr<IBaseFilter> last;
  for (ComPtr<IBaseFilter>& f : GraphFilters(Graph))
    if (auto audio = QueryAs<IBasicAudio>(f.Get())) {
      FAudioStreamList.push_back(audio);
      last = f;
    }
  if (last) {
    int alt = 0;
    {
      TOptionAreaKey key;
      if (key.Open()) alt = key.Integer(QStringLiteral("AltAudioOutDevice"), 0);
    }
    TSystemFilterList devices(CLSID_AudioRendererCategory);
    ComPtr<IBaseFilter> tee;
    // The stored number counts from 1, with 0 for no second device: 3 selects index 2. The tee is
    // created last, once the device is known to exist.
    if (alt > 0 && alt <= devices.Count() && devices.SelectDevice(alt - 1) && devices.BaseFilter() &&
        (tee = CreateFilterInstance(CLSID_InfTee))) {
      const QString deviceName = devices.GetFilterName(alt - 1);
      Graph->AddFilter(devices.BaseFilter(), reinterpret_cast<LPCWSTR>(deviceName.utf16()));
      ComPtr<IPin> rendererIn = firstInput(last.Get());
      // Taken before the disconnect; the tee needs it as its source.
      ComPtr<IPin> feed = ConnectedPeer(rendererIn.Get());
      DisconnectAllPins(Graph, last.Get());
      Graph->AddFilter(tee.Get(), u"Inf Tee");
      // The tee's input is connected first because its outputs take their media type from it. It
      // grows a new output when one is used, so the two later calls find different pins.
      if (feed) Graph->ConnectDirect(feed.Get(), GetUnconnectedPin(PINDIR_INPUT, tee.Get()).Get(), nullptr);
      Graph->ConnectDirect(GetUnconnectedPin(PINDIR_OUTPUT, tee.Get()).Get(), rendererIn.Get(), nullptr);
      Graph->ConnectDirect(GetUnconnectedPin(PINDIR_OUTPUT, tee.Get()).Get(),
                           GetUnconnectedPin(PINDIR_INPUT, devices.BaseFilter()).Get(), nullptr);
    }
  }
  return result;
}

// Picks the output device, swaps the renderer if need be, and joins it to its source with or
// without a transform. Null means no transform, yet the renderer may still have been replaced and
// connected.
TAudioTransform* TPlaybackSession::InsertAudioTransform(IBaseFilter* RendererIn, IGraphBuilder* Graph, const QString& Name) {
  if (!RendererIn || !Graph) return nullptr;
  ComPtr<IBaseFilter> Renderer(RendererIn);
  int device = 0, transType = 1;
  {
    TOptionAreaKey key;
    if (key.Open()) {
      // A DVD's own device goes first and 0 falls through: DVDAudioDevice 0 with AudioOutDevice_1
      // at 3 gives 3.
      device = FOpenDVDDevice ? key.Integer(QStringLiteral("DVDAudioDevice"), 0) : 0;
      if (device == 0) device = key.Integer(QStringLiteral("AudioOutDevice_1"), 0);
      if (device == 0 && GetFilterClassID(Renderer.Get()) == CLSID_CrossfadingDirectSoundRenderer) {
        const bool fileOnly = key.Bool(QStringLiteral("AudioUseFileExist"), false);
        const bool audioOnly = key.Bool(QStringLiteral("AudioUseSRAudioOnly"), true);
        // -1 turns the crossfading renderer into the default DirectSound one below: for a source
        // that is not a file on disk, or for a graph with a video renderer, as the two options
        // ask.
        if ((fileOnly && !QFileInfo(FCurrentMediaFile).isFile()) || (audioOnly && FindVideoRenderer(Graph))) device = -1;
      }
      transType = key.Integer(QStringLiteral("AudioTransType"), 0);
    }
  }
  // Must be read before the disconnect on the next line; every reconnection below starts from this
  // pin.
  ComPtr<IPin> upstream = ConnectedPeer(firstInput(Renderer.Get()).Get());
  DisconnectAllPins(Graph, Renderer.Get());
  // A filter that could not be created leaves the present renderer in place. Renderer is captured
  // by reference, so the code after it works with the new one.
  auto replaceBy = [&](ComPtr<IBaseFilter> with, const QString& name) {
    if (!with) return;
    Graph->RemoveFilter(Renderer.Get());
    Graph->AddFilter(with.Get(), reinterpret_cast<LPCWSTR>(name.utf16()));
    Renderer = with;
  };
  // Device 0 keeps the crossfading kind with a new instance; any other renderer at 0, and -1,
  // become the default device. A positive number counts from 1, and one beyond the list leaves the
  // renderer as it is.
  const bool own = GetFilterClassID(Renderer.Get()) == CLSID_CrossfadingDirectSoundRenderer;
  if (device == 0 && own) {
    replaceBy(CreateFilterInstance(CLSID_CrossfadingDirectSoundRenderer), QStringLiteral("Zuv DSound Render(Crossfading)"));
  } else if (device <= 0) {
    replaceBy(CreateFilterInstance(CLSID_DSoundRender), QStringLiteral("Default DirectSound Device"));
  } else if (FAudioRenList && device <= FAudioRenList->Count()) {
    TSystemFilterList devices(CLSID_AudioRendererCategory);
    if (devices.SelectDevice(device - 1) && devices.BaseFilter())
      replaceBy(ComPtr<IBaseFilter>(devices.BaseFilter()), devices.GetFilterName(device - 1));
  }
  // Looked up here, after the possible swap, because the old renderer's pin would be useless.
  ComPtr<IPin> rendererIn = firstInput(Renderer.Get());
  qCDebug(lcSessionGraph) << "audio renderer" << FilterName(Renderer.Get()) << "device" << device << "type" << transType
                      << "upstream" << bool(upstream);
  if (!upstream) return nullptr;
  // The cases without a transform: the source goes straight to the renderer, and if they refuse
  // each other the graph renders the pin its own way.
  if (transType >= 2 || FastestMode || FDVDNotuseAudTrans) {
    if (FAILED(Graph->ConnectDirect(upstream.Get(), rendererIn.Get(), nullptr)))
      renderWithout(Graph, upstream.Get(), Renderer.Get());
    return nullptr;
  }
  HRESULT hr = S_OK;
  auto* transform = new TAudioTransform(nullptr, &hr, transType != 0);
  // The sole reference until the graph takes one, so a failed insertion frees the transform on
  // return.
  ComPtr<IBaseFilter> filter(static_cast<IBaseFilter*>(transform));
  const QString name = Name + (transType == 1 ? QStringLiteral("(Inpalce)") : QStringLiteral("(Copy)"));
  // Each step runs only if the one before succeeded, beginning with the constructor's own result
  // in hr.
  if (SUCCEEDED(hr)) hr = Graph->AddFilter(filter.Get(), reinterpret_cast<LPCWSTR>(name.utf16()));
  if (SUCCEEDED(hr)) hr = Graph->ConnectDirect(upstream.Get(), firstInput(filter.Get()).Get(), nullptr);
  if (SUCCEEDED(hr)) hr = Graph->ConnectDirect(GetOutputPin(filter.Get(), 0).Get(), rendererIn.Get(), nullptr);
  // The half-made insertion is undone first, which frees the upstream pin for a direct connection;
  // the sound then plays without the transform.
  if (FAILED(hr)) {
    qCDebug(lcSessionGraph) << "audio transform not inserted" << Qt::hex << hr;
    DisconnectAllPins(Graph, filter.Get());
    Graph->RemoveFilter(filter.Get());
    if (FAILED(Graph->ConnectDirect(upstream.Get(), rendererIn.Get(), nullptr)))
      renderWithout(Graph, upstream.Get(), Renderer.Get());
    return nullptr;
  }
  // The graph holds the filter from here on.
  return transform;
}
