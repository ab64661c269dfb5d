// The window's part of the idle state (the session's): its titles, its size and the skin's
// background, or, with "UseIdleOSC" or for the visualisation of an audio medium, its skin, focus
// and shaders around the small second graph in which the idle-video source feeds the video
// transform and a renderer like a film.
#include <QApplication>
#include "foundation/language/MessageTexts.h"
#include "audio/idlevideo/IdleVideoHost.h"
#include "audio/idlevideo/IdleVideoSource.h"
#include "audio/visual/VisualizerManager.h"
#include "controls/WebBrowser.h"
#include "foundation/general/TextHelpers.h"
#include "foundation/utils/CaughtErrors.h"
#include "foundation/general/WindowHelpers.h"
#include "foundation/options/OptionVariables.h"
#include "foundation/options/SystemHelpers.h"
#include "platform/vcl/ColorDialog.h"
#include "platform/vcl/VideoPanel.h"
#include "player/MainForm.h"
#include "player/ui/menus/MenuStateDirty.h"
#include "playlist/PlayListForm.h"

namespace {
constexpr UINT kErrorBox = 0x10;  // MB_ICONERROR
}  // namespace

void TMainForm::IdleBegins() {
  if (WebNotifyEnabled) BkgndWebScriptCall(QStringLiteral("OnZuvNotify(1025,7,0);"));
}

void TMainForm::IdleTitles(const QString& closed) {
  FApplicationTitle = QStringLiteral("Rerudoza");
  setWindowTitle(FApplicationTitle);
  SetTitleLabel(FSession.FMainTitle);
  if (PlayListForm) PlayListForm->MarkCompleteFile(closed, 0);
}

bool TMainForm::IdleWindow(bool restore) {
  if (restore && !(StartWindowState && FIsFullScreen && isMaximized())) {
    if (FIsFullScreen || isMaximized()) RestoreWindow(true);
    int ww = 0, hh = 0;
    GetBackScreenSize(true, ww, hh);
    if (UseIdleOSC) {
      FVideoWidth = FVideoPixWidth = FVideoOrgWidth = ww;
      FVideoHeight = FVideoPixHeight = FVideoOrgHeight = hh;
    } else if (!FSession.FIsMinSize) {
      if (ControlMenuType != 2) {
        if (FSkinHeight >= 0) hh = FSkinHeight > 0 ? FSkinHeight : hh;
        if (FSkinWidth >= 0) ww = FSkinWidth > 0 ? FSkinWidth : ww;
      }
      SetWindowSize(ww, hh, false);
    }
  }
  TopMostProcess();
  if (!UseIdleOSC) {
    // The skin's background is the idle state.
    if (MainPanel) MainPanel->ClearPicture();
    if (!FBkgndSWFName.isEmpty()) LoadBkgndSWFFile(FBkgndSWFName);
    else if (!FBkgndHTMName.isEmpty()) LoadBkgndHTMFile(FBkgndHTMName);
    else ShowIdleBackground();
    return false;
  }
  if (isVisible()) {
    if (LoadStaticSkin(this, false, false, FPublicSkinName, QString(), false)) EnableSkinAlign();
    FDefaultZip.reset();
  }
  return true;
}

void TMainForm::IdleGraphStarting() {
  if (windowOpacity() < 1.0 && !FSession.IsAlphaBlendAllowed()) setWindowOpacity(1.0);
  // A Flash or web background gives way to the picture.
  FreeFlashBackground();
  if (FBkgndHTM) FBkgndHTM->SetVisible(false);
  FIdleForeground = QApplication::activeWindow();
}

void TMainForm::IdleGraphRunning(bool restoreWindow) {
  // The renderer's window took the focus when it ran.
  if (FSession.FIdleVideoWindow && FIdleForeground) FIdleForeground->activateWindow();
  NotifyPagePlaying();
  TopMostProcess();
  if (restoreWindow) {
    if (FIsFullScreen || isMaximized()) RestoreWindow(true);
    SetWindowSize(FVideoWidth, FVideoHeight, false);
  }
  LoadPixelShader(FCurrentPixelShader, true);
}

void TMainForm::ShowErrorBox(const QString& text) { ShowMessageBox(text, QStringLiteral("Rerudoza"), kErrorBox); }

void TMainForm::IdlePictureLayout() {
  AttachVideoWindows();
  GetVideoResolution(nullptr, FSession.GetBasicVideo().Get(), FSession.FIdleVideoTrans);
  FitVideoWindowsToPanel();
}

void TMainForm::IdleFinished(bool renderFailed) {
  MenuStateDirty = true;
  MainMenuPopup(nullptr);
  TrimWorkingSet();
  if (MainPanel) MainPanel->SetBackground(ColorOfValue(FBkgndColor));
  if (renderFailed)
    ShowMessageBox(QStringLiteral("error! Change the video renderer!"), QStringLiteral("Rerudoza"), kErrorBox);
}

// What the idle-video source asks of the window.
namespace {
class TMainIdleVideoHost final : public TIdleVideoHost {
 public:
  explicit TMainIdleVideoHost(TMainForm& form) : f(form) {}
  TVisualizerManager* VisualizerManager() override { return f.FSession.FVisMag.get(); }
  QString SkinTitle() override { return f.FSession.FSkinTitle; }
  QString CurrentMediaFile() override { return f.FSession.FCurrentMediaFile; }
  QSize MainPanelSize() override { return f.MainPanel ? f.MainPanel->size() : QSize(); }
  const TFastDIB* IdlePicture() override {
    const TFastDIB& picture = f.IdleBackgroundPicture();
    return picture.Empty() ? nullptr : &picture;
  }

 private:
  TMainForm& f;
};
}  // namespace

std::unique_ptr<TIdleVideoHost> TMainForm::MakeIdleVideoHost() { return std::make_unique<TMainIdleVideoHost>(*this); }
