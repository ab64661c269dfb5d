// Window geometry: the renderer's video windows attached to and sized with the main panel, the
// window sized for a new video, the margins of the skin around the video.
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QScreen>
#include <QWindow>
#include "foundation/options/OptionVariables.h"
#include "foundation/options/SystemHelpers.h"
#include "foundation/settings/OptionAreaKey.h"
#include "controls/SkinPanel.h"
#include "platform/vcl/VideoPanel.h"
#include "audio/idlevideo/IdleVideoSource.h"
#include "controls/SkinButton.h"
#include "player/MainForm.h"
#include "player/ui/playback/LoadingPanels.h"
#include "sources/engines/flash/ShockWaveControl.h"
#include "player/ui/skin/SkinNames.h"
#include "subtitles/SmiAnalysis.h"
#include "video/presenters/BaseAllocator.h"

Q_DECLARE_LOGGING_CATEGORY(lcMainForm)

namespace {
constexpr LONG kChildStyle = 0x46000000;  // WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN
}  // namespace

void TMainForm::AttachVideoWindows() {
  if (!MainPanel) return;
  const OAHWND panel = OAHWND(MainPanel->Handle());
  // During a still-frame pause the medium's window stays out of sight.
  for (IVideoWindow* w : {FSession.StillFramePauseShown() ? nullptr : FSession.FMediaVideoWindow.Get(), FSession.FIdleVideoWindow.Get()}) {
    if (!w) continue;
    OAHWND owner = 0;
    if (SUCCEEDED(w->get_Owner(&owner)) && owner == panel) continue;
    const HRESULT hr = w->put_Owner(panel);
    w->put_WindowStyle(kChildStyle);
    w->put_MessageDrain(OAHWND(FSession.FHandle));
    qCDebug(lcMainForm) << "video window attached" << Qt::hex << hr;
  }
  // The panel's child windows take no mouse input: it reaches the main window.
  for (QWidget* child : MainPanel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    child->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TMainForm::FitVideoWindowsToPanel() {
  if (!MainPanel) return;
  for (IVideoWindow* w : {FSession.StillFramePauseShown() ? nullptr : FSession.FMediaVideoWindow.Get(), FSession.FIdleVideoWindow.Get()})
    if (w) w->SetWindowPosition(0, 0, MainPanel->width(), MainPanel->height());
}

// The skin's panels around the video (all of them, or the shown ones with iszoom).
void TMainForm::GetWindowMarginSize(int& WW, int& HH, bool iszoom) {
  WW = 0;
  HH = 0;
  if (!((ControlMenuType == 1 && VideoShown()) || ControlMenuType == 0 || ControlMenuType == 3)) return;
  AddSkinPanelMargins([&](const TSkinPanel* p) { return !iszoom || p->Visible(); }, WW, HH);
}

void TMainForm::AddSkinPanelMargins(const std::function<bool(const TSkinPanel*)>& counts, int& WW, int& HH, int* sides) const {
  for (TSkinPanel* p : FSkinPanelList) {
    if (p->Parent() != FSkinRoot.get() || !counts(p)) continue;
    if (p->Align() == alTop || p->Align() == alBottom) {
      HH += p->Height();
    } else if (p->Align() == alLeft || p->Align() == alRight) {
      WW += p->Width();
      if (sides) *sides += p->Width();
    }
  }
}

bool TMainForm::GetCaptionBottomMargin(int& Percent) {
  Percent = 0;
  if ((!FSession.FMediaVideoWindow && !FSession.FIdleVideoWindow) || FSession.GetVideoTrans()) return false;
  TOptionAreaKey key;
  bool result = true;
  int bottom = 0;
  if (key.OpenShared()) {
    if (key.Bool(QStringLiteral("NoMarginCaption"), true)) result = FSession.FBaseSmiAnalysis && FSession.FBaseSmiAnalysis->ClassCount() > 0;
    bottom = key.Integer(QStringLiteral("BottomSpace"), 0);
  }
  if (result) Percent = bottom;
  return result;
}

void TMainForm::SetWindowSize(int WW, int HH, bool force) {
  for (int i = 0; i < 2 && (FIsFullScreen || isMaximized()); ++i) RestoreWindow(true);
  int m = 0;
  if (GetCaptionBottomMargin(m)) HH += HH * m / 100;
  CheckupSkinPanel();
  // The window draws no frame of its own (the skin is its border): no border width is added.
  int minWidth = FScreenMinWidth, minHeight = FScreenMinHeight;
  // The skin's shown panels lie around the video area.
  if ((ControlMenuType == 1 && !VideoShown()) || ControlMenuType == 0 || ControlMenuType == 3)
    AddSkinPanelMargins([&](const TSkinPanel* p) { return p->Visible() && !(p->ToggleMode && !FSession.FMediaGraphBuilder); }, WW, HH,
                        &minWidth);
  // The side web panel lies beside the video too.
  if (FWingsPanel && FWingsPanel->Visible()) WW += FWingsWidth;
  const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
  const QRect work = s ? s->availableGeometry() : QRect(0, 0, 1920, 1080);
  WW = std::min(WW, work.width());
  HH = std::min(HH, work.height());
  const QRect frame = frameGeometry();
  const QSize border = frame.size() - size();
  QPoint pos = geometry().topLeft();
  if (!force) {
    if (pos.x() + WW + border.width() > work.right() + 1) pos.setX(std::max(work.left(), work.right() + 1 - WW - border.width()));
    if (pos.y() + HH + border.height() > work.bottom() + 1) pos.setY(std::max(work.top(), work.bottom() + 1 - HH - border.height()));
  }
  // A window docked at the right or bottom edge stays there as it grows or shrinks.
  if (frame.right() == work.right() && frame.left() != work.left())
    pos.setX(work.right() + 1 - std::max(WW, minWidth) - border.width());
  if (frame.bottom() == work.bottom() && frame.top() != work.top())
    pos.setY(work.bottom() + 1 - std::max(HH, minHeight) - border.height());
  if (ControlMenuType != 2) {
    WW = std::max(WW, std::max(minWidth, 1));
    HH = std::max(HH, std::max(minHeight, 1));
  }
  if (FUseFrameForPersist) CalcPersistWindowSize(WW, HH);
  setGeometry(QRect(pos, QSize(WW, HH)));
  RefreshCaption(false);
}

// W and H are a client size; the aspect is kept by the video area inside the skin's panels.
void TMainForm::CalcPersistWindowSize(int& W, int& H) {
  int WW = 0, HH = 0;
  if (!FIsFullScreen && !(ControlMenuType == 1 && VideoShown()))
    AddSkinPanelMargins([](const TSkinPanel* p) { return p->Visible() && !p->ToggleMode; }, WW, HH);
  if (HH < H) {
    if (FUseFrameForPersist && FVideoWidth > 0 && FCustomWidth > 0 && !FIsFullScreen && !isMaximized() && FSession.FMediaGraphBuilder) {
      if (ControlMenuType != 2) W = std::max(W, FScreenMinWidth + WW);
      const int w = W - WW;
      int h = H - HH;
      switch (FPersistScreen) {
        case 1: if (FVideoPixWidth > 0) h = int(std::lround(double(w) * FVideoPixHeight / FVideoPixWidth)); break;
        case 2: h = int(std::lround(double(w) * FVideoHeight / FVideoWidth)); break;
        case 3: h = int(std::lround(w * 3.0 / 4)); break;
        case 4: h = int(std::lround(w * 9.0 / 16)); break;
        case 5: h = int(std::lround(w / 1.85)); break;
        case 6: h = int(std::lround(w / 2.35)); break;
        case 7: h = int(std::lround(double(w) * FCustomHeight / FCustomWidth)); break;
        default: break;
      }
      int m = 0;
      if (FPersistScreen > 0 && GetCaptionBottomMargin(m)) h += h * m / 100;
      W = w + WW;
      H = h + HH;
    }
    FSession.FIsMinSize = false;
  } else {
    FSession.FIsMinSize = true;
  }
  if (ControlMenuType != 2) {
    int minWidth = WW + FScreenMinWidth;
    if (FWingsPanel && FWingsPanel->Visible() && FWingsPanel->Align() == alRight) minWidth += FWingsWidth;
    int minHeight = HH + FScreenMinHeight;
    if (!FSkinLoading) {
      minWidth = std::max(minWidth, 50);
      minHeight = std::max(minHeight, 10);
    }
    W = std::max(W, minWidth);
    H = std::max(H, minHeight);
  }
  // The idle picture stops while the window is too small to show it.
  if (FSession.FVideoSource) {
    FSession.FVideoSource->FStopVideo = FSession.FIsMinSize;
    FSession.FVideoSource->FEvent.Set();
    FSession.FVideoSource->FEvent.Reset();
  }
  for (TSkinButton* b : FSkinButtonList) {
    if (b->Tag == 28751) b->SetVisible(!FSession.FIsMinSize);
    else if (b->Tag == 28750) b->SetVisible(FSession.FIsMinSize || (!FSession.FVisMag && FSession.FMediaGraphBuilder));
  }
  if (SkinSizeFixed > 0) {
    GetWindowMarginSize(WW, HH, true);
    if ((SkinSizeFixed == 1 || SkinSizeFixed == 3) && SkinMainWidth > 0) W = SkinMainWidth + WW;
    if ((SkinSizeFixed == 1 || SkinSizeFixed == 2) && SkinMainHeight > 0) H = SkinMainHeight + HH;
  }
}

void TMainForm::FitWindowToVideo(bool& LayoutChanged, IVideoWindow* VideoWindow, TVideoTransform* Transform) {
  if (FDeskTopHan || (!VideoWindow && !Transform)) return;
  const int vw = FPersistScreen == 1 ? FVideoPixWidth : FVideoWidth;
  const int vh = FPersistScreen == 1 ? FVideoPixHeight : FVideoHeight;
  if (FIsFullScreen || isMaximized()) {
    // The window comes back at the video's size when it leaves the zoomed state.
    if (FPlayScreenSize == 1 || FPlayScreenSize == 2) {
      int mw = 0, mh = 0;
      GetWindowMarginSize(mw, mh, false);
      if (FIsFullScreen) FSession.FPreZoomedPos.setSize(QSize(vw + mw, vh + mh));
      else if (QWindow* handle = windowHandle()) handle->setGeometry(QRect(normalGeometry().topLeft(), QSize(vw + mw, vh + mh)));
    }
    if (FPlayScreenSize > 5) FInternalRatio = FPlayScreenSize == 9;
    if (FIsFullScreen) PersistScreenMax(FInternalPersist || FPlayScreenSize == 7);
  } else if (FPlayScreenSize != 4 && vw > 0 && vh > 0) {
    if (LayoutChanged) {
      EnableSkinAlign();
      LayoutChanged = false;
    }
    int w = vw, h = vh;
    switch (FPlayScreenSize) {
      case 0: w = vw / 2, h = vh / 2; break;
      case 1:
        if (Transform) w = Transform->FInWidth, h = Transform->FInHeight;
        break;
      case 3: w = FSetScreenWidth, h = FSetScreenHeight; break;
      case 5: w = vw * 3 / 2, h = vh * 3 / 2; break;
      case 6: w = vw * 2, h = vh * 2; break;
      default: break;
    }
    SetWindowSize(w, h, false);
    switch (FPlayScreenSize) {
      case 7:
      case 8:
        FInternalRatio = false;
        if (FIsFullScreen) PersistScreenMax(FPlayScreenSize == 7);
        else MaxWindow(FPlayScreenSize == 7);
        break;
      case 9:
        FInternalRatio = true;
        MaxWindow(false);
        break;
      case 10: showMaximized(); break;
      default: break;
    }
  }
  if (FStartCenterSize) CenterOnMonitor();
  if (FStartDesktopMode) StartDesktopPlay();
}

// Sound alone shrank the window to its margins: the video that follows gets its area back
// (the keep-size setting keeps the size of before, not the strip). A window that starts as the
// strip, as an older exit stored it, gives the video its own size.
void TMainForm::RestoreAreaBeforeShrink() {
  const QSize before = std::exchange(FSession.FAreaBeforeShrink, QSize());
  if (!MainPanel || FIsFullScreen || isMaximized()) return;
  if (before.isValid()) {
    if (MainPanel->height() < before.height()) SetWindowSize(before.width(), before.height(), false);
  } else if (FScreenMinHeight > 0 && height() <= FScreenMinHeight && FVideoWidth > 0 && FVideoHeight > 0) {
    SetWindowSize(FVideoWidth, FVideoHeight, false);
  }
}

// The video area to store at exit: while shrunk for sound, the area it will get back. Otherwise
// the window less what the next start adds round the area: the skin's own bars in the layouts
// that show them without a video (the toggled and grouped ones wait for their buttons), and the
// side web panel, which opens once its page has loaded. The video panel's own size would not do:
// in the auto-hide and on-screen layouts it lies over the bars' place or inside the border.
QSize TMainForm::AreaToSave() const {
  if (FSession.FAreaBeforeShrink.isValid()) return FSession.FAreaBeforeShrink;
  if (!MainPanel) return QSize(0, 0);
  int ww = 0, hh = 0;
  if (ControlMenuType != 2) AddSkinPanelMargins([](const TSkinPanel* p) { return p->ToggleMode == 0 && p->GroupID == 0; }, ww, hh);
  if (FWingsPanel && FWingsPanel->Visible()) ww += FWingsWidth;
  return QSize(std::max(width() - ww, 0), std::max(height() - hh, 0));
}

void TMainForm::MainPanelResize() {
  FitVideoWindowsToPanel();
  if (!MainPanel) return;
  // A Flash movie, or the Flash background, fills the panel.
  if (FSession.FlashMovieControl) FSession.FlashMovieControl->setGeometry(MainPanel->rect());
  if (FlashBackgroundControl) FlashBackgroundControl->setGeometry(MainPanel->rect());
  UpdateWindowRegion();
  // While the user sizes the window, its video area's size is the message.
  if (FIsSizeMoveEnter && FIsSizeChanged && MainPanelTag == 0 && (FSession.FMediaGraphBuilder || FSession.FIdleGraphBuilder) &&
      MainPanel->height() > 0)
    LocalTextEffect(QStringLiteral("%1x%2").arg(MainPanel->width()).arg(MainPanel->height()), false, true);
  // The captions shown are made again for the panel's new size (and once more when the fit below
  // moves the video).
  RefreshCaption(true);
  // Full screen keeps the fitted video; the window manager may size the window after the fit.
  if (FIsFullScreen) return PersistScreenMax(FInternalPersist);
  if (FSession.MediaOpening) return;
  if (isMaximized() && FUseFrameForPersist && FPersistScreen > 0) return PersistScreenMax(true);
  // The window's frame keeps the aspect, or there is none to keep, or the idle picture fills the
  // panel: the video takes the whole panel. Otherwise it is fitted to the aspect inside it.
  if (FUseFrameForPersist || FPersistScreen == 0 || FSession.FIdleGraphBuilder) {
    FLastVideoLeft = 0, FLastVideoTop = 0, FLastVideoWidth = MainPanel->width(), FLastVideoHeight = MainPanel->height();
    if (FPanDx || FPanDy || FPanDw || FPanDh) ScreenSizeCtrl(FPanDx, FPanDy, FPanDw, FPanDh, true);
    else SetVideoDestination(0, 0, 0, 0);
    return;
  }
  PersistScreenMax(true);
}

void TMainForm::GetBackScreenSize(bool openreg, int& ww, int& hh) {
  // Without openreg the caller holds the option area open.
  TOptionAreaKey key;
  const bool open = openreg ? key.Open() : key.OpenShared();
  if (!open || key.Bool(QStringLiteral("FollowBkgnd"), true)) {
    // The idle picture of the skin (or the built-in one) sets the idle size.
    ww = 800;
    hh = 600;
  } else {
    ww = key.Integer(QStringLiteral("WindowWidth"), 800);
    hh = key.Integer(QStringLiteral("WindowHeight"), 600);
  }
  const int ratio = open ? key.Integer(QStringLiteral("WindowSizeRatio"), 100) : 100;
  if (ratio > 0) {
    ww = ww * ratio / 100;
    hh = hh * ratio / 100;
  }
}

// A move or size by the mouse: the subtitle layers wait while the window is sized, and come back
// at the new size when it ends.
void TMainForm::EnterSizeMove(int code) {
  FIsSizeMoveEnter = true;
  FIsSizeChanged = false;
  FMoveCode = code;
  if (code != 0xF009 && code != 0xF012 && !FSession.MediaOpening)
    if (TBaseAllocator* p = FSession.FIdleAllocator ? FSession.FIdleAllocator.get() : FSession.FMediaAllocator.get())
      for (int i = 0; i < 3; ++i) p->LoadSubDIB(i, nullptr, RECT{0, 0, 0, 0});
  FOldWindowX = x();
  FOldWindowY = y();
}

// A size the user drags takes the aspect the window keeps; the dragged left or top edge follows
// the fitted size, the opposite edge stays.
void TMainForm::FitSizingRect(QRect& proposed, int edge) {
  const QRect frame = frameGeometry(), client = geometry();
  const int bw = frame.width() - client.width(), bh = frame.height() - client.height();
  int w = proposed.width() - bw, h = proposed.height() - bh;
  if (w <= 0 || h <= 0) return;
  CalcPersistWindowSize(w, h);
  const QRect before = proposed;
  proposed.setSize(QSize(w + bw, h + bh));
  if (edge == 1 || edge == 4 || edge == 7) proposed.moveRight(before.right());
  if (edge == 3 || edge == 4 || edge == 5) proposed.moveBottom(before.bottom());
}

void TMainForm::ExitSizeMove(int code) {
  FIsSizeMoveEnter = false;
  const bool sized = code != 0xF009 && code != 0xF012;
  if (sized && (FCaptionDrawType == 0 || FCaptionDrawType == 3)) RefreshCaption(false);
  if (FSession.IsPausedMedia() && !FSession.FIdleAllocator && FSession.FMediaAllocator) FSession.FMediaAllocator->UpdateScreen();
  if (FIsSizeChanged) MainPanelResize();
  FIsSizeChanged = false;
  ScreenSizeCtrl(0, 0, 0, 0, false);
}

bool TMainForm::IsMainFormInWorkArea() const {
  const QRect frame = frameGeometry();
  const QScreen* screen = QGuiApplication::screenAt(frame.topLeft());
  if (!screen) return false;
  const QRect area = screen->availableGeometry();
  return area.contains(frame.topLeft()) && frame.right() < area.right();
}
