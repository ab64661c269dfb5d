// Opening capture devices: the device selection window's choices become a graph of the video
// and audio capture devices (raw pictures, a hardware encoder's MPEG-2 stream through tee,
// demultiplexer and recorder, or compressed pins), the tuner is set to the last channel and the
// crossbar routed, and the graph runs.
#include <QApplication>
#include <QLabel>
#include "capture/WDMSetForm.h"
#include "foundation/general/TextHelpers.h"
#include "foundation/options/OptionHelpers.h"
#include "foundation/options/SystemHelpers.h"
#include "pipeline/sysfilters/SystemFilterList.h"
#include "platform/com/ComApi.h"
#include "platform/com/Moniker.h"
#include "foundation/options/OptionVariables.h"
#include "foundation/settings/OptionAreaKey.h"
#include "pipeline/diagnostics/GraphResultForm.h"
#include "pipeline/dshowutil/GraphHelpers.h"
#include "pipeline/dshowutil/PinHelpers.h"
#include "pipeline/factory/BuiltInGraphFilter.h"
#include "player/MainForm.h"
#include "player/session/DirectShowOpen.h"
#include "player/playback/MediaState.h"
#include "player/playback/TVGraphParts.h"
#include "player/ui/menus/MainMenuTree.h"
#include "platform/dshow/CaptureInterfaces.h"
#include "platform/dshow/graph/PinUtil.h"
#include "sources/renderers/NullRenderers.h"

namespace {

constexpr GUID MEDIASUBTYPE_DONT = FourCCGuid("DONT");
const QString kTeeSinkConverter = QStringLiteral(
    "@device:pnp:\\\\?\\root#system#0000#{0a4252a0-7e70-11d0-a5d6-28db04c10000}\\{cfd669f1-9bc2-11d0-8299-0000f822fe8a}&{0a4252a0-7e70-11d0-a5d6-"
    "28db04c10000}");
const QString kCCDecoder = QStringLiteral(
    "@device:pnp:\\\\?\\root#system#0000#{07dad660-22f1-11d1-a9f4-00c04fbbde8f}\\{562370a8-f8dd-11d2-bc64-00a0c95ec22e}&global");

// The pin's first type is raw YUV (also when its types cannot be listed).
bool isRawPin(IPin* pin) {
  const auto pairs = PinTypePairs(pin);
  if (pairs.empty()) return true;
  const GUID& sub = pairs.front().second;
  return pairs.front().first == MEDIATYPE_Video &&
         (sub == MEDIASUBTYPE_YV12 || sub == MEDIASUBTYPE_IYUV || sub == MEDIASUBTYPE_I420 || sub == MEDIASUBTYPE_YUY2 ||
          sub == MEDIASUBTYPE_DONT);
}

GUID firstSubtype(IPin* pin) {
  const auto pairs = PinTypePairs(pin);
  return pairs.empty() ? GUID_NULL : pairs.front().second;
}

template <class I>
ComPtr<I> findOnDevice(ICaptureGraphBuilder2* builder, IBaseFilter* device) {
  ComPtr<I> out;
  if (!builder) return out;
  for (const GUID* type : {&MEDIATYPE_Video, &MEDIATYPE_Interleaved})
    if (SUCCEEDED(builder->FindInterface(&PIN_CATEGORY_CAPTURE, type, device, I::iid, reinterpret_cast<void**>(out.ReleaseAndGetAddressOf()))))
      return out;
  return nullptr;
}

// The input of the crossbar whose physical type is that; -1 without one.
long crossbarInputOfType(IAMCrossbar* crossbar, long type) {
  long outputs = 0, inputs = 0;
  crossbar->get_PinCounts(&outputs, &inputs);
  for (long i = 0; i < inputs; ++i) {
    long related = 0, kind = 0;
    if (SUCCEEDED(crossbar->get_CrossbarPinInfo(TRUE, i, &related, &kind)) && kind == type) return i;
  }
  return -1;
}

void routeCrossbar(IAMCrossbar* crossbar, long inputType) {
  long outputs = 0, inputs = 0;
  if (!crossbar || FAILED(crossbar->get_PinCounts(&outputs, &inputs))) return;
  for (long o = 0; o < outputs; ++o) {
    long related = 0, kind = 0;
    if (FAILED(crossbar->get_CrossbarPinInfo(FALSE, o, &related, &kind))) continue;
    if (kind == 12) {
      if (const long in = crossbarInputOfType(crossbar, inputType); in >= 0) crossbar->Route(o, in);
    } else if (kind == 0x1009 || kind == 0x1001 || kind == 0x1002 || kind == 0x1006 || kind == 0x1008) {
      long in = -1;
      if (inputType == 2 || inputType == 3) in = crossbarInputOfType(crossbar, 0x1001);
      if (in < 0) in = crossbarInputOfType(crossbar, 0x1000);
      if (in < 0) in = crossbarInputOfType(crossbar, 0x1001);
      if (in >= 0) crossbar->Route(o, in);
    }
  }
}

// A filter of that class left without anything upstream goes.
void removeUnfed(IGraphBuilder* graph, REFCLSID clsid) {
  if (ComPtr<IBaseFilter> f = FindFilterByCLSID(graph, clsid); f && !GetPrevFilter(graph, f.Get())) graph->RemoveFilter(f.Get());
}

}  // namespace

void TMainForm::WDMOpenMenuClick(TMenuItem* Sender) {
  const int tag = Sender ? Sender->Tag : 0;
  ApplyBeforeOptionSet(QStringLiteral("//Zuv-WDM"));
  TWDMSetForm form(this, tag == 2 ? 0 : tag == 3 ? 1 : -1);
  // A positive tag opens with the stored choices at once.
  if (tag <= 0 && FormShowModal(form) != 1) return;
  const int videoDecoder = form.VideoDecoderChoice(), audioDecoder = form.AudioDecoderChoice();
  const bool waveOut = form.WaveOutAudio(), noTransform = form.NoVideoTransform();
  FSession.FTVSystem = form.FBaseTVSystem;
  FSession.FWDMAudioIndex = form.AudioLineIndex();
  FSession.FWDMEnableAudioProcess = form.AudioProcess();
  int audioPins = 0;
  if (form.DigitalPage() && form.NetworkEntry()) {
    if (!OpenDigitalTV(form.NetworkEntry()->Choice, videoDecoder, form.NetworkEntry()->Name, waveOut, !form.SystemTuning(), noTransform,
                       form.AnalogTunerUsed() ? form.AnalogTuner.Get() : nullptr, form.DemuxChoice(), audioDecoder))
      return;
  } else {
    // No device to open: the user hears of it rather than nothing happening.
    if (form.DigitalPage() || (!form.VFilter && !form.AFilter)) {
      ErrorMessage(QStringLiteral("WDM 비디오 드라이버를 찾거나 사용할 수 없습니다."), 1);
      return;
    }
    if (!CreateMediaGraph()) return;
    if (form.VFilter) {
      const bool vbi = std::any_of(form.AltPin.begin(), form.AltPin.end(), [](const ComPtr<IPin>& p) { return p && IsVbiPin(p.Get()); });
      if (!BuildWDMDeviceGraph(form.VideoInputIndex() + 1, form.VFilter.Get(), videoDecoder, audioDecoder, form.FVideoFilterName, waveOut,
                               vbi, form.VPin.Get())) {
        ErrorMessage(QStringLiteral("WDM 비디오 드라이버를 찾거나 사용할 수 없습니다."), 1);
        return;
      }
    }
    if (std::any_of(form.AltPin.begin(), form.AltPin.end(), [](const ComPtr<IPin>& p) { return bool(p); })) {
      const PCustomGraphBuilder builder = NewCaptureBuilder(FSession.FMediaGraphBuilder.Get());
      if (waveOut) AddWaveOutRenderer(builder.get());
      AddRecorderCandidate(builder.get());
      if (FSession.FTuner) FSession.FTuner->put_Mode(long(1) << form.TunerModeIndex());
      for (const ComPtr<IPin>& pin : form.AltPin)
        if (pin) RenderCapturePin(pin.Get(), builder.get());
    }
    if (form.AFilter) {
      if (!BuildWDMDeviceGraph(0, form.AFilter.Get(), videoDecoder, audioDecoder, form.FAudioFilterName, waveOut, false, form.APin.Get())) {
        ErrorMessage(QStringLiteral("WDM 오디오 드라이버를 찾거나 사용할 수 없습니다."), 2);
        return;
      }
      audioPins = int(FilterPins(form.AFilter.Get()).size());
    }
    FSession.FIsGraphBuilding = true;
    // Only a raw picture goes from the capture pin to the renderer; an encoder's stream feeds the tee.
    if (form.VPin && isRawPin(form.VPin.Get())) ProcessMediaFore(form.VPin.Get());
    else if (form.VFilter) CompleteWithoutVideoTransform(noTransform, [this] { ProcessMediaFore(nullptr); });
    else if (audioPins > 2) ProcessMediaFore(nullptr);
    FSession.FIsGraphBuilding = false;
    if (!FSession.FMediaGraphBuilder) return;

    if (FSession.FTuner) {
      TOptionAreaKey key;
      key.Open();
      FSession.FWdmChannel = key.Integer(QStringLiteral("WDMChannel_Anal"), 0);
      FSession.FIsInputCable = key.Bool(QStringLiteral("WDMIsCableInput"), true);
    }
    if (FSession.FTVTuner) {
      FSession.FTVTuner->put_ConnectInput(form.TunerInputIndex());
      FSession.FTVTuner->put_InputType(0, FSession.FIsInputCable ? TunerInputCable : TunerInputAntenna);
    }
    if (FSession.FTuner) {
      FSession.FTuner->put_Mode(2);
      FSession.FTuner->put_Mode(long(1) << form.TunerModeIndex());
      FSession.FTuner->put_CountryCode(form.FContryCode);
      FSession.SetTunerChannel(FSession.FWdmChannel);
    }
    // The TV sound comes through the sound card's line unless the graph is to play it.
    if (audioPins < 3) {
      FSession.FWDMEnableAudioProcess = false;
    } else if (!FSession.FWDMEnableAudioProcess) {
      if (ComPtr<IBaseFilter> renderer = FindAudioRenderer(FSession.FMediaGraphBuilder.Get())) {
        const auto inputs = FilterPins(renderer.Get(), PINDIR_INPUT);
        const ComPtr<IPin> feed = inputs.empty() ? nullptr : ConnectedPeer(inputs.front().Get());
        FSession.FMediaGraphBuilder->RemoveFilter(renderer.Get());
        HRESULT hr = S_OK;
        GUID clsid{};
        CoCreateGuid(&clsid);
        ComPtr<IBaseFilter> sink(new TMyNullRenderer(clsid, "Null Sound Renderer", nullptr, &hr));
        if (feed && SUCCEEDED(FSession.FMediaGraphBuilder->AddFilter(sink.Get(), u"Null Sound Renderer")))
          FSession.FMediaGraphBuilder->ConnectDirect(feed.Get(), FilterPins(sink.Get(), PINDIR_INPUT).front().Get(), nullptr);
      }
    }
  }

  // The channel list of the TV menu.
  if (FSession.FNetworkProvider) {
    FSession.FWDMChList = FWDMChList_HDTV;
  } else {
    TunerInputType input = TunerInputAntenna;
    if (FSession.FTVTuner) FSession.FTVTuner->get_InputType(0, &input);
    FSession.FWDMChList = input == TunerInputCable ? FWDMChList_Cable : FWDMChList_Ant;
  }
  StartCaptionReading();
  FSession.SetMediaControl(mcRun);
  if (WebNotifyEnabled) BkgndWebScriptCall(QStringLiteral("OnZuvNotify(1025,3,\"%1\");").arg(EscapeScriptString(FSession.FCurrentMediaFile)));
  FSession.FOverlayColorSet = true;
  TopMostProcess();
  FSession.FCurrentMediaFile = tag == 1   ? QStringLiteral("//Zuv-BaseWDM")
                      : tag == 2 ? QStringLiteral("//Zuv-AnalogWDM")
                      : tag == 3 ? QStringLiteral("//Zuv-HDTVWDM")
                                 : QStringLiteral("//Zuv-WDM");
  MenuStateDirty = true;
  MainMenuPopup(nullptr);
  if (FSession.FTuner || FSession.FDBVTuner) {
    BorrowFileStepKeys("N219", "N220");
    if (TMenuItem* menu = MenuItem(QStringLiteral("WDMCtlMenu"))) menu->Visible = menu->Enabled = true;
  }
  if (!FSession.FFrequencyFilter.empty()) {
    FSession.SetTunerChannel(FSession.FWdmChannel);
    LocalTextEffect(FSession.GetSignalQualityText(), false, false);
  }
  SetTitleLabel(FSession.FMainTitle);
  UpdateSkinControlStates();
  FWDMKeyPADUsing = form.KeyPadChannels();
}

bool TMainForm::BuildWDMDeviceGraph(int InputType, IBaseFilter* Device, int VideoDecoder, int AudioDecoder, const QString& DeviceName,
                                    bool WaveOutAudio, bool HasVbi, IPin* CapturePin) {
  IGraphBuilder* graph = FSession.FMediaGraphBuilder.Get();
  if (!graph || !Device) return false;
  if (!FSession.FWDMGraphBuilder && !(FSession.FWDMGraphBuilder = NewCaptureGraphBuilder(graph))) return false;
  auto capture = QueryAs<ICaptureGraphBuilder2>(FSession.FWDMGraphBuilder.Get());
  if (!CapturePin) return false;
  graph->AddFilter(Device, WideName(DeviceName));
  const bool raw = isRawPin(CapturePin);
  if (InputType > 0) {
    FSession.FAnalogVideoDecoder = QueryAs<IAMAnalogVideoDecoder>(Device);
    if ((FSession.FTVTuner = findOnDevice<IAMTVTuner>(capture.Get(), Device))) FSession.FTuner = ComPtr<IAMTuner>(FSession.FTVTuner.Get());
    else FSession.FTuner = findOnDevice<IAMTuner>(capture.Get(), Device);
    FSession.FCrossbar = findOnDevice<IAMCrossbar>(capture.Get(), Device);
  }

  HRESULT hr = E_FAIL;
  PCustomGraphBuilder report;
  const GUID sub = firstSubtype(CapturePin);
  if (raw) {
    if (HasVbi) {
      PCustomGraphBuilder builder = NewCaptureBuilder(graph);
      builder->FUse_CC = true;
      const int device = [] {
        TOptionAreaKey key;
        key.Open();
        return key.Integer(QStringLiteral("VideoRenderDevice"), GetDefaultVideoRenderDevice());
      }();
      const bool vmr9 = device == 3 || device == 5, vmr7 = device == 2 || device == 4;
      builder->AddFilter(new TRenGraphFilter(vmr9 ? CLSID_VideoMixingRenderer9 : vmr7 ? CLSID_VideoMixingRenderer : CLSID_OverlayMixer, 0x800000));
      builder->AddFilter(new TRegGraphFilter(vmr9 || vmr7 ? CLSID_Line21Decoder2 : CLSID_Line21Decoder, 0x800000));
      hr = builder->Render(CapturePin, nullptr);
      report = std::move(builder);
    } else {
      hr = AddAudioRenderer(graph, Device, CapturePin, false, InputType == 0) ? S_OK : E_FAIL;
    }
  } else if (sub == MEDIASUBTYPE_MPEG2_TRANSPORT || sub == MEDIASUBTYPE_MPEG2_PROGRAM) {
    const bool transport = sub == MEDIASUBTYPE_MPEG2_TRANSPORT;
    ComPtr<IBaseFilter> tee = CreateFilterInstance(CLSID_InfTee), demux = CreateFilterInstance(CLSID_MPEG2Demultiplexer);
    if (tee && demux && SUCCEEDED(graph->AddFilter(tee.Get(), u"Inf Tee")) &&
        SUCCEEDED(graph->ConnectDirect(CapturePin, GetUnconnectedPin(PINDIR_INPUT, tee.Get()).Get(), nullptr)) &&
        SUCCEEDED(graph->AddFilter(demux.Get(), u"MPEG2 Demultiplexer"))) {
      hr = RenderTVStream(graph, tee.Get(), demux.Get(), transport, {VideoDecoder, AudioDecoder, WaveOutAudio}, FSession.FHDTVReset, report);
      if (SUCCEEDED(hr)) {
        // The device's other outputs end in a sink of their own.
        HRESULT made = S_OK;
        ComPtr<IBaseFilter> sink(new TMyNullvideoRenderer(CLSID_NullRenderer, "Null Renderer", nullptr, &made));
        graph->AddFilter(sink.Get(), u"Null Renderer");
        const ComPtr<IPin> in = GetUnconnectedPin(PINDIR_INPUT, sink.Get());
        const auto outputs = FilterPins(Device, PINDIR_OUTPUT);
        for (std::size_t i = 0; i < std::min<std::size_t>(outputs.size(), 11); ++i)
          if (!ConnectedPeer(outputs[i].Get()) && SUCCEEDED(graph->ConnectDirect(outputs[i].Get(), in.Get(), nullptr))) break;
        if (!ConnectedPeer(in.Get())) graph->RemoveFilter(sink.Get());
      }
    }
  } else {
    PCustomGraphBuilder builder = NewCaptureBuilder(graph);
    if (WaveOutAudio) AddWaveOutRenderer(builder.get());
    hr = builder->Render(CapturePin, nullptr);
    report = std::move(builder);
  }
  if (report && report->GetDeadEndCount() > 0) {
    TGraphResultForm form(this);
    form.Label1->setText(GetDShowErrorText(hr) + u'\r' + QString::asprintf("Error Num:%x", unsigned(hr)));
    BeforeModal();
    form.ReportGraphBuilder(report.get(), DeviceName);
    AfterModal();
  }
  report.reset();

  if (!FSession.FCrossbar) FSession.FCrossbar = FindFilterInterface<IAMCrossbar>(graph);
  if (!FSession.FTVTuner && (FSession.FTVTuner = FindFilterInterface<IAMTVTuner>(graph))) FSession.FTuner = ComPtr<IAMTuner>(FSession.FTVTuner.Get());
  if (!FSession.FTuner) FSession.FTuner = FindFilterInterface<IAMTuner>(graph);
  if (!FSession.FTuner && !raw && DeviceName.contains(QStringLiteral("SKY HDTV"))) {
    TSystemFilterList tuners(AM_KSCATEGORY_TVTUNER);
    for (int i = 0; i < tuners.Count(); ++i)
      if (tuners.GetFilterName(i).contains(QStringLiteral("SKY HDTV")) && tuners.SelectDevice(i) && tuners.BaseFilter()) {
        graph->AddFilter(tuners.BaseFilter(), WideName(tuners.GetFilterName(i)));
        if ((FSession.FTVTuner = QueryAs<IAMTVTuner>(tuners.BaseFilter()))) FSession.FTuner = ComPtr<IAMTuner>(FSession.FTVTuner.Get());
        break;
      }
  }
  routeCrossbar(FSession.FCrossbar.Get(), InputType);
  removeUnfed(graph, CLSID_OverlayMixer);
  removeUnfed(graph, CLSID_InfTee);
  return SUCCEEDED(hr);
}

void TMainForm::RenderCapturePin(IPin* Pin, TCustomGraphBuilder* Builder) {
  if (!Pin || !Builder) return;
  IGraphBuilder* graph = FSession.FMediaGraphBuilder.Get();
  if (IsVbiPin(Pin)) {
    auto byName = [](const QString& name) {
      ComPtr<IBaseFilter> f;
      ComPtr<IMoniker> m;
      ULONG eaten = 0;
      if (SUCCEEDED(MkParseDisplayName(nullptr, WideName(name), &eaten, m.GetAddressOf())) && m)
        m->BindToObject(nullptr, nullptr, IBaseFilter::iid, reinterpret_cast<void**>(f.ReleaseAndGetAddressOf()));
      return f;
    };
    ComPtr<IBaseFilter> converter = byName(kTeeSinkConverter), decoder = byName(kCCDecoder);
    if (converter && decoder && SUCCEEDED(graph->AddFilter(converter.Get(), u"Tee/Sink-to-Sink converter")) &&
        SUCCEEDED(graph->AddFilter(decoder.Get(), u"CC Decoder"))) {
      if (SUCCEEDED(graph->ConnectDirect(Pin, GetUnconnectedPin(PINDIR_INPUT, converter.Get()).Get(), nullptr)) &&
          ConnectFiltersDirect(graph, converter.Get(), decoder.Get())) {
        Builder->Render(decoder.Get(), nullptr);
        if ((FSession.CurrentLine21Decoder = FindFilterInterface<IAMLine21Decoder>(graph)))
          QueryAs<IAMLine21Decoder>(FSession.CurrentLine21Decoder.Get())->SetServiceState(AM_L21_CCSTATE_On);
        return;
      }
      for (const ComPtr<IBaseFilter>& f : {converter, decoder})
        if (!GetPrevFilter(graph, f.Get())) graph->RemoveFilter(f.Get());
    }
  }
  Builder->Render(Pin, nullptr);
}

HRESULT TMainForm::RenderPinList(const TRenderPinRecord& Record) {
  ClearInterface();
  if (!Record.Graph) return E_FAIL;
  FSession.FMediaGraphBuilder = Record.Graph;
  HRESULT result = E_FAIL;
  const PCustomGraphBuilder builder = NewCaptureBuilder(Record.Graph);
  for (int i = 0; i < std::clamp<int>(Record.Count, 0, 100); ++i)
    if (Record.Pins[i])
      if (const HRESULT hr = builder->Render(Record.Pins[i], nullptr); SUCCEEDED(hr)) result = hr;
  CompleteWithoutVideoTransform(Record.NoVideoTransform, [this] { ProcessMediaFore(nullptr); });
  StartCaptionReading();
  return result;
}

void TMainForm::BorrowFileStepKeys(const char* Previous, const char* Next) {
  const std::pair<const char*, const char*> steps[] = {{Previous, "N39"}, {Next, "N40"}};
  for (const auto& [own, file] : steps) {
    TMenuItem* o = MenuItem(QString::fromLatin1(own));
    TMenuItem* f = MenuItem(QString::fromLatin1(file));
    if (o && f && o->ShortCut == 0) o->ShortCut = f->ShortCut;
    if (f) f->Enabled = false;
  }
}
