// Digital TV's graph: a network provider, the BDA tuner device and its receiver components feed
// the tee, the stream selector and the demultiplexer; the tuner front end tunes the last channel.
#include "foundation/settings/OptionAreaKey.h"
#include "foundation/language/MessageTexts.h"
#include "pipeline/dshowutil/GraphHelpers.h"
#include "pipeline/dshowutil/PinHelpers.h"
#include "pipeline/factory/BuiltInGraphFilter.h"
#include "pipeline/sysfilters/SystemFilterList.h"
#include "platform/dshow/CaptureInterfaces.h"
#include "platform/dshow/graph/PinUtil.h"
#include "player/session/PlaybackSession.h"
#include "player/session/TVGraphParts.h"
#include "sources/tv/BdaGraphServices.h"

namespace {

constexpr GUID CLSID_AlternativeDemultiplexer = "{555C90CD-D094-4672-9B26-B73BDD38FEEE}"_guid;

// The pointers refer to class identifier constants and string literals, so a copy of this struct
// owns nothing and stays valid after networkKind returns.
struct TNetworkKind {
  const GUID* provider;
  const char16_t* providerName;
  const char16_t* space;
};

// Takes the last three digits of the Network number. A type other than 1, 2 or 3, 0 included,
// gives ATSC, so there is no failing case to test for.
TNetworkKind networkKind(int type) {
  switch (type) {
    case 1: return {&CLSID_DVBCNetworkProvider, u"DVB-C Network Provider", u"Zuv-DVBc"};
    case 2: return {&CLSID_DVBSNetworkProvider, u"DVB-S Network Provider", u"Zuv-DVBs"};
    case 3: return {&CLSID_DVBTNetworkProvider, u"DVB-T Network Provider", u"Zuv-DVBt"};
    default: return {&CLSID_ATSCNetworkProvider, u"ATSC Network Provider", u"Zuv-ATSC"};
  }
}

// Null when the filter has no output pin. Only the first output is considered, so a filter with
// several is chained by that one alone.
ComPtr<IPin> firstOutput(IBaseFilter* f) {
  const auto pins = FilterPins(f, PINDIR_OUTPUT);
  return pins.empty() ? nullptr : pins.front();
}

}  // namespace

// Builds from the source end down: provider, tuner device, receiver components, tee,
// demultiplexer. The control interfaces are collected from the finished graph, and the tuner front
// end is made from them last. A false result with an empty failure text means there was no graph
// to build in, and OpenDigitalTV then shows no message.
bool TPlaybackSession::BuildDigitalTVGraph(int Network, int VideoDecoder, bool WaveOutAudio, bool DirectTuning,
                                           IBaseFilter* AnalogTuner, int DemuxChoice, int AudioDecoder, QString& failure,
                                           int& failureCode) {
  IGraphBuilder* graph = FMediaGraphBuilder.Get();
  if (!graph) return false;
  auto fail = [&](const QString& text, int code) {
    failure = text;
    failureCode = code;
    return false;
  };
  // Network packs two values: the device index times 1000 plus the network type. 2003 gives type
  // 3, DVB-T, and index 2, the third tuner in the system's list.
  const int type = Network % 1000;
  const TNetworkKind kind = networkKind(type);
  ComPtr<IBaseFilter> provider = CreateFilterByCLSID(*kind.provider);
  if (!provider || FAILED(graph->AddFilter(provider.Get(), WideName(QString::fromUtf16(kind.providerName)))))
    return fail(WDMDriverNotFoundMsg, 1);
  FNetworkProvider = ComPtr<IUnknown>(provider.Get());

  RegisterTuningSpaces();
  auto tuner = QueryAs<ITuner>(provider.Get());
  FDBVTuner = ComPtr<IUnknown>(tuner.Get());
  // The provider gets its tuning space before the tuner device is connected to it. The tune
  // request starts from the space's default locator. Nothing in this block is fatal: when a step
  // fails the rest is skipped and the build goes on without an initial request.
  if (tuner && (FTuningSpace = FindTuningSpace(QString::fromUtf16(kind.space))) && SUCCEEDED(tuner->put_TuningSpace(FTuningSpace.Get()))) {
    ComPtr<ITuneRequest> request;
    ComPtr<ILocator> locator;
    if (SUCCEEDED(FTuningSpace->CreateTuneRequest(request.ReleaseAndGetAddressOf())) &&
        SUCCEEDED(FTuningSpace->get_DefaultLocator(locator.ReleaseAndGetAddressOf())) && locator) {
      request->put_Locator(locator.Get());
      tuner->put_TuneRequest(request.Get());
    }
  }

  // The tuner device, then whatever receiver components take its output, twice over.
  TSystemFilterList tuners(KSCATEGORY_BDA_NETWORK_TUNER);
  // The index is zero-based, so with two tuners present 2003 asks for index 2 and fails, while
  // 1003 takes the second one.
  const int index = Network / 1000;
  if (index >= tuners.Count() || !tuners.SelectDevice(index) || !tuners.BaseFilter())
    return fail(WDMDriverNotFoundMsg, 1);
  ComPtr<IBaseFilter> last(tuners.BaseFilter());
  QString tunerName = tuners.GetFilterName(index);
  if (tunerName.isEmpty()) tunerName = QStringLiteral("Digital Tuner");
  if (FAILED(graph->AddFilter(last.Get(), WideName(tunerName))) || !ConnectFiltersDirect(graph, provider.Get(), last.Get()))
    return fail(WDMDriverNotFoundMsg, 1);
  // A component may be listed before the one it has to follow. If B needs A's output and B comes
  // first, pass one refuses B and connects A, and pass two can then connect B behind A.
  for (int pass = 0; pass < 2; ++pass) {
    TSystemFilterList components(KSCATEGORY_BDA_RECEIVER_COMPONENT);
    for (int i = 0; i < components.Count(); ++i) {
      if (!components.SelectDevice(i) || !components.BaseFilter()) continue;
      ComPtr<IBaseFilter> component(components.BaseFilter());
      graph->AddFilter(component.Get(), WideName(components.GetFilterName(i)));
      const ComPtr<IPin> out = firstOutput(last.Get()), in = GetUnconnectedPin(PINDIR_INPUT, component.Get());
      // The chain's end moves on only after a successful connection, so the next component is
      // tried on the new end. A refused component leaves the graph at once and does not stay in it
      // unconnected.
      if (out && in && SUCCEEDED(graph->ConnectDirect(out.Get(), in.Get(), nullptr))) last = component;
      else graph->RemoveFilter(component.Get());
    }
  }

  ComPtr<IBaseFilter> demux;
  if (DemuxChoice == 1) demux = CreateFilterByCLSID(CLSID_AlternativeDemultiplexer);
  // Also the fallback when the alternative demultiplexer was asked for but could not be created.
  if (!demux) demux = CreateFilterByCLSID(CLSID_MPEG2Demultiplexer);
  if (!demux) return fail(sDontMakeMPEG2Demux, 0);
  ComPtr<IBaseFilter> tee = CreateFilterByCLSID(CLSID_InfTee);
  // Stays a failure unless RenderTVStream is reached, so a tee or demultiplexer that cannot be
  // added or connected ends in the same error as a failed rendering.
  HRESULT hr = E_FAIL;
  if (tee && SUCCEEDED(graph->AddFilter(tee.Get(), u"Inf Tee")) && ConnectFiltersDirect(graph, last.Get(), tee.Get()) &&
      SUCCEEDED(graph->AddFilter(demux.Get(), u"MPEG2 Demultiplexer"))) {
    // The selector maps the programme's streams on the demultiplexer's outputs as it finds them.
    PCustomGraphBuilder builder;
    hr = RenderTVStream(graph, tee.Get(), demux.Get(), true, {VideoDecoder, AudioDecoder, WaveOutAudio}, FHDTVReset, builder);
  }
  if (AnalogTuner && !GetPrevFilter(graph, AnalogTuner)) graph->RemoveFilter(AnalogTuner);
  if (FAILED(hr)) return fail(WDMDriverNotFoundMsg, 1);

  // These searches go over the graph, so they come after the receiver components are in it. They
  // must also come before bdaTuner is called, which hands their results to the front end.
  FSignalStatistics = GetBDANodeInterfaces(graph, IBDA_SignalStatistics::iid);
  FDeviceControl = GetBDADeviceControls(graph);
  FFrequencyFilter = GetBDANodeInterfaces(graph, IBDA_FrequencyFilter::iid);
  FDigitalDemodulator = GetBDANodeInterfaces(graph, IBDA_DigitalDemodulator::iid);
  FLNB = GetBDANodeInterfaces(graph, IBDA_LNBInfo::iid);
  if (!FWDMGraphBuilder) FWDMGraphBuilder = NewCaptureGraphBuilder(graph);

  // Makes a new digital front end at each call. It captures this method's locals by reference, so
  // it must not be kept beyond the method.
  auto bdaTuner = [&] {
    return ComPtr<IAMTVTuner>(new TBDATVTuner(type, DirectTuning, FTuningSpace.Get(), tuner.Get(), FDeviceControl, FFrequencyFilter,
                                              FDigitalDemodulator, FLNB));
  };
  // With an analog tuner, that filter's own interface becomes the session's tuner, and it is null
  // if the filter has none, hence the tests on FTuner and FTVTuner below. Without one, the digital
  // front end takes that place.
  if (AnalogTuner) {
    graph->AddFilter(AnalogTuner, u"Analog Tuner");
    FTVTuner = QueryAs<IAMTVTuner>(AnalogTuner);
  } else {
    FTVTuner = bdaTuner();
  }
  FTuner = ComPtr<IAMTuner>(FTVTuner.Get());
  if (FTuner) FTuner->put_Mode(AMTUNER_MODE_DTV);
  int channel = 0;
  {
    TOptionAreaKey key;
    key.Open();
    channel = key.Integer(QStringLiteral("WDMChannel_HDTV"), 0);
    FIsInputCable = key.Bool(QStringLiteral("WDMIsCableInput"), true);
  }
  SetTunerChannel(channel);
  // FTVTuner is the analog filter here, so the call above did not go to the digital front end. A
  // temporary one passes the same channel to the digital side.
  if (AnalogTuner) {
    const ComPtr<IAMTVTuner> digital = bdaTuner();
    SetTunerChannel(channel, digital.Get());
  }
  FWdmChannel = channel;
  if (FTVTuner) FTVTuner->put_InputType(0, FIsInputCable ? TunerInputCable : TunerInputAntenna);

  return true;
}

// CreateMediaGraph has to come first, because the build works in the graph it leaves in
// FMediaGraphBuilder.
bool TPlaybackSession::OpenDigitalTV(int Network, int VideoDecoder, const QString& DeviceName, bool WaveOutAudio,
                                     bool DirectTuning, bool NoVideoTransform, IBaseFilter* AnalogTuner, int DemuxChoice,
                                     int AudioDecoder) {
  Q_UNUSED(DeviceName);
  if (!CreateMediaGraph()) return false;
  QString failure;
  int code = 0;
  if (!BuildDigitalTVGraph(Network, VideoDecoder, WaveOutAudio, DirectTuning, AnalogTuner, DemuxChoice, AudioDecoder, failure,
                           code)) {
    if (!failure.isEmpty() && FView) FView->ErrorMessage(failure, code);
    return false;
  }
  // The flag covers just the completion step and has to be cleared after it, before the result is
  // worked out.
  FIsGraphBuilding = true;
  CompleteWithoutVideoTransform(NoVideoTransform, [this] { ProcessMediaFore(nullptr); });
  FIsGraphBuilding = false;
  // The graph is looked at again, not assumed: if it is gone after the processing, the open counts
  // as failed.
  return bool(FMediaGraphBuilder);
}
