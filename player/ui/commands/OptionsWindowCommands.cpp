// The options window from the main window: its menu item (F2, command 359) and what the window and
// its pages ask of the main window.
#include "audio/visual/VisualizerManager.h"
#include "controls/dialogs/FolderExplorer.h"
#include "foundation/options/OptionWindows.h"
#include "player/ui/menus/MenuStateDirty.h"
#include "sources/winamp/WinampPlugins.h"
#include "options/ConfigForm.h"
#include "options/ConfigHost.h"
#include "options/pages/OptionPages.h"
#include "options/pages/PromptSeamless.h"
#include "player/MainForm.h"
#include "player/ui/playback/FilterPropertyPages.h"
#include "video/text/CaptionLayout.h"
#include "platform/win32/Program.h"
#include "platform/vcl/VideoPanel.h"
#include "player/ui/playback/RemoteControlThread.h"
#include "player/ui/menus/MainMenuTree.h"
#include <QFile>
#include "foundation/utils/CaughtErrors.h"

namespace {

// Connects the options window and its pages to the running player. The host object passes their
// requests on to the global MainForm, its session and its menus; where the needed object is
// missing, it skips the request or returns an empty value. It has no data members, so one object
// serves both the options window and the seamless prompt. Raw pointers it hands out, such as the
// menu root, lead into objects the main window holds. ConfigMenuClick registers the pages, makes
// the window if there is none and brings it to the front.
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
  QStringList SkinList() const override { return MainForm ? MainForm->FSkinList : QStringList(); }
  void SelectSkinControls(int index) override {
    if (MainForm) MainForm->SelectSkinCtrlIndex(index);
  }
  void LoadSkin(const QString& name) override {
    if (MainForm) MainForm->LoadMenuBitmapList(name);
  }
  void ApplyColorTheme() override {
    if (MainForm) MainForm->ApplyColorTheme(nullptr);
  }
  void ReloadColorThemes() override {
    // A new ini object replaces the old one, which is destroyed here, so a pointer kept from
    // before this call no longer holds.
    if (MainForm) MainForm->FColorThemeIni = std::make_unique<TZuvMemIniFile>(GetProgramFolder() + QStringLiteral("ColorTheme.ini"));
  }
  void SetControlMenuAlpha(int alpha) override {
    if (!MainForm) return;
    // The idle picture and the medium have separate transforms, and either may be null. Setting
    // both keeps the menu alike when play switches between them.
    for (TVideoTransform* t : {MainForm->FSession.FIdleVideoTrans, MainForm->FSession.FMediaVideoTrans})
      if (t) t->FCtrlMenuAlpha = alpha;
  }
  // On: the ratio from the video (its pixel size for the original ratio); off: no ratio kept.
  void AutoPersistChanged(bool on) override {
    if (!MainForm) return;
    if (on) {
      const bool pixels = MainForm->FPersistScreen == 1;
      MainForm->ReCalPersistRatio(pixels ? MainForm->FVideoPixWidth : MainForm->FVideoWidth,
                                  pixels ? MainForm->FVideoPixHeight : MainForm->FVideoHeight, true);
    } else {
      // Zero means no ratio is held; ScreenPosShown reads the same field and is then true only in
      // full screen.
      MainForm->FPersistScreen = 0;
      MainForm->MainPanelResize();
    }
  }
  void MainPanelResize() override {
    if (MainForm) MainForm->MainPanelResize();
  }
  void TopMostProcess() override {
    if (MainForm) MainForm->TopMostProcess();
  }
  QRect MainWindowRect() const override { return MainForm ? MainForm->frameGeometry() : QRect(); }
  QSize MainPanelSize() const override { return MainForm && MainForm->MainPanel ? MainForm->MainPanel->size() : QSize(); }
  void RunBackgroundMenu() override {
    TMenuItem* menu = MainForm ? MainForm->MenuItem(QStringLiteral("UserBkgndLogoMenu")) : nullptr;
    if (menu && menu->Count() > 0) menu->Items(0)->Click();
  }
  // This is the address of a member of FMenus, valid only as long as that object lives.
  TMenuItem* MainMenuRoot() override { return MainForm && MainForm->FMenus ? &MainForm->FMenus->MainMenu.Items : nullptr; }
  TMenuItem* ComponentItem(const QString& name) override { return MainForm ? MainForm->MenuItem(name) : nullptr; }
  TShortCut DefaultShortCutOf(const TMenuItem* item) const override {
    return MainForm && MainForm->FMenus ? MainForm->FMenus->DefaultShortCutOf(item) : 0;
  }
  TCustomIniFile* KeyMap() override { return MainForm ? MainForm->FKeyIni.get() : nullptr; }
  void ResetKeyData() override {
    if (!MainForm || !MainForm->FMenus) return;
    // The defaults are restored and the custom keys reset before ShortCutsChanged, so that the
    // tooltip hints are made from the shortcuts then in force.
    MainForm->FMenus->RestoreDefaultShortCuts();
    MainForm->ResetCustomKey();
    ShortCutsChanged();
  }
  // Key hints in the skin's tooltips follow the shortcuts.
  void ShortCutsChanged() override {
    if (!MainForm) return;
    if (MainForm->FMenus) MainForm->FMenus->ShortCutsChanged();
    MainForm->ProcessLanguageTooltip();
    MainForm->ApplyLanguageTooltip();
  }
  void SaveKeyMap() override {
    if (!MainForm || !MainForm->FKeyIni) return;
    QStringList sections;
    MainForm->FKeyIni->ReadSections(sections);
    // With no file and no sections there is nothing to save, and no empty file is made. If the
    // file exists, an empty set is still written, so that removed keys leave the disk too.
    if (!QFile::exists(MainForm->FKeyIni->FileName()) && sections.isEmpty()) return;
    try {
      MainForm->FKeyIni->UpdateFile();
    } catch (...) {
      // A failed write is logged and goes no further, so the options window carries on and the
      // keys stay in memory.
      LogCaughtException(Q_FUNC_INFO);
    }
  }
  void SetRemoteCapture(std::function<bool(const QString&)> capture) override {
    // One capture is held at a time: a new one replaces the last, and an empty function takes it
    // away.
    if (MainForm) MainForm->RemoteKeyCapture = std::move(capture);
  }
  // The running receiver of that kind goes (waiting for it); a checked box starts a new one.
  void SwitchRemote(bool winLirc, bool on, const QString& address) override {
    if (!MainForm) return;
    std::unique_ptr<TRemoteControlThread>& slot = winLirc ? MainForm->FWinLIRC : MainForm->FuICE;
    if (slot) slot->Terminate();
    // The old receiver is gone before the new one is made. Assigning the new one directly would
    // construct it while the first still existed.
    slot.reset();
    if (on) slot = std::make_unique<TRemoteControlThread>(winLirc, address);
  }
  QList<QPair<QString, TShortCut>> GlobalHotkeys() const override { return MainForm ? MainForm->FGlobalHotkeyList : QList<QPair<QString, TShortCut>>(); }
  void ApplyGlobalHotkeys() override {
    if (MainForm) MainForm->LoadAndApplyHotKey();
  }
  bool GlobalHotkeyFree(TShortCut key) override { return TMainForm::GlobalHotkeyFree(key); }
  TSmiAnalysis* SubtitleModel() override { return MainForm ? MainForm->GetSmiAnalysis(-1, false) : nullptr; }
  bool SubtitleBaseColourSet() const override { return CaptionAlternativeColor() != 0; }
  TVoiceList& VoiceList() override {
    static TVoiceList none;  // only while no main window exists
    return MainForm ? MainForm->FVoiceList : none;
  }
  bool ScreenPosShown() const override { return MainForm && (MainForm->IsFullScreen() || MainForm->FPersistScreen > 0); }
  void ShowFilterDialog(QWidget* parent, IBaseFilter* filter) override {
    if (MainForm) MainForm->ShowFilterDialog(parent, filter);
  }
  QString AllExtensions() const override { return MainForm ? MainForm->GetAllExt() : QString(); }
  void FolderSearchOption(const QString& name, const QVariant& value) override {
    if (FolderSearchForm) FolderSearchForm->ApplyOption(name, value);
  }
  void FolderSearchRedraw() override {
    if (FolderSearchForm) FolderSearchForm->DrawToImage();
  }
  // The idle picture's graph counts too, so this can be true with no medium open.
  bool HasAnyGraph() const override { return MainForm && (MainForm->FSession.FIdleGraphBuilder || MainForm->FSession.FMediaGraphBuilder); }
  void CloseMedia() override {
    if (MainForm) MainForm->CloseMenuClick();
  }
  TDSPPlugInList* DSPPlugIns(bool audio) override {
    return MainForm ? (audio ? &MainForm->AudioPlugInList : &MainForm->VideoPlugInList) : nullptr;
  }
  TDCWAVisualPluginList* VisualPlugins() override { return MainForm ? &MainForm->VisualPlugins() : nullptr; }
  bool WinampSourcePlaying() const override { return ActiveWinampInSource != nullptr; }
  void StartIdleVideo() override {
    if (MainForm) MainForm->StartIdleVideo(true, true, false);
  }
  void AutoRotationOff() override {
    if (!MainForm) return;
    MainForm->FSession.AutoRotation_ReSet();
    AutoRotationState = 0;
    TPlaybackSession::AutoRotation_RollBack();
  }
  void OpenFilterManager() override {
    if (MainForm) MainForm->N432Click(nullptr);
  }
  TFFAudioCodec* PlayingAudioCodec() override { return MainForm ? MainForm->FSession.GetZuvAudioCodec() : nullptr; }
  ComPtr<IBaseFilter> MediaGraphFilter(const QString& name) override {
    ComPtr<IBaseFilter> filter;
    if (MainForm && MainForm->FSession.FMediaGraphBuilder)
      MainForm->FSession.FMediaGraphBuilder->FindFilterByName(reinterpret_cast<LPCWSTR>(name.utf16()), filter.ReleaseAndGetAddressOf());
    // The pointer is null when no filter has that name, so the caller must test it. A filter that
    // was found comes with its own reference, which the smart pointer releases.
    return filter;
  }
  void LocalTextEffect(const QString& text) override {
    if (MainForm) MainForm->LocalTextEffect(text, false, false);
  }
  int ShowModal(QDialog& dialog) override {
    if (!MainForm) return dialog.exec();
    // BeforeModal and AfterModal form a pair around the dialog, and the result is kept until the
    // second has run.
    MainForm->BeforeModal();
    const int result = dialog.exec();
    MainForm->AfterModal();
    return result;
  }
  QString LastEqulizerName() const override { return MainForm ? MainForm->FLastEqulizerName : QString(); }
  void SetLastEqulizerName(const QString& name) override {
    if (MainForm) MainForm->FLastEqulizerName = name;
  }
  void ApplyHardwareColor(const DDCOLORCONTROL* controls) override {
    // Null asks for the colour controls kept in FOldColCtl instead of new ones.
    if (MainForm) MainForm->ApplyHardwareColor(controls ? *controls : MainForm->FOldColCtl);
  }
  void AutoPanScan(bool on) override {
    if (!MainForm) return;
    if (!on) {
      MainForm->PanScanProcess(0);
      return;
    }
    MainForm->ProcessAutoPanScan();
    MainForm->ScreenSizeCtrl(0, 0, 0, 0, false);
  }
  TVisualizerManager* VisualizerManager(bool create) override {
    if (!MainForm) return nullptr;
    // Made on first demand and then owned by the session. With create false the caller may get
    // null and must test for it.
    if (!MainForm->FSession.FVisMag && create) MainForm->FSession.FVisMag = std::make_unique<TVisualizerManager>();
    return MainForm->FSession.FVisMag.get();
  }
  void ShowFilterPropertyPages(QWidget* parent, IUnknown* filter) override {
    // The leading :: calls the free function; without it the name would find this method, whose
    // parameters differ.
    if (filter) ::ShowFilterPropertyPages(parent, filter, 0);
  }
};

TConfigHost* MainConfigHost() {
  // Built on the first call and kept until the program ends, so a form may hold the pointer for
  // its whole life.
  static TMainConfigHost host;
  return &host;
}

}  // namespace

void TMainForm::ConfigMenuClick(TMenuItem* Sender) {
  // Registration comes before the window is made, so the pages are known when its constructor
  // runs.
  RegisterOptionPages();
  // The new window is not stored here: its constructor has to set ConfigFormInstance, which the
  // next lines use. A window that already exists is reused.
  if (!ConfigFormInstance) new TConfigForm(this, MainConfigHost());
  ConfigFormInstance->show();
  ConfigFormInstance->raise();
  ConfigFormInstance->activateWindow();
  MenuClickLog(Sender ? Sender->Name : QString());
}

LRESULT TMainForm::SeamlessPrompt() {
  TPromptSeamlessForm form(this, MainConfigHost());
  // The answer is turned round: form result 1 gives 0, and any other result, 0 included, gives 1.
  return FormShowModal(form) == 1 ? 0 : 1;
}

// Its pages save before the window goes: before another language and when the player closes.
void TMainForm::CloseConfigForm() {
  // The window is closed, not deleted, so that its own closing steps take place; with no window
  // there is nothing to do.
  if (ConfigFormInstance) ConfigFormInstance->close();
}
