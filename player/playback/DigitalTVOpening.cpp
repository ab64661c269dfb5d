// Digital TV: a network provider, the BDA tuner device and its receiver components feed the
// tee, the stream selector and the demultiplexer; the tuner front end tunes the last channel.
// Also the channel scan the TV menu starts.
#include <QTimer>
#include <memory>
#include "capture/AutoTuneForm.h"
#include "foundation/settings/OptionAreaKey.h"
#include "pipeline/dshowutil/GraphHelpers.h"
#include "pipeline/dshowutil/PinHelpers.h"
#include "pipeline/factory/BuiltInGraphFilter.h"
#include "pipeline/sysfilters/SystemFilterList.h"
#include "player/MainForm.h"
#include "player/playback/MediaState.h"
#include "player/session/TVGraphParts.h"
#include "platform/dshow/CaptureInterfaces.h"
#include "platform/dshow/graph/PinUtil.h"
#include "sources/tv/BdaGraphServices.h"

namespace {

constexpr GUID CLSID_AlternativeDemultiplexer = "{555C90CD-D094-4672-9B26-B73BDD38FEEE}"_guid;

struct TNetworkKind {
  const GUID* provider;
  const char16_t* providerName;
  const char16_t* space;
};

TNetworkKind networkKind(int type) {
  switch (type) {
    case 1: return {&CLSID_DVBCNetworkProvider, u"DVB-C Network Provider", u"Zuv-DVBc"};
    case 2: return {&CLSID_DVBSNetworkProvider, u"DVB-S Network Provider", u"Zuv-DVBs"};
    case 3: return {&CLSID_DVBTNetworkProvider, u"DVB-T Network Provider", u"Zuv-DVBt"};
    default: return {&CLSID_ATSCNetworkProvider, u"ATSC Network Provider", u"Zuv-ATSC"};
  }
}

ComPtr<IPin> firstOutput(IBaseFilter* f) {
  const auto pins = FilterPins(f, PINDIR_OUTPUT);
  return pins.empty() ? nullptr : pins.front();
}

}  // namespace

bool TMainForm::OpenDigitalTV(int Network, int VideoDecoder, const QString& DeviceName, bool WaveOutAudio, bool DirectTuning,
                              bool NoVideoTransform, IBaseFilter* AnalogTuner, int DemuxChoice, int AudioDecoder) {
  Q_UNUSED(DeviceName);
  if (!CreateMediaGraph()) return false;
  IGraphBuilder* graph = FSession.FMediaGraphBuilder.Get();
  auto fail = [&](const QString& text, int code) {
    ErrorMessage(text, code);
    return false;
  };
  const int type = Network % 1000;
  const TNetworkKind kind = networkKind(type);
  ComPtr<IBaseFilter> provider = CreateFilterByCLSID(*kind.provider);
  if (!provider || FAILED(graph->AddFilter(provider.Get(), WideName(QString::fromUtf16(kind.providerName)))))
    return fail(QStringLiteral("WDM 비디오 드라이버를 찾거나 사용할 수 없습니다."), 1);
  FSession.FNetworkProvider = ComPtr<IUnknown>(provider.Get());

  RegisterTuningSpaces();
  auto tuner = QueryAs<ITuner>(provider.Get());
  FSession.FDBVTuner = ComPtr<IUnknown>(tuner.Get());
  if (tuner && (FSession.FTuningSpace = FindTuningSpace(QString::fromUtf16(kind.space))) && SUCCEEDED(tuner->put_TuningSpace(FSession.FTuningSpace.Get()))) {
    ComPtr<ITuneRequest> request;
    ComPtr<ILocator> locator;
    if (SUCCEEDED(FSession.FTuningSpace->CreateTuneRequest(request.ReleaseAndGetAddressOf())) &&
        SUCCEEDED(FSession.FTuningSpace->get_DefaultLocator(locator.ReleaseAndGetAddressOf())) && locator) {
      request->put_Locator(locator.Get());
      tuner->put_TuneRequest(request.Get());
    }
  }

  // The tuner device, then whatever receiver components take its output, twice over.
  TSystemFilterList tuners(KSCATEGORY_BDA_NETWORK_TUNER);
  const int index = Network / 1000;
  if (index >= tuners.Count() || !tuners.SelectDevice(index) || !tuners.BaseFilter())
    return fail(QStringLiteral("WDM 비디오 드라이버를 찾거나 사용할 수 없습니다."), 1);
  ComPtr<IBaseFilter> last(tuners.BaseFilter());
  QString tunerName = tuners.GetFilterName(index);
  if (tunerName.isEmpty()) tunerName = QStringLiteral("Digital Tuner");
  if (FAILED(graph->AddFilter(last.Get(), WideName(tunerName))) || !ConnectFiltersDirect(graph, provider.Get(), last.Get()))
    return fail(QStringLiteral("WDM 비디오 드라이버를 찾거나 사용할 수 없습니다."), 1);
  for (int pass = 0; pass < 2; ++pass) {
    TSystemFilterList components(KSCATEGORY_BDA_RECEIVER_COMPONENT);
    for (int i = 0; i < components.Count(); ++i) {
      if (!components.SelectDevice(i) || !components.BaseFilter()) continue;
      ComPtr<IBaseFilter> component(components.BaseFilter());
      graph->AddFilter(component.Get(), WideName(components.GetFilterName(i)));
      const ComPtr<IPin> out = firstOutput(last.Get()), in = GetUnconnectedPin(PINDIR_INPUT, component.Get());
      if (out && in && SUCCEEDED(graph->ConnectDirect(out.Get(), in.Get(), nullptr))) last = component;
      else graph->RemoveFilter(component.Get());
    }
  }

  ComPtr<IBaseFilter> demux;
  if (DemuxChoice == 1) demux = CreateFilterByCLSID(CLSID_AlternativeDemultiplexer);
  if (!demux) demux = CreateFilterByCLSID(CLSID_MPEG2Demultiplexer);
  if (!demux) return fail(QStringLiteral("MPEG2 Demux를 생성할 수 없습니다."), 0);
  ComPtr<IBaseFilter> tee = CreateFilterByCLSID(CLSID_InfTee);
  HRESULT hr = E_FAIL;
  if (tee && SUCCEEDED(graph->AddFilter(tee.Get(), u"Inf Tee")) && ConnectFiltersDirect(graph, last.Get(), tee.Get()) &&
      SUCCEEDED(graph->AddFilter(demux.Get(), u"MPEG2 Demultiplexer"))) {
    // The selector maps the programme's streams on the demultiplexer's outputs as it finds them.
    PCustomGraphBuilder builder;
    hr = RenderTVStream(graph, tee.Get(), demux.Get(), true, {VideoDecoder, AudioDecoder, WaveOutAudio}, FSession.FHDTVReset, builder);
  }
  if (AnalogTuner && !GetPrevFilter(graph, AnalogTuner)) graph->RemoveFilter(AnalogTuner);
  if (FAILED(hr)) return fail(QStringLiteral("WDM 비디오 드라이버를 찾거나 사용할 수 없습니다."), 1);

  FSession.FSignalStatistics = GetBDANodeInterfaces(graph, IBDA_SignalStatistics::iid);
  FSession.FDeviceControl = GetBDADeviceControls(graph);
  FSession.FFrequencyFilter = GetBDANodeInterfaces(graph, IBDA_FrequencyFilter::iid);
  FSession.FDigitalDemodulator = GetBDANodeInterfaces(graph, IBDA_DigitalDemodulator::iid);
  FSession.FLNB = GetBDANodeInterfaces(graph, IBDA_LNBInfo::iid);
  if (!FSession.FWDMGraphBuilder) FSession.FWDMGraphBuilder = NewCaptureGraphBuilder(graph);

  auto bdaTuner = [&] {
    return ComPtr<IAMTVTuner>(new TBDATVTuner(type, DirectTuning, FSession.FTuningSpace.Get(), tuner.Get(), FSession.FDeviceControl, FSession.FFrequencyFilter,
                                              FSession.FDigitalDemodulator, FSession.FLNB));
  };
  if (AnalogTuner) {
    graph->AddFilter(AnalogTuner, u"Analog Tuner");
    FSession.FTVTuner = QueryAs<IAMTVTuner>(AnalogTuner);
  } else {
    FSession.FTVTuner = bdaTuner();
  }
  FSession.FTuner = ComPtr<IAMTuner>(FSession.FTVTuner.Get());
  if (FSession.FTuner) FSession.FTuner->put_Mode(AMTUNER_MODE_DTV);
  int channel = 0;
  {
    TOptionAreaKey key;
    key.Open();
    channel = key.Integer(QStringLiteral("WDMChannel_HDTV"), 0);
    FSession.FIsInputCable = key.Bool(QStringLiteral("WDMIsCableInput"), true);
  }
  FSession.SetTunerChannel(channel);
  if (AnalogTuner) {
    const ComPtr<IAMTVTuner> digital = bdaTuner();
    FSession.SetTunerChannel(channel, digital.Get());
  }
  FSession.FWdmChannel = channel;
  if (FSession.FTVTuner) FSession.FTVTuner->put_InputType(0, FSession.FIsInputCable ? TunerInputCable : TunerInputAntenna);

  FSession.FIsGraphBuilding = true;
  CompleteWithoutVideoTransform(NoVideoTransform, [this] { ProcessMediaFore(nullptr); });
  FSession.FIsGraphBuilding = false;
  return bool(FSession.FMediaGraphBuilder);
}

void TMainForm::ScanAutoTune(IAMTuner* tuner, std::function<void(std::vector<int>)> done) {
  long low = 0, high = 0;
  if (!tuner || FAILED(tuner->ChannelMinMax(&low, &high))) {
    done({});
    return;
  }
  // The scan window keeps the others from input while it runs. One channel is tried per turn of
  // the window's loop, so the window stays live and its cancel button is read between channels.
  struct TScan {
    ComPtr<IAMTuner> tuner;
    long low, high, next;
    std::vector<int> found;
    std::function<void(std::vector<int>)> done;
  };
  auto scan = std::make_shared<TScan>(TScan{ComPtr<IAMTuner>(tuner), low, high, low, {}, std::move(done)});
  auto* form = new TAutoTuneForm(this);
  auto* timer = new QTimer(form);
  QObject::connect(timer, &QTimer::timeout, form, [this, form, timer, scan] {
    // A window closed by its frame counts as cancelled.
    if (scan->next > scan->high || form->Cancelled() || !form->isVisible()) {
      timer->stop();
      form->hide();
      form->deleteLater();
      scan->done(std::move(scan->found));
      return;
    }
    const long c = scan->next++;
    form->SetProgress(QStringLiteral("%1/%2/%3,   찾은 채널 수:%4").arg(scan->low).arg(c).arg(scan->high).arg(scan->found.size()));
    IAMTuner* t = scan->tuner.Get();
    if (FAILED(FSession.SetTunerChannel(int(c), t))) return;
    bool signal = false;
    if (!FSession.FFrequencyFilter.empty()) {
      long strength = 0, quality = 0;
      bool present = false;
      signal = FSession.GetSignalStatistic(strength, quality, present) && present && strength >= 0;
    } else {
      long strength = 0;
      t->SignalPresent(&strength);
      signal = strength > 0;
    }
    if (signal) scan->found.push_back(int(c));
  });
  form->show();
  timer->start(0);
}
