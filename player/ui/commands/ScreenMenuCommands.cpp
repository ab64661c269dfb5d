// The screen menu: window sizes from the video, full screen and fill modes, the aspect and the
// monitor correction, window places, stay-on-top, screen saver and pointer, start-up sizes,
// desktop playback and the mini size.
#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <cmath>
#include "foundation/general/WindowHelpers.h"
#include "foundation/language/MessageTexts.h"
#include "foundation/options/OptionWindows.h"
#include "platform/vcl/MessageBox.h"
#include "platform/win32/Keyboard.h"
#include "platform/win32/Library.h"
#include "platform/win32/messages/WindowMessages.h"
#include "video/transform/VideoTransform.h"
#include "foundation/options/OptionVariables.h"
#include "foundation/settings/OptionAreaKey.h"
#include "platform/vcl/VideoPanel.h"
#include "player/MainForm.h"
#include "player/ui/menus/MainMenuTree.h"
#include "player/ui/window/ScreenSizeDialog.h"

namespace {

// Changes the size, shape and place of the player window and the display options around it.
// ScreenMenuClick picks the command by the item's Tag; most options are kept in a member, written
// to the option key and announced with a text. If the key cannot be opened, the change lasts in
// the member but is not stored. Changes of aspect reach the screen through PersistScreenMax in
// full screen and through RefitAfterAspectChange in a window. Desktop playback loads its library
// at the first start and keeps it, and a non-zero FDeskTopHan means the mode is on.
void WriteInt(const char* name, int value) {
  TOptionAreaKey key;
  if (key.Open(true)) key.WriteInteger(QString::fromLatin1(name), value);
}

void WriteFlag(const char* name, bool value) {
  TOptionAreaKey key;
  if (key.Open(true)) key.WriteBool(QString::fromLatin1(name), value);
}

}  // namespace

void TMainForm::ScreenMenuClick(TMenuItem* Sender) {
  if (!Sender) return;
  const int tag = Sender->Tag;
  // Copied before the command runs, because some commands process events; nothing below reads
  // Sender again.
  const QString name = Sender->Name, caption = Sender->Caption;
  // A menu command resizes: the panel's resize handling knows it by the Tag.
  struct TPanelTag {
    int& tag;
    // The destructor clears the Tag on each way out, an exception included, so later resizes by
    // the user are not taken for a menu command. It must stay alive until the resize is over.
    explicit TPanelTag(int& t) : tag(t) { tag = 1; }
    ~TPanelTag() { tag = 0; }
  } panelTag(MainPanelTag);
  switch (tag) {
    case 4:
    case 5:
    case 6:
    case 55: {
      // Half, same, double and one and a half times the video: 1280x720 with Tag 55 gives
      // 1920x1080. Aspect mode 1 measures by the pixel size instead of the display size.
      const double factor = tag == 4 ? 0.5 : tag == 5 ? 1.0 : tag == 6 ? 2.0 : 1.5;
      const int vw = FPersistScreen == 1 ? FVideoPixWidth : FVideoWidth;
      const int vh = FPersistScreen == 1 ? FVideoPixHeight : FVideoHeight;
      SetWindowSize(int(std::lround(vw * factor)), int(std::lround(vh * factor)), false);
      // Handles the pending resize while MainPanelTag is still 1, and before the text is shown.
      QCoreApplication::processEvents();
      // Tag 55 has a text of its own because tag - 4 fits the list just for 4 to 6.
      LocalTextEffect(tag == 55 ? ScreenSize1_5Msg : ScreenSizeMsg[std::size_t(tag - 4)], false, false);
      break;
    }
    case 7:
    case 8:
      // Choosing the kind of full screen that is already showing leaves it. The other kind, or a
      // change from the ratio fill of Tag 600, stays in full screen and only lays the video out
      // anew.
      if (FIsFullScreen && FInternalPersist == (tag == 7) && !FInternalRatio) {
        RestoreWindow(true);
      } else {
        FInternalRatio = false;
        if (FIsFullScreen) PersistScreenMax(tag == 7);
        else MaxWindow(tag == 7);
      }
      LocalTextEffect(ScreenSizeMsg[tag == 7 ? 3 : 4], false, false);
      break;
    case 600:
      if (FIsFullScreen && FInternalRatio) {
        RestoreWindow(true);
        // Cleared after the window is restored, while the way in sets it before the layout, so
        // both calls run with the ratio fill still marked.
        FInternalRatio = false;
      } else {
        FInternalRatio = true;
        if (FIsFullScreen) PersistScreenMax(false);
        else MaxWindow(false);
      }
      LocalTextEffect(ScreenSizeMsg[5], false, false);
      break;
    case 77:
      // Full screen counts as maximized here, so one click leaves either state.
      if (isMaximized() || FIsFullScreen) {
        RestoreWindow(false);
      } else {
        showMaximized();
      }
      MainPanelResize();
      break;
    case 9:
      if (FDeskTopHan) StopDesktopPlay();
      else StartDesktopPlay();
      break;
    case 19:
    case 20:
    case 119:
    case 120: SetTopMostValue(tag); break;
    case 21:
      FPreventScrSave = !FPreventScrSave;
      WriteFlag("PreventScrSave", FPreventScrSave);
      LocalTextEffect(ScreenSaveMsg[FPreventScrSave ? 1 : 0], false, false);
      break;
    case 22:
      FHideMouse = !FHideMouse;
      WriteFlag("HideMouse", FHideMouse);
      LocalTextEffect(MouseCursorMsg[FHideMouse ? 1 : 0], false, false);
      break;
    case 650:
      if (TMenuItem* menu = MenuItem(QStringLiteral("ScreenControlMenu")))
        PopupMenuFunc(menu, FPersistScreen < 6 ? FPersistScreen + 1000 : 999);
      break;
    case 700: MiniSize(); break;
    case 2000:
      FAutoCalPersist = !FAutoCalPersist;
      WriteFlag("AutoCalPersist", FAutoCalPersist);
      // Switching on works the ratio out at once, from the pixel size in mode 1 and from the
      // original size otherwise. Switching off returns to mode 0 and stores that too.
      if (FAutoCalPersist) {
        if (FPersistScreen == 1) ReCalPersistRatio(FVideoPixWidth, FVideoPixHeight, true);
        else ReCalPersistRatio(FVideoOrgWidth, FVideoOrgHeight, true);
      } else {
        FPersistScreen = 0;
        WriteInt("PersistScreen", 0);
      }
      LocalTextEffect(AutoCalPersistMsg[FAutoCalPersist ? 1 : 0], false, false);
      break;
    case 2001:
      FUseFrameForPersist = !FUseFrameForPersist;
      WriteFlag("UseFrameForPersist", FUseFrameForPersist);
      if (!isMaximized() && !FIsFullScreen) RefitAfterAspectChange();
      LocalTextEffect(UseFrameForPersistMsg[FUseFrameForPersist ? 1 : 0], false, false);
      break;
    case 2002:
      FLargeScreenRatio = !FLargeScreenRatio;
      WriteFlag("LargeScreenRatio", FLargeScreenRatio);
      // A maximized window is left as it is; full screen is laid out again and a normal window is
      // fitted again.
      if (FIsFullScreen) PersistScreenMax(true);
      else if (!isMaximized()) RefitAfterAspectChange();
      LocalTextEffect(LargeScreenRatioMsg[FLargeScreenRatio ? 1 : 0], false, false);
      break;
    default:
      if (tag >= 10 && tag <= 18) MoveToPlace(tag - 10);
      else if (tag >= 999 && tag <= 1006) SetPersistMode(tag);
      else if (tag >= 1200 && tag <= 1203) {
        // Pixels to the left, right, up and down, in the order of the Tags.
        static const int moves[4][2] = {{-5, 0}, {5, 0}, {0, -5}, {0, 5}};
        move(x() + moves[tag - 1200][0], y() + moves[tag - 1200][1]);
      } else if (tag >= 2500 && tag <= 2506) {
        SetMonitorCorrection(tag - 2500);
      } else if (tag >= 3000 && tag <= 3010) {
        // Just remembered and stored; the window keeps its present size.
        FPlayScreenSize = tag - 3000;
        WriteInt("PlayScreenSize", FPlayScreenSize);
        LocalTextEffect(caption, false, false);
      } else if (tag == 3100) {
        FStartDesktopMode = !FStartDesktopMode;
        WriteFlag("StartDesktopMode", FStartDesktopMode);
        LocalTextEffect(caption + (FStartDesktopMode ? QStringLiteral(" On") : QStringLiteral(" Off")), false, false);
      } else if (tag >= 3500 && tag <= 3504) {
        PlaceUserPosition(tag - 3500);
      }
      break;
  }
  MenuClickLog(name);
}

// Clicking the chosen stay-on-top choice again switches it off; 119 cycles 0, 1, 2.
void TMainForm::SetTopMostValue(int tag) {
  // Skin mode 3 has a stay-on-top choice of its own. The reference makes everything below read and
  // write the right one, and the same test picks the stored name.
  int& field = FOldSkinMode == 3 ? FTopMostAudio : FTopMost;
  int v = field;
  // Tag 19 means 0 and 20 means 1. The cycle turns 0 into a click on 20, giving 1; from 1 the same
  // click hits the chosen value and gives 2, the off state; from 2 it becomes 19 and gives 0.
  if (tag == 119) tag = v == 0 || v == 1 ? 20 : 19;
  // Tag 120 asks for off directly: n is 101, which matches nothing, so the last branch stores the
  // 2 set here.
  if (tag == 120) v = 2;
  const int n = tag - 19;
  if (n == v) field = 2;
  else if (tag <= 20) field = n;
  else field = v;
  WriteInt(FOldSkinMode == 3 ? "TopMostAudio" : "TopMost", field);
  LocalTextEffect(TopMostMsg[std::size_t(std::clamp(field, 0, 2))], false, false);
  TopMostProcess();
}

// Tags 999 to 1005 give modes 0 to 6. 1006 is the custom size, mode 7, and asks for its two
// numbers first.
void TMainForm::SetPersistMode(int tag) {
  int mode = tag == 999 ? 0 : tag - 999;
  if (tag == 1006) {
    TScreenUDAForm dialog(this);
    // A side that has no value yet starts from the panel's present size.
    dialog.SetValues(FCustomWidth < 1 && MainPanel ? MainPanel->width() : FCustomWidth,
                     FCustomHeight < 1 && MainPanel ? MainPanel->height() : FCustomHeight);
    // Leaving the dialog without OK returns before anything is changed or stored, so the old mode
    // stays.
    if (dialog.ShowModal() != 1) return;
    FCustomWidth = dialog.Value1();
    FCustomHeight = dialog.Value2();
    mode = 7;
  }
  FPersistScreen = mode;
  WriteInt("PersistScreen", mode);
  if (FIsFullScreen) PersistScreenMax(true);
  else if (!isMaximized()) RefitAfterAspectChange();
  LocalTextEffect(PersistMsg[std::size_t(mode)], false, false);
  // A mode chosen by hand ends the automatic choice, in the member and in the settings.
  FAutoCalPersist = false;
  WriteFlag("AutoCalPersist", false);
}

// Mode 5 takes the monitor's physical size, mode 6 lets the user enter one and mode 0 clears it;
// the other modes leave the custom numbers alone. The mode is stored before the dialog, so
// cancelling keeps mode 6 with the numbers it had.
void TMainForm::SetMonitorCorrection(int mode) {
  FMonDeskARDiff = mode;
  WriteInt("MonDeskARDiff", mode);
  const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
  // Millimetres as the screen reports them. Without a screen QSizeF() is -1 by -1, and the dialog
  // below then starts from the panel size, as for any value under 1.
  const QSizeF mm = s ? s->physicalSize() : QSizeF();
  if (mode == 5 || (mode == 6 && FCustomARDifWidth == 0 && FCustomARDifHeight == 0)) {
    FCustomARDifWidth = int(std::lround(mm.width()));
    FCustomARDifHeight = int(std::lround(mm.height()));
  }
  if (mode == 6) {
    TScreenUDAForm dialog(this);
    dialog.SetValues(FCustomARDifWidth < 1 && MainPanel ? MainPanel->width() : FCustomARDifWidth,
                     FCustomARDifHeight < 1 && MainPanel ? MainPanel->height() : FCustomARDifHeight);
    if (dialog.ShowModal() == 1) {
      FCustomARDifWidth = dialog.Value1();
      FCustomARDifHeight = dialog.Value2();
    }
  }
  if (mode == 0) FCustomARDifWidth = FCustomARDifHeight = 0;
  // Passing FInternalPersist keeps the kind of full screen that is showing.
  if (FIsFullScreen) PersistScreenMax(FInternalPersist);
  else RefitAfterAspectChange();
  LocalTextEffect(MonDeskARDiffMsg[std::size_t(mode)], false, false);
}

// The window's client fitted to the aspect again and the video laid out in it.
void TMainForm::RefitAfterAspectChange() {
  int w = width(), h = height();
  CalcPersistWindowSize(w, h);
  ResizeInPlace(w, h);
  // Called directly, since the fitted size can equal the old one and Qt sends no resize event when
  // nothing changes.
  MainPanelResize();
}

// Top-left, top-centre, top-right, centre-left ... bottom-right of the monitor's work area.
void TMainForm::MoveToPlace(int place) {
  const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
  if (!s) return;
  // The work area leaves out the taskbar. The frame rectangle includes title bar and borders,
  // which fits move(), as that places the frame and not the client.
  const QRect work = s->availableGeometry(), frame = frameGeometry();
  // Place 5, for example, is column 2 and row 1: the right edge, centred in height.
  const int column = place % 3, row = place / 3;
  // QRect::right() is left + width - 1, hence the + 1. In a work area 1920 wide from 0, a frame of
  // 800 goes to 1919 + 1 - 800 = 1120. bottom() below works the same way.
  const int left = column == 0   ? work.left()
                   : column == 1 ? work.left() + (work.width() - frame.width()) / 2
                                 : work.right() + 1 - frame.width();
  const int top = row == 0   ? work.top()
                  : row == 1 ? work.top() + (work.height() - frame.height()) / 2
                             : work.bottom() + 1 - frame.height();
  move(left, top);
}

// n indexes the stored arrays without a check; the menu passes 0 to 4. The window is restored
// first, so that the current values read next are those of the normal window.
void TMainForm::PlaceUserPosition(int n) {
  if (FIsFullScreen || isMaximized()) RestoreWindow(true);
  const QRect now = geometry();
  // A stored value of -100 or less means not set and keeps the current one, for each of the four
  // numbers separately. Small negative positions such as -8 are used as they are.
  auto pick = [](int stored, int current) { return stored <= -100 ? current : stored; };
  setGeometry(pick(UserDefPosLeft[n], now.left()), pick(UserDefPosTop[n], now.top()),
              pick(UserDefPosWidth[n], now.width()), pick(UserDefPosHeight[n], now.height()));
}

// Only the skin's bars, or back to the height the video had.
void TMainForm::MiniSize() {
  if (FIsFullScreen || isMaximized()) RestoreWindow(true);
  int ww = 0, hh = 0;
  GetWindowMarginSize(ww, hh, true);
  // The height left for the video once the margins are taken off.
  const int clientHeight = height() - hh;
  if (FSession.FIsMinSize) {
    // The saved height is of use only if it makes the window taller. Otherwise the height follows
    // from the width and the video's shape: 640 wide with a 1280x720 video gives 360. Without a
    // video size it is 240, which also avoids dividing by zero.
    if (clientHeight >= FOldMinSize)
      FOldMinSize = FVideoWidth < 1 || FVideoHeight < 1
                        ? 240
                        : int(std::lround(double(width() - ww) * FVideoHeight / FVideoWidth));
    ResizeInPlace(width(), FOldMinSize + hh);
    FSession.FIsMinSize = false;
  } else {
    // Saved before shrinking, for the way back.
    FOldMinSize = clientHeight;
    ResizeInPlace(width(), hh);
    FSession.FIsMinSize = true;
  }
}

// The frame-size radios: -1 automatic, 0 the video's own size, 1..4 scaled.
void TMainForm::N2X1Click(TMenuItem* Sender) {
  if (!Sender) return;
  FVideoFrameSize = Sender->Tag;
  WriteInt("VideoFrameSize", FVideoFrameSize);
  // A maximized window takes the full-screen path here, unlike in the aspect commands.
  if (FIsFullScreen || isMaximized()) PersistScreenMax(FInternalPersist);
  else MainPanelResize();
  LocalTextEffect(Sender->Caption, false, false);
  MenuClickLog(Sender->Name);
}

void TMainForm::VideoExtendClick(TMenuItem* Sender) {
  if (!Sender) return;
  // The Tag less 100 is the mode. It is written to the option key before the video is aligned
  // again, and is not handed over in the call.
  WriteInt("VideoExtendMode", Sender->Tag - 100);
  ReAlignVideoSize();
  LocalTextEffect(Sender->Caption, false, false);
  MenuClickLog(Sender->Name);
}

void TMainForm::PanScanMenuClick(TMenuItem* Sender) {
  if (!Sender) return;
  if (Sender->Tag == 140 || Sender->Tag == 141) ZoomWindowStep(Sender->Tag == 141, true);
  else PanScanProcess(Sender->Tag);
  MenuClickLog(Sender->Name);
}

// Desktop playback: the outside hook library puts a window on the desktop that shows the
// overlay's key colour, which the overlay path fills with the video; without that path nothing
// starts.
void TMainForm::StartDesktopPlay() {
  // Once the desktop window exists, it is sent the player's handle and the colour key, then the
  // video's corners. Each corner is packed with x in the upper 16 bits and y in the lower: a video
  // at 100, 50 sends 100 * 65536 + 50 = 6553650. The corners are measured before hide(), while the
  // panel is still in place.
  if (!(FSession.FOverlayMixer || FSession.FDirectDrawOverlay)) return;
  if (!FDeskTopDLL) {
    FDeskTopDLL = LoadLibraryW(GetProgramFolder() + QStringLiteral("DTView.dll"));
    // All three functions must be found. If one is missing the library is released and the handle
    // cleared, so the next click begins again from loading and no half-bound library is used.
    if (!FDeskTopDLL || !BindProc(FDeskTopDLL, FStartDeskTopHook, "StartDeskTopHook") ||
        !BindProc(FDeskTopDLL, FStopDeskTopHook, "StopDeskTopHook") ||
        !BindProc(FDeskTopDLL, FGetDeskTopHandle, "GetDeskTopHandle")) {
      if (FDeskTopDLL) FreeLibrary(FDeskTopDLL);
      FDeskTopDLL = nullptr;
      return;
    }
  }
  // With a colour key of 0x1FFFFFFF the hook is not started, and the message below is shown
  // instead.
  if (FSession.FColorKey != 0x1FFFFFFF && !FDeskTopHan) FDeskTopHan = FStartDeskTopHook();
  if (!FDeskTopHan) {
    MessageBoxW(FSession.FHandle, UsingActiveXDesktopMsg, ZuvProgramName, MB_OK);
    return;
  }
  // The video's place on the screen, which the desktop window's client covers.
  const QRect video = MainPanel ? QRect(MainPanel->mapToGlobal(QPoint(0, 0)), MainPanel->size()) : QRect();
  ::SendMessage(FDeskTopHan, 2030, WPARAM(FSession.FHandle), LPARAM(FSession.FColorKey));
  ::SendMessage(FDeskTopHan, 2039, WPARAM((video.left() << 16) + video.top()),
              LPARAM(((video.right() + 1) << 16) + video.bottom() + 1));
  if (MainPanel) MainPanel->update();
  hide();
  LocalTextEffect(ViewDesktopOnMsg, false, false);
  // StopDesktopPlay makes the same call under the same condition, so the two stay paired as long
  // as ForceUseTrayIcon does not change in between.
  if (TOptionWindows* w = OptionWindows(); w && !ForceUseTrayIcon) w->TrayIconProcess();
  PostMessageOnce(FSession.FHandle, 0x888, 0, 0);
}

void TMainForm::StopDesktopPlay() {
  if (!FDeskTopDLL || !FDeskTopHan) return;
  if (TOptionWindows* w = OptionWindows(); w && !ForceUseTrayIcon) w->TrayIconProcess();
  FStopDeskTopHook();
  // The cleared handle marks the mode as off. The library stays loaded, so the next start goes
  // straight to the hook.
  FDeskTopHan = 0;
  show();
  if (FSession.FMediaVideoTrans) FSession.FMediaVideoTrans->ReleaseCaptionImages();
  LocalTextEffect(ViewDesktopOffMsg, false, false);
  PostMessageOnce(FSession.FHandle, 0x888, 0, 0);
}

// A key the desktop window passed on: the desktop item's shortcut ends the mode.
void TMainForm::DesktopKeyMessage(WPARAM key, LPARAM) {
  TMenuItem* desktop = MenuItem(QStringLiteral("DesktopMenu"));
  // A shortcut of 0 means none is set, and then no key may end the mode.
  if (!desktop || desktop->ShortCut == 0) return;
  // Rebuilds the shortcut from the key's low byte and the modifiers held now, so Ctrl+D becomes D
  // with scCtrl. The match must be exact: an extra Shift makes it another shortcut.
  TShortCut shortCut = TShortCut(key & 0xFF);
  if (IsModifierKeyDown(TModifierKey::Shift)) shortCut |= scShift;
  if (IsModifierKeyDown(TModifierKey::Control)) shortCut |= scCtrl;
  if (IsModifierKeyDown(TModifierKey::Alt)) shortCut |= scAlt;
  // Goes through the item's click, the same way as choosing it from the menu.
  if (shortCut == desktop->ShortCut) desktop->Click();
}
