// The options window from the main window: its menu item (F2, command 359) and what the window and
// its pages ask of the main window.
#include "foundation/options/OptionWindows.h"
#include "options/ConfigForm.h"
#include "options/ConfigHost.h"
#include "options/pages/OptionPages.h"
#include "player/MainForm.h"
#include "player/playback/MediaState.h"
#include "video/text/CaptionLayout.h"

namespace {

class TMainConfigHost final : public TConfigHost {
 public:
  void TranslateForm(QWidget* form) override {
    if (MainForm) MainForm->LoadLanguage(form);
  }
  void CommonShowStep(QWidget* form) override { TMainForm::TntFormDoShow(form); }
  bool StayOnTop() const override { return MainForm && MainForm->IsNeedTopMost(); }
  HWND MessageWindow() const override { return MainForm ? MainForm->Handle() : nullptr; }
  void MenuRebuildPending() override { MenuStateDirty = true; }
  QString BackgroundImageName() const override { return MainForm ? MainForm->FBkgndImgName : QString(); }
  void SetBackgroundImageName(const QString& name) override {
    if (MainForm) MainForm->FBkgndImgName = name;
  }
  void LoadCustomBackground(const QString& name) override {
    if (MainForm) MainForm->LoadCustomBkgnd(name);
  }
  void TrayIconProcess() override {
    if (TOptionWindows* w = OptionWindows()) w->TrayIconProcess();
  }
  void SetMainEnabled(bool on) override {
    if (MainForm) MainForm->setEnabled(on);
  }
  void HideSubtitleOverlay() override {
    if (MainForm && MainForm->OverlayPanel) MainForm->OverlayPanel->hide();
  }
  void RefreshCaptionNow() override {
    if (MainForm) MainForm->RefreshCaption(false);
  }
  // How the last subtitle was drawn is not kept here, so only the screen state decides.
  TSmiAnalysis* SubtitleModel() override { return MainForm ? MainForm->GetSmiAnalysis(-1, false) : nullptr; }
  bool SubtitleBaseColourSet() const override { return CaptionAlternativeColor() != 0; }
  TVoiceList& VoiceList() override {
    static TVoiceList none;  // only while no main window exists
    return MainForm ? MainForm->FVoiceList : none;
  }
  bool ScreenPosShown() const override { return MainForm && (MainForm->IsFullScreen() || MainForm->FPersistScreen > 0); }
};

TConfigHost* MainConfigHost() {
  static TMainConfigHost host;
  return &host;
}

}  // namespace

void TMainForm::ConfigMenuClick(TMenuItem* Sender) {
  RegisterOptionPages();
  if (!ConfigFormInstance) new TConfigForm(this, MainConfigHost());
  ConfigFormInstance->show();
  ConfigFormInstance->raise();
  ConfigFormInstance->activateWindow();
  MenuClickLog(Sender ? Sender->Name : QString());
}

// Its pages save before the window goes: before another language and when the player closes.
void TMainForm::CloseConfigForm() {
  if (ConfigFormInstance) ConfigFormInstance->close();
}
