// Full screen and back, the video area inside the main panel, centring on the monitor and the
// stay-on-top state of the program's windows.
#include <algorithm>
#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>
#include "controls/OutlineText.h"
#include "controls/SkinPanel.h"
#include "foundation/options/OptionVariables.h"
#include "platform/vcl/VideoPanel.h"
#include "player/MainForm.h"
#include "video/presenters/BaseAllocator.h"

namespace {

QScreen* ScreenOf(const QWidget* w) {
  QScreen* s = w->screen();
  return s ? s : QGuiApplication::primaryScreen();
}

}  // namespace

void TMainForm::MaxWindow(bool Persist) {
  FIsMaximizing = true;
  const bool wasFull = FIsFullScreen;
  StopDesktopPlay();
  TSForm_Close();
  if (OverlayPanel) OverlayPanel->hide();
  if (!FIsFullScreen) {
    // Subtitles stay away while the layout changes.
    const bool captions = CaptionVisible;
    CaptionVisible = false;
    MainPanelTag = 1;
    QScreen* target = ScreenOf(this);
    const QList<QScreen*> screens = QGuiApplication::screens();
    if (FFullScreenMonitor > 0 && FFullScreenMonitor <= screens.size()) target = screens[FFullScreenMonitor - 1];
    FSession.FPreZoomedPos = geometry();
    FIsFullScreen = true;
    if (windowHandle() && target) windowHandle()->setScreen(target);
    if (target) setGeometry(target->geometry());
    showFullScreen();
    // The bars hide until the pointer comes near them.
    CheckupSkinPanel();
    PersistScreenMax(Persist);
    MainPanelTag = 0;
    FitVideoWindowsToPanel();
    CaptionVisible = captions;
    RefreshCaption(true);
  }
  MainPanelResize();
  if (wasFull) ScreenSizeCtrl(0, 0, 0, 0, false);
  TopMostProcess();
  FIsMaximizing = false;
}

void TMainForm::RestoreWindow(bool Fast) {
  if (FIsFullScreen || !isMaximized()) {
    if (OutlineTextMsg) OutlineTextMsg->hide();
    FInternalRatio = false;
    StopDesktopPlay();
    const bool captions = CaptionVisible;
    CaptionVisible = false;
    const bool wasFull = FIsFullScreen;
    FIsFullScreen = false;
    if (wasFull) {
      showNormal();
      CheckupSkinPanel();
    }
    if (!FSession.FPreZoomedPos.isEmpty()) {
      setGeometry(FSession.FPreZoomedPos);
      FSession.FPreZoomedPos = QRect();
      MainPanelResize();
    }
    CaptionVisible = captions;
    RefreshCaption(false);
    if (TBaseAllocator* p = FSession.FMediaAllocator.get()) p->UpdateScreen();
    TopMostProcess();
    return;
  }
  (void)Fast;  // no window animation to switch off here
  // The window manager gives the place back later; the window takes it at once, so that what
  // follows (sizing, the close storing the place) sees the restored window.
  const QRect normal = normalGeometry();
  showNormal();
  if (normal.isValid() && normal != geometry()) setGeometry(normal);
}

bool TMainForm::GetVideoArea(int& X, int& Y, int& Width, int& Height) {
  X = Y = Width = Height = 0;
  if (FSession.MediaOpening) return false;
  auto fromDest = [&] {
    X = FSession.FDestVideoRect.left();
    Y = FSession.FDestVideoRect.top();
    Width = FSession.FDestVideoRect.width() > 0 ? FSession.FDestVideoRect.width() : (MainPanel ? MainPanel->width() : 0);
    Height = FSession.FDestVideoRect.height() > 0 ? FSession.FDestVideoRect.height() : (MainPanel ? MainPanel->height() : 0);
    return true;
  };
  if (FSession.GetVideoTrans()) return fromDest();
  ComPtr<IBasicVideo> bv = FSession.GetBasicVideo();
  if (!bv) return false;
  LONG l = 0, t = 0, w = 0, h = 0;
  if (FAILED(bv->GetDestinationPosition(&l, &t, &w, &h))) return fromDest();
  X = int(l), Y = int(t), Width = int(w), Height = int(h);
  return true;
}

void TMainForm::CenterOnMonitor() {
  if (isMaximized() || FIsFullScreen) return;
  const QRect work = ScreenOf(this)->availableGeometry();
  const QRect frame = frameGeometry();
  move(work.left() + (work.width() - frame.width()) / 2, work.top() + (work.height() - frame.height()) / 2);
}

bool TMainForm::IsNeedTopMost() const {
  switch (FOldSkinMode == 3 ? FTopMostAudio : FTopMost) {
    case 0: return true;
    case 1: return IsPlayPauseMedia() && !FSession.IsPausedMedia();
    default: return false;
  }
}

// Every top-level window of the program follows the stay-on-top state; changing the flag of a
// shown window's handle keeps it on screen. The main window goes first: a window manager puts
// the windows it owns above it as they follow it into the new layer.
void TMainForm::TopMostProcess() {
  const bool on = IsNeedTopMost();
  QWidgetList windows = QApplication::topLevelWidgets();
  std::stable_partition(windows.begin(), windows.end(), [this](const QWidget* w) { return w == this; });
  for (QWidget* w : windows) {
    if (w->objectName() == QStringLiteral("ToastForm")) continue;
    if (w != this && !w->isVisible()) continue;
    if (QWindow* handle = w->windowHandle()) {
      if (handle->flags().testFlag(Qt::WindowStaysOnTopHint) != on) handle->setFlag(Qt::WindowStaysOnTopHint, on);
    } else if (w->windowFlags().testFlag(Qt::WindowStaysOnTopHint) != on) {
      w->setWindowFlag(Qt::WindowStaysOnTopHint, on);
    }
  }
}
