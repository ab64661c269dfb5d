// Opening capture devices: the device selection window's choices become a graph of the video
// and audio capture devices (raw pictures, a hardware encoder's MPEG-2 stream through tee,
// demultiplexer and recorder, or compressed pins), the tuner is set to the last channel and the
// crossbar routed, and the graph runs.
#include <QLabel>
#include "foundation/language/MessageTexts.h"
#include "capture/WDMSetForm.h"
#include "foundation/general/TextHelpers.h"
#include "foundation/options/OptionVariables.h"
#include "pipeline/diagnostics/GraphResultForm.h"
#include "player/MainForm.h"
#include "player/session/CaptureChoice.h"
#include "player/session/DirectShowOpen.h"
#include "player/session/TVGraphParts.h"
#include "player/ui/menus/MainMenuTree.h"
#include "platform/dshow/CaptureInterfaces.h"
#include "player/ui/menus/MenuStateDirty.h"

// Carries the device window's choices into the session and opens either a digital network entry or
// a pair of capture devices. Both ways meet at RunCaptureMedium, which is reached only after a
// successful opening; a cancelled window or a failure returns before it. The remaining methods are
// the window's side of capture: channel lists, menus and shortcut keys, and the report on a graph
// that could not be completed.
void TMainForm::WDMOpenMenuClick(TMenuItem* Sender) {
  const int tag = Sender ? Sender->Tag : 0;
  ApplyBeforeOptionSet(QStringLiteral("//Zuv-WDM"));
  // Tag 2 passes 0, tag 3 passes 1 and others pass -1. Tag 1 therefore also skips the window, but
  // names no page.
  TWDMSetForm form(this, tag == 2 ? 0 : tag == 3 ? 1 : -1);
  // A positive tag opens with the stored choices at once.
  if (tag <= 0 && FormShowModal(form) != 1) return;
  const int videoDecoder = form.VideoDecoderChoice(), audioDecoder = form.AudioDecoderChoice();
  const bool waveOut = form.WaveOutAudio(), noTransform = form.NoVideoTransform();
  // Set before either opening, so the session has these values while it builds the graph.
  FSession.FTVSystem = form.FBaseTVSystem;
  FSession.FWDMAudioIndex = form.AudioLineIndex();
  FSession.FWDMEnableAudioProcess = form.AudioProcess();
  if (form.DigitalPage() && form.NetworkEntry()) {
    if (!FSession.OpenDigitalTV(form.NetworkEntry()->Choice, videoDecoder, form.NetworkEntry()->Name, waveOut, !form.SystemTuning(), noTransform,
                       form.AnalogTunerUsed() ? form.AnalogTuner.Get() : nullptr, form.DemuxChoice(), audioDecoder))
      return;
  } else {
    // No device to open: the user hears of it rather than nothing happening.
    if (form.DigitalPage() || (!form.VFilter && !form.AFilter)) {
      ErrorMessage(WDMDriverNotFoundMsg, 1);
      return;
    }
    if (!FSession.CreateMediaGraph()) return;
    TCaptureDeviceChoice choice;
    choice.VideoDevice = form.VFilter;
    choice.AudioDevice = form.AFilter;
    choice.VideoPin = form.VPin;
    choice.AudioPin = form.APin;
    choice.OtherPins = form.AltPin;
    choice.VideoDeviceName = form.FVideoFilterName;
    choice.AudioDeviceName = form.FAudioFilterName;
    // The session's input number is one above the form's index: index 0 becomes input 1.
    choice.VideoInput = form.VideoInputIndex() + 1;
    choice.VideoDecoder = videoDecoder;
    choice.AudioDecoder = audioDecoder;
    choice.WaveOut = waveOut;
    choice.NoVideoTransform = noTransform;
    choice.TunerInput = form.TunerInputIndex();
    choice.TunerMode = form.TunerModeIndex();
    choice.Country = form.FContryCode;
    QString failure;
    int failureCode = 0;
    if (!FSession.OpenCaptureDevices(choice, failure, failureCode)) {
      // An empty text means there is nothing to show, and the opening ends silently.
      if (!failure.isEmpty()) ErrorMessage(failure, failureCode);
      return;
    }
  }

  FSession.RunCaptureMedium(tag);
  FWDMKeyPADUsing = form.KeyPadChannels();
}

// Kinds other than 1 and 2 get the antenna list.
QStringList TMainForm::ChannelList(int kind) const {
  return kind == 2 ? FWDMChList_HDTV : kind == 1 ? FWDMChList_Cable : FWDMChList_Ant;
}

void TMainForm::CaptureRunning() {
  NotifyPagePlaying();
  TopMostProcess();
}

void TMainForm::CaptureMenus(bool tuner) {
  MenuStateDirty = true;
  MainMenuPopup(nullptr);
  if (!tuner) return;
  BorrowFileStepKeys("N219", "N220");
  if (TMenuItem* menu = MenuItem(QStringLiteral("WDMCtlMenu"))) menu->Visible = menu->Enabled = true;
}

// Hands the keys of the file step items to the given pair, but an item that already has a shortcut
// keeps it. The file items are disabled in either case, so a shared key is left to one enabled
// item.
void TMainForm::BorrowFileStepKeys(const char* Previous, const char* Next) {
  const std::pair<const char*, const char*> steps[] = {{Previous, "N39"}, {Next, "N40"}};
  for (const auto& [own, file] : steps) {
    TMenuItem* o = MenuItem(QString::fromLatin1(own));
    TMenuItem* f = MenuItem(QString::fromLatin1(file));
    if (o && f && o->ShortCut == 0) o->ShortCut = f->ShortCut;
    if (f) f->Enabled = false;
  }
}

void TMainForm::ReportDeadEnds(TCustomGraphBuilder* builder, HRESULT result, const QString& name) {
  TGraphResultForm form(this);
  // The cast prints the code as plain hexadecimal: E_FAIL appears as 80004005.
  form.Label1->setText(GetDShowErrorText(result) + u'\r' + QString::asprintf("Error Num:%x", unsigned(result)));
  BeforeModal();
  form.ReportGraphBuilder(builder, name);
  AfterModal();
}
