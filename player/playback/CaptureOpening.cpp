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
#include "player/session/TVGraphParts.h"
#include "player/ui/menus/MainMenuTree.h"
#include "platform/dshow/CaptureInterfaces.h"
#include "platform/dshow/graph/PinUtil.h"
#include "sources/renderers/NullRenderers.h"

// Shows the device window modally, or takes its stored choices when the tag is above 0, then
// builds through OpenDigitalTV or into a new graph here. Each early return leaves before the run
// command, the menu changes and the new media name. The form must live to the end of the method,
// because its filters, pins and choices are read down to the last statement. A null Sender counts
// as tag 0.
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
    // The old graph is torn down only at this point, after the device check, so choices that name
    // no device leave the current medium as it is.
    if (!CreateMediaGraph()) return;
    if (form.VFilter) {
      const bool vbi = std::any_of(form.AltPin.begin(), form.AltPin.end(), [](const ComPtr<IPin>& p) { return p && IsVbiPin(p.Get()); });
      // The input index is passed on one higher, so the first input, index 0, goes in as 1. The
      // call for the audio device further down passes 0 in the same place.
      if (!FSession.BuildWDMDeviceGraph(form.VideoInputIndex() + 1, form.VFilter.Get(), videoDecoder, audioDecoder, form.FVideoFilterName, waveOut,
                               vbi, form.VPin.Get())) {
        ErrorMessage(QStringLiteral("WDM 비디오 드라이버를 찾거나 사용할 수 없습니다."), 1);
        return;
      }
    }
    // The additional pins share one builder, and the renderer and recorder candidates are added
    // before the first of them is rendered, so that they are there for the connections to use.
    if (std::any_of(form.AltPin.begin(), form.AltPin.end(), [](const ComPtr<IPin>& p) { return bool(p); })) {
      const PCustomGraphBuilder builder = NewCaptureBuilder(FSession.FMediaGraphBuilder.Get());
      if (waveOut) AddWaveOutRenderer(builder.get());
      AddRecorderCandidate(builder.get());
      // The mode is a bit and the form gives its position: index 0 becomes 1, index 2 becomes 4.
      if (FSession.FTuner) FSession.FTuner->put_Mode(long(1) << form.TunerModeIndex());
      for (const ComPtr<IPin>& pin : form.AltPin)
        if (pin) FSession.RenderCapturePin(pin.Get(), builder.get());
    }
    if (form.AFilter) {
      if (!FSession.BuildWDMDeviceGraph(0, form.AFilter.Get(), videoDecoder, audioDecoder, form.FAudioFilterName, waveOut, false, form.APin.Get())) {
        ErrorMessage(QStringLiteral("WDM 오디오 드라이버를 찾거나 사용할 수 없습니다."), 2);
        return;
      }
      // Counts the pins of the audio device without naming a direction. It stays 0 when no audio
      // device was chosen, which the tests against 2 and 3 below rely on.
      audioPins = int(FilterPins(form.AFilter.Get()).size());
    }
    FSession.FIsGraphBuilding = true;
    // Only a raw picture goes from the capture pin to the renderer; an encoder's stream feeds the tee.
    if (form.VPin && IsRawCapturePin(form.VPin.Get())) FSession.ProcessMediaFore(form.VPin.Get());
    else if (form.VFilter) CompleteWithoutVideoTransform(noTransform, [this] { FSession.ProcessMediaFore(nullptr); });
    else if (audioPins > 2) FSession.ProcessMediaFore(nullptr);
    FSession.FIsGraphBuilding = false;
    // Completing the graph can end with no graph at all, and the tuner and renderer steps below
    // must not run then.
    if (!FSession.FMediaGraphBuilder) return;

    if (FSession.FTuner) {
      TOptionAreaKey key;
      key.Open();
      // The stored channel and input kind are read before the tuner is set up. Without stored
      // values the channel is 0 and the input is cable.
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
      // The channel is set last, because the mode and the country code decide which frequency a
      // channel number stands for.
      FSession.SetTunerChannel(FSession.FWdmChannel);
    }
    // The TV sound comes through the sound card's line unless the graph is to play it.
    if (audioPins < 3) {
      FSession.FWDMEnableAudioProcess = false;
    } else if (!FSession.FWDMEnableAudioProcess) {
      // The graph is not to play the sound, so its audio renderer is exchanged for one that
      // discards it, and the capture side stays connected. Without a renderer there is nothing to
      // exchange.
      if (ComPtr<IBaseFilter> renderer = FindAudioRenderer(FSession.FMediaGraphBuilder.Get())) {
        const auto inputs = FilterPins(renderer.Get(), PINDIR_INPUT);
        // The pin that feeds the renderer is looked up before RemoveFilter, since removal breaks
        // the connection and the peer could no longer be found.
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
    // The tuner itself is asked for its input, so the list follows what the device reports and not
    // the stored choice. Without a TV tuner the antenna list is used.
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
    // The tuning further up belongs to the analog branch, so a graph with a frequency filter gets
    // its channel here, after the run command, and the signal text is read after that.
    FSession.SetTunerChannel(FSession.FWdmChannel);
    LocalTextEffect(FSession.GetSignalQualityText(), false, false);
  }
  SetTitleLabel(FSession.FMainTitle);
  UpdateSkinControlStates();
  FWDMKeyPADUsing = form.KeyPadChannels();
}

// Replaces the current graph with the one in the record and renders its pins in order. The result
// starts as E_FAIL and takes the code of the last pin that succeeded, so one success among several
// failures is enough. A record without a graph still clears the old one first.
HRESULT TMainForm::RenderPinList(const TRenderPinRecord& Record) {
  ClearInterface();
  if (!Record.Graph) return E_FAIL;
  FSession.FMediaGraphBuilder = Record.Graph;
  HRESULT result = E_FAIL;
  const PCustomGraphBuilder builder = NewCaptureBuilder(Record.Graph);
  // The count is held to 0 to 100, so a negative count renders nothing and 250 is read as 100.
  // Null entries are skipped.
  for (int i = 0; i < std::clamp<int>(Record.Count, 0, 100); ++i)
    if (Record.Pins[i])
      if (const HRESULT hr = builder->Render(Record.Pins[i], nullptr); SUCCEEDED(hr)) result = hr;
  CompleteWithoutVideoTransform(Record.NoVideoTransform, [this] { FSession.ProcessMediaFore(nullptr); });
  StartCaptionReading();
  return result;
}

void TMainForm::BorrowFileStepKeys(const char* Previous, const char* Next) {
  const std::pair<const char*, const char*> steps[] = {{Previous, "N39"}, {Next, "N40"}};
  for (const auto& [own, file] : steps) {
    TMenuItem* o = MenuItem(QString::fromLatin1(own));
    TMenuItem* f = MenuItem(QString::fromLatin1(file));
    // An item that already has a key keeps it. The file item is disabled even when its counterpart
    // is missing, and it keeps its own key, so the pair may hold the same one.
    if (o && f && o->ShortCut == 0) o->ShortCut = f->ShortCut;
    if (f) f->Enabled = false;
  }
}

void TMainForm::ReportDeadEnds(TCustomGraphBuilder* builder, HRESULT result, const QString& name) {
  TGraphResultForm form(this);
  // A code without a known text leaves the first part empty, so the number is shown in either
  // case: 0x80040217 appears as "Error Num:80040217" after its text.
  form.Label1->setText(GetDShowErrorText(result) + u'\r' + QString::asprintf("Error Num:%x", unsigned(result)));
  BeforeModal();
  form.ReportGraphBuilder(builder, name);
  AfterModal();
}
