// The loading indicators shown while a medium opens, and the panels that drag the window.
#include "player/ui/playback/LoadingPanels.h"

#include <QFileInfo>
#include <QLabel>
#include <QMouseEvent>
#include <cmath>
#include "platform/vcl/VideoPanel.h"
#include "platform/win32/Program.h"
#include "platform/win32/messages/WindowMessages.h"
#include "player/MainForm.h"
#include "foundation/utils/CaughtErrors.h"
#include "sources/engines/flash/ShockWaveControl.h"

TShockWaveControl* FlashBackgroundControl = nullptr;

namespace {
constexpr int kLoadingLayer = 100;
constexpr WPARAM kMoveByCaption = 61458;  // SC_MOVE + HTCAPTION
int RoundHalfEven(double v) { return int(std::nearbyint(v)); }
}  // namespace

void TMainForm::ShowLoading(bool Enable) {
  if (!FlashBackgroundControl || !FlashBackgroundControl->FFlash) return;
  // An empty path unloads the layer.
  const QString movie = Enable && !FLoading.isEmpty() ? FLoading : QString();
  Guarded(Q_FUNC_INFO, [&] { FlashBackgroundControl->FFlash->LoadMovie(kLoadingLayer, movie); });
}

// The outside loading window is a window of its own program: it is told to show or hide itself.
void TMainForm::ShowLoading2(bool Enable) {
  FIsShowLoading = Enable;
  if (!FLoadingHWND || !IsWindow(FLoadingHWND)) return;
  try {
    ::SendMessage(FLoadingHWND, Enable ? MsgLoadingWindowShow : MsgLoadingWindowHide, 0, 0);
  } catch (...) {
    LogCaughtException(Q_FUNC_INFO);
  }
}

void TMainForm::LoadingWindowReported(HWND window) {
  FLoadingHWND = window;
  ShowLoading2(false);
}

void TMainForm::LoadingPanelResize() {
  if (!LoadingPanel || !LoadingPanel->isVisible()) return;
  const int cx = RoundHalfEven(LoadingPanel->width() / 2.0);
  const int cy = RoundHalfEven(LoadingPanel->height() / 2.0);
  const int imageTop = cy - RoundHalfEven(LoadingImage->height() / 2.0);
  LoadingImage->move(cx - RoundHalfEven(LoadingImage->width() / 2.0), imageTop);
  LoadingLabel->move(cx - RoundHalfEven(LoadingLabel->width() / 2.0), imageTop - LoadingLabel->height() - 10);
}

// Dragging the loading panel, its label or the preroll panel moves the window. True for the
// events of those panels, which go on to them.
bool TMainForm::LoadingPanelsEvent(QObject* watched, QEvent* event) {
  if (!watched || (watched != LoadingPanel && watched != LoadingLabel && watched != PreRolltempPanel)) return false;
  if (event->type() == QEvent::Resize && watched == LoadingPanel) {
    LoadingPanelResize();
  } else if (event->type() == QEvent::MouseButtonPress) {
    if (QWidget* grabber = QWidget::mouseGrabber()) grabber->releaseMouse();
    ::SendMessage(FSession.FHandle, WM_SYSCOMMAND, kMoveByCaption, 0);
  } else if (event->type() == QEvent::MouseButtonRelease && watched == PreRolltempPanel) {
    PreRolltempPanel->hide();
  }
  return true;
}

void TMainForm::CreateLoadingPanels() {
  LoadingPanel = new QWidget(MainPanel);
  LoadingPanel->setObjectName(QStringLiteral("LoadingPanel"));
  LoadingImage = new QLabel(LoadingPanel);
  LoadingImage->setObjectName(QStringLiteral("LoadingImage"));
  LoadingImage->resize(32, 32);
  LoadingLabel = new QLabel(QStringLiteral("Loading"), LoadingPanel);
  LoadingLabel->setObjectName(QStringLiteral("LoadingLabel"));
  LoadingLabel->adjustSize();
  LoadingPanel->hide();
  PreRolltempPanel = new QWidget(MainPanel);
  PreRolltempPanel->setObjectName(QStringLiteral("PreRolltempPanel"));
  PreRolltempPanel->hide();
  for (QWidget* w : {LoadingPanel, static_cast<QWidget*>(LoadingLabel), PreRolltempPanel}) w->installEventFilter(this);
  const QString movie = GetProgramFolder() + QStringLiteral("loading.swf");
  FLoading = QFileInfo::exists(movie) ? movie : QString();
}
