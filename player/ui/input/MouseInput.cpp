// The mouse on the main window: a framed window's moving and sizing for a window without a
// frame, the configurable button, wheel and gesture actions, and the points the on-video menus
// are told.
#include <QApplication>
#include <QGuiApplication>
#include <QLineF>
#include <QMouseEvent>
#include <QTouchEvent>
#include <QScreen>
#include <QWheelEvent>
#include <QPointer>
#include <QWindow>
#include <cmath>
#include "controls/SkinButton.h"
#include "controls/SkinPanel.h"
#include "foundation/general/TextHelpers.h"
#include "foundation/language/MessageFormat.h"
#include "foundation/language/MessageTexts.h"
#include "foundation/options/OptionVariables.h"
#include "controls/StickyWindow.h"
#include "platform/vcl/VideoPanel.h"
#include "platform/win32/messages/WindowMessages.h"
#include "player/MainForm.h"
#include "player/ui/playback/WindowMessages.h"
#include "player/ui/menus/MainMenuTree.h"
#include "playlist/PlayListForm.h"
#include "video/transform/VideoTransform.h"

// Turns mouse, wheel and touch input on the main window into player commands, window moves and
// on-video menu actions. The event filter passes the video panel's presses, moves and releases on
// in that order. Moves keep FMoveCode equal to the system command for the place under the pointer,
// and a press sends it. BtmMenuState links a press to its release: 1 while the progress bar is
// held, 2 while the volume bar is held, otherwise 0. FSkinSliderMove records that a move has
// already run the progress action, so the release does not repeat it.
extern int SkinSizeFixed;

namespace {

constexpr UINT WmSysCommand = 0x0112;
// The values must stay consecutive from HTLEFT to HTBOTTOMRIGHT, because mousePressEvent computes
// the size command from them: HTTOPRIGHT gives 0xF000 + 14 - 10 + 1 = 0xF005.
constexpr int HTCLIENT = 1, HTLEFT = 10, HTRIGHT = 11, HTTOP = 12, HTTOPLEFT = 13, HTTOPRIGHT = 14, HTBOTTOM = 15,
              HTBOTTOMLEFT = 16, HTBOTTOMRIGHT = 17;

// The screen cursor over everything (the resize shapes), or none.
void SetScreenCursor(TCursor cursor) {
  // Qt keeps override cursors on a stack, so going back to the default means popping until none is
  // left.
  if (cursor == crDefault) {
    while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
  } else if (QApplication::overrideCursor()) {
    // Replacing the top entry keeps the stack from growing with each mouse move.
    QApplication::changeOverrideCursor(CursorShapeOf(cursor));
  } else {
    QApplication::setOverrideCursor(CursorShapeOf(cursor));
  }
}

// The bottom menu's answer to the pointer; held on the volume bar, the volume follows it.
int btmMenuPointer(TMainForm* form, TVideoTransform* trans, QPoint v, int aw, int ah, int state) {
  // A result of -1 means no volume was reported; 0 is a real level and is passed on.
  int volume = -1;
  const int hit = trans->BtmMenuMouseMove(v.x(), v.y(), aw, ah, state, &volume);
  if (volume >= 0) form->FSession.SetVolumeLevel(volume);
  return hit;
}
}  // namespace

// Runs a configured action by its number. In full screen, actions 1 to 3 leave full screen instead
// of sending their commands.
void TMainForm::RunMouseAction(int Action) {
  if (Action >= 1 && Action <= 3 && FIsFullScreen) {
    RestoreWindow(true);
    return;
  }
  // Indexed by action number: action 5 sends 360 and action 12 sends 104. The zeros at 8, 10 and
  // 11 belong to the cases below, so an entry added in the middle would shift the meaning of
  // stored settings.
  static const int commands[] = {0, 8263, 8264, 8806, 28769, 360, 361, 671, 0, 12364, 0, 0,
                                 104, 103, 106, 105, 108, 107, 110, 109, 25, 4123};
  switch (Action) {
    case 8:
      // When the window is already minimized, neither the command nor the pause is repeated.
      if (!isMinimized()) {
        SendMessage(WmSysCommand, 0xF020, 0);
        PauseMedia();
      }
      break;
    case 10: close(); break;
    case 11:
      if (TMenuItem* menu = MenuItem(QStringLiteral("ScreenControlMenu"))) PopupMenuFunc(menu, 77);
      break;
    default:
      // The range test comes before the table lookup, so an unknown number from the options does
      // nothing.
      if (Action >= 1 && Action <= 21 && commands[Action]) ProcessSkinButtionMsg(commands[Action], 0, nullptr);
      break;
  }
}

// Runs a wheel action for one direction. Action 1 sends 301 for Down and 300 for up, the same
// commands as the keyboard's volume keys.
void TMainForm::RunWheelAction(int Action, bool Down) {
  // The command for Down and for Up of each action (0: handled below).
  static const int commands[16][2] = {{0, 0},     {301, 300}, {0, 0},     {4353, 4354}, {157, 158}, {103, 104},
                                      {105, 106}, {107, 108}, {109, 110}, {111, 112},   {119, 121}, {0, 0},
                                      {0, 0},     {0, 0},     {127, 128}, {4196, 100}};
  switch (Action) {
    case 2: ZoomWindowStep(Down, false); break;
    case 11:
      if (!PlayListForm) break;
      if (Down) {
        if (!FSession.MediaOpening) PlayListForm->PlayNextFile(true, true);
      } else {
        PlayListForm->PlayPrevFile(true, true);
      }
      break;
    case 12:
      if (Down) {
        ProcessSkinButtionMsg(12364, 0, nullptr);
      } else if (TMenuItem* menu = MenuItem(QStringLiteral("ScreenControlMenu"))) {
        // The menu opens on the aspect in force (Tag 1005 when none is kept).
        MainPanelTag = 1;
        PopupMenuProc(menu, nullptr);
        MainPanelTag = 0;
      }
      break;
    case 13:
      // While the tag is 1, MainPanelMouseMove stops before the on-video menus and
      // MainPanelMouseUp returns at once. It has to be back at 0 afterwards or those menus stay
      // dead.
      MainPanelTag = 1;
      ZoomWindowStep(Down, true);
      MainPanelTag = 0;
      break;
    default:
      if (Action >= 1 && Action <= 15 && commands[Action][Down ? 0 : 1])
        ProcessSkinButtionMsg(commands[Action][Down ? 0 : 1], 0, nullptr);
      break;
  }
}

// Zooms one step in one of two ways: it adjusts the picture through ScreenSizeCtrl when a medium
// is playing or paused and KeepWindow is false, otherwise it resizes the window itself.
void TMainForm::ZoomWindowStep(bool Grow, bool KeepWindow) {
  const int step = Grow ? 5 : -5;
  LocalTextEffect(Grow ? ScreenZoomIn : ScreenZoomOut, false, false);
  int vx = 0, vy = 0, vw = 0, vh = 0;
  if (!KeepWindow && IsPlayPauseMedia() && GetVideoArea(vx, vy, vw, vh) && vw > 0) {
    // Growing gives q = 1 and the call (-1, -1, 2, 2): the origin moves back by one and the size
    // gains two, which keeps the centre in place. Shrinking reverses the signs.
    const int q = step / 5;
    ScreenSizeCtrl(-q, -q, 2 * q, 2 * q, false);
    return;
  }
  const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
  const QRect desk = s ? s->availableGeometry() : QRect(0, 0, 1920, 1080);
  const double ratio = height() > 0 ? double(width()) / height() : 1.0;
  // The height step follows the window's proportions: 800 x 400 has ratio 2 and grows to 810 x
  // 405. The size is capped at one and a half times the available desktop, so 2880 wide on a 1920
  // desktop.
  const int w = std::min(width() + 2 * step, desk.width() * 3 / 2);
  const int h = std::min(height() + int(std::lround(2 * step / ratio)), desk.height() * 3 / 2);
  // The top left corner stays put; the lower bound of 1 keeps repeated shrinking from reaching an
  // empty size.
  setGeometry(x(), y(), std::max(w, 1), std::max(h, 1));
  PostMessage(FSession.FHandle, MsgCaptionFollowUp, 3, 3);
}

// Applies one wheel turn: first the inversion for the held modifiers, then the configured action,
// or the built-in one if none is set.
bool TMainForm::MouseWheel(int delta, Qt::KeyboardModifiers m) {
  const bool ctrl = m & Qt::ControlModifier, alt = m & Qt::AltModifier, shift = m & Qt::ShiftModifier;
  // The modifier combination picks its inversion ("InverseWheel" n) and its action
  // ("UserDefineMouseKey" n); 0 = the built-in behaviour.
  int combination, inverse, action;
  // Pairs are tested before single modifiers, since Ctrl+Alt would also satisfy the Alt test. With
  // all three held, Ctrl+Alt wins.
  if (ctrl && alt) combination = 0, inverse = 5, action = 11;
  else if (shift && alt) combination = 1, inverse = 6, action = 12;
  else if (ctrl && shift) combination = 2, inverse = 7, action = 13;
  else if (alt) combination = 3, inverse = 2, action = 8;
  else if (ctrl) combination = 4, inverse = 3, action = 10;
  else if (shift) combination = 5, inverse = 4, action = 9;
  else combination = 6, inverse = 1, action = 7;
  // The numbers count from 1 and the arrays from 0: a plain wheel turn reads InverseWheel[0] and
  // UserDefineMouseKey[6]. Inverting here, before the sign is used, covers configured and built-in
  // actions alike.
  if (InverseWheel[inverse - 1]) delta = -delta;
  const int configured = UserDefineMouseKey[action - 1];
  if (configured > 0) {
    RunWheelAction(configured, delta < 0);
    return true;
  }
  auto click = [this](const char* menu, int tag) {
    if (TMenuItem* m = MenuItem(QString::fromLatin1(menu))) PopupMenuFunc(m, tag);
  };
  switch (combination) {
    case 0: RunWheelAction(10, delta < 0); break;
    case 1: RunWheelAction(11, delta < 0); break;
    case 2: RunWheelAction(12, delta < 0); break;
    case 3: click("CaptionControlMenu", delta < 0 ? 20 : 21); break;
    case 4: ZoomWindowStep(delta < 0, false); break;  // no Tablet PC reverses it here
    case 5: click("VideoControlMenu", delta < 0 ? 0 : 1); break;
    default:
      // A shown web page with the focus scrolls itself.
      if (FocusInWebPage()) break;
      click("AudioControlMenu", delta < 0 ? 0 : 1);
      // The volume controls show the new value at once.
      IdleTimerCount = 0;
      IdleTimerTimer();
      break;
  }
  return true;
}

void TMainForm::wheelEvent(QWheelEvent* event) {
  // Qt on X11 turns the wheel onto the horizontal axis while Alt is held.
  int delta = event->angleDelta().y();
  if (delta == 0 && event->modifiers().testFlag(Qt::AltModifier)) delta = event->angleDelta().x();
  // An event without a usable delta goes to the base class and is not accepted here.
  if (delta == 0) return QWidget::wheelEvent(event);
  MouseWheel(delta, event->modifiers());
  event->accept();
}

// A press on the window itself (outside its panels) sizes it at its borders, as a frame would.
void TMainForm::mousePressEvent(QMouseEvent* event) {
  // Buttons other than the left one count as a client hit and so go to the base handler.
  const int hit = event->button() == Qt::LeftButton ? BorderHitTest(event->position().toPoint()) : HTCLIENT;
  // HTLEFT .. HTBOTTOMRIGHT are the size commands 0xF001 .. 0xF008 in the same order.
  if (hit >= HTLEFT && hit <= HTBOTTOMRIGHT) StartSystemMoveOrSize(0xF000 + hit - HTLEFT + 1);
  else QWidget::mousePressEvent(event);
}

// The resize cursors end where the window does.
void TMainForm::leaveEvent(QEvent* event) {
  // An override cursor applies to the whole application, so a resize shape left in place would
  // also show over the program's other windows.
  SetScreenCursor(crDefault);
  QWidget::leaveEvent(event);
}

// The answer of a frame's hit test for a point of the client: the 15-pixel borders size the
// window as "SkinSizeFixed" allows; skin buttons on the window itself stay buttons.
int TMainForm::BorderHitTest(QPoint p) const {
  // The skin lies inside the window's border.
  const QPoint s = FSkinRoot ? p - QPoint(FSkinRoot->Left(), FSkinRoot->Top()) : p;
  // Buttons are tested before the borders, so one lying within the border strip can still be
  // pressed.
  for (TSkinButton* b : FSkinButtonList)
    if (b->Parent() == FSkinRoot.get() && s.x() >= b->Left() && s.x() <= b->Left() + b->Width() && s.y() >= b->Top() &&
        s.y() <= b->Top() + b->Height())
      return HTCLIENT;
  if (FIsFullScreen || isMaximized()) return HTCLIENT;
  const int W = width(), H = height(), S = SkinSizeFixed, x = p.x(), y = p.y();
  constexpr int b = 15;
  // Corners come before edges because a corner point also passes the edge tests. SkinSizeFixed 0
  // allows every direction, 2 only the sides, 3 only top and bottom, and other values none. The
  // point (5, 5) thus gives HTTOPLEFT for 0, HTLEFT for 2, HTTOP for 3 and HTCLIENT for 1.
  if (S == 0 && x < b && y < b) return HTTOPLEFT;
  if (S == 0 && x > W - b && y < b) return HTTOPRIGHT;
  if ((S == 0 || S == 3) && y < b) return HTTOP;
  if (S == 0 && x < b && y > H - b) return HTBOTTOMLEFT;
  if (S == 0 && x > W - b && y > H - b) return HTBOTTOMRIGHT;
  if ((S == 0 || S == 3) && y > H - b) return HTBOTTOM;
  if ((S == 0 || S == 2) && x < b) return HTLEFT;
  if ((S == 0 || S == 2) && x > W - b) return HTRIGHT;
  return HTCLIENT;
}

// The resize cursor and the drag's system command for a point in window coordinates.
void TMainForm::UpdateBorderCursor(QWidget* sender, QPoint p) {
  // Widgets of other windows leave the cursor and FMoveCode as they are; a null sender is
  // accepted.
  if (sender && sender->window() != this) return;
  if (FIsFullScreen || isMaximized()) {
    SetScreenCursor(crDefault);
    // Zero means that no move or sizing is possible, and MainPanelMouseDown checks for it.
    FMoveCode = 0;
    return;
  }
  p += QPoint(FBorderWidth, FBorderWidth);
  const int W = width(), H = height(), S = SkinSizeFixed, x = p.x(), y = p.y();
  constexpr int b = 7;
  // The first row that applies wins, so the corner rows have to stay ahead of the edges they
  // overlap.
  struct TRow {
    bool when;
    TCursor cursor;
    int code;
  } rows[] = {
      {S == 0 && x < b && y < b, crSizeNWSE, 0xF004},
      {S == 0 && x > W - b && y < b, crSizeNESW, 0xF005},
      {(S == 0 || S == 3) && y < b, crSizeNS, 0xF003},
      {S == 0 && x < b && y > H - b, crSizeNESW, 0xF007},
      {S == 0 && x > W - b && y > H - b, crSizeNWSE, 0xF008},
      {(S == 0 || S == 3) && y > H - b, crSizeNS, 0xF006},
      {(S == 0 || S == 2) && x < b, crSizeWE, 0xF001},
      {(S == 0 || S == 2) && x > W - b, crSizeWE, 0xF002},
  };
  TCursor cursor = crDefault;
  // Away from the borders a drag moves the window, which is what 0xF009 stands for until a row
  // replaces it.
  FMoveCode = 0xF009;
  for (const TRow& r : rows)
    if (r.when) {
      cursor = r.cursor;
      FMoveCode = r.code;
      break;
    }
  SetScreenCursor(cursor);
  const QPoint screen = QCursor::pos();
  // A hidden pointer returns only after more than 10 pixels on one axis, so a small jolt does not
  // bring it back: from x = 100, 110 keeps it hidden and 111 shows it.
  if (FIsHideMouse && (std::abs(screen.x() - FOldMousePos.x()) > 10 || std::abs(screen.y() - FOldMousePos.y()) > 10)) {
    FIsHideMouse = false;
    if (MainPanel) MainPanel->setCursor(CursorShapeOf(crDefault));
  }
}


// System commands 0xF001..0xF008 size the window by an edge or corner, 0xF009 and 0xF012 move it.
void TMainForm::StartSystemMoveOrSize(int code) {
  if (!((code >= 0xF001 && code <= 0xF009) || code == 0xF012) || FIsFullScreen || isMaximized()) return;
  // The callbacks bracket the drag with EnterSizeMove and ExitSizeMove. FitSizingRect receives the
  // proposed rectangle by reference and can change it while sizing.
  StartStickyDragLoop(
      this, StickyWindow1, code, QSize(100, 40), [this](int c) { EnterSizeMove(c); }, [this](int c) { ExitSizeMove(c); },
      [this](QRect& proposed, int edge) { FitSizingRect(proposed, edge); });
}

// Offers a press to its takers in a fixed order: DVD buttons, the middle button's action, moving
// or sizing, then the on-video menus. The first taker ends the handling.
void TMainForm::MainPanelMouseDown(Qt::MouseButton button, QPoint p) {
  ResetPopupPanel();
  // Cleared for each press so that a progress action from an earlier move cannot suppress the one
  // on this release.
  FSkinSliderMove = false;
  // A DVD menu button under the press takes it.
  if (button == Qt::LeftButton && !FSession.MediaOpening) {
    const POINT at{p.x(), p.y()};
    // The newer DVD interface is preferred when present. Only S_OK counts as a button hit; any
    // other result lets the press go on.
    if (FSession.FDvdControl2 ? FSession.FDvdControl2->ActivateAtPosition(at) == S_OK : FSession.FDvdControl && FSession.FDvdControl->MouseActivate(at) == S_OK)
      return;
  }
  CloseBannerWebForm();
  if (button == Qt::MiddleButton) {
    if (UserDefineMouseKey[4] > 0) RunMouseAction(UserDefineMouseKey[4]);
    else TopMenuProcess(3);
    return;
  }
  if (button != Qt::LeftButton) return;
  TVideoTransform* trans = FSession.GetVideoTrans();
  auto moveOrSize = [this] {
    // A configured left-button action replaces the drag completely.
    if (UserDefineMouseKey[2] > 0) return RunMouseAction(UserDefineMouseKey[2]);
    if (MainPanel) MainPanel->setFocus();
    SendMessage(WmSysCommand, WPARAM(FMoveCode), 0);
    ScreenSizeCtrl(0, 0, 0, 0, false);
  };
  // Drags at once, except when the press could be meant for an on-video menu: there is a
  // transform, the code is a plain move and ControlMenuType is above 1. The menus are then asked
  // first, and the last line of this method starts the move if none was hit. Border sizing never
  // waits for the menus.
  if ((UserDefineMouseKey[2] > 0 || (FMoveCode != 0 && !FIsFullScreen && !isMaximized())) &&
      !(trans && FMoveCode == 0xF009 && ControlMenuType > 1))
    return moveOrSize();
  if (FSession.MediaOpening) return;
  if (ControlMenuType <= 1 && !FSkinPanelList.empty() && !trans) {
    if (MainPanel) MainPanel->setFocus();
    return;
  }
  if (!trans) return;
  int ax = 0, ay = 0, aw = 0, ah = 0;
  // Without a video area the whole panel serves as the menus' area, with its origin at 0, 0.
  if (!GetVideoArea(ax, ay, aw, ah) && MainPanel) aw = MainPanel->width(), ah = MainPanel->height();
  const QPoint v = p - QPoint(ax, ay);
  // A top menu item waits for the release. No hit is -1, and -1 % 5 is -1, so it passes this test,
  // as do 0 and 5; a hit of 8 gives 3 and stops here.
  if (trans->TopMenuMouseMove(v.x(), v.y(), aw, ah, isMaximized() || FIsFullScreen) % 5 > 0) return;
  // The first call, with state 0, only finds out what lies under the press. The second passes the
  // state derived from it, so pressing the volume bar sets the volume without waiting for a move.
  const int hit = trans->BtmMenuMouseMove(v.x(), v.y(), aw, ah, 0);
  BtmMenuState = hit == 0 ? 1 : hit == 6 ? 2 : 0;
  btmMenuPointer(this, trans, v, aw, ah, BtmMenuState);
  if (BtmMenuState == 0 && hit == -1 && FMoveCode == 0xF009 && !FIsFullScreen && !isMaximized()) moveOrSize();
}

// Updates the pointer, menu highlights and hint text for a position. When real is false, the DVD
// selection and the border cursor are left alone.
void TMainForm::MainPanelMouseMove(bool real, QPoint p, Qt::KeyboardModifiers modifiers) {
  if (MainPanel && !FIsHideMouse) MainPanel->setCursor(CursorShapeOf(crDefault));
  if (real && MainPanel) {
    const POINT at{p.x(), p.y()};
    if (FSession.FDvdControl2) FSession.FDvdControl2->SelectAtPosition(at);
    else if (FSession.FDvdControl) FSession.FDvdControl->MouseSelect(at);
    UpdateBorderCursor(MainPanel, MainPanel->mapTo(this, p));
    CheckupSkinPanel();
  }
  // This comes after the border update, so the resize cursors keep working while the menus are
  // held off.
  if (MainPanelTag == 1 || FSession.MediaOpening) return;
  // A point far outside matches no control, so the calls below drop any highlight.
  if (FDeskTopHan) p = QPoint(-10000, -10000);
  TVideoTransform* trans = FSession.GetVideoTrans();
  if (!trans) return;
  int ax = 0, ay = 0, aw = 0, ah = 0;
  if (!GetVideoArea(ax, ay, aw, ah) && MainPanel) aw = MainPanel->width(), ah = MainPanel->height();
  if (ControlMenuType <= 1 && !FSkinPanelList.empty()) {
    // The skin's own panels carry the controls: nothing on the video is highlighted.
    trans->TopMenuMouseMove(-100, -100, aw, ah, false);
    trans->BtmMenuMouseMove(-100, -100, aw, ah, 0);
    return;
  }
  const QPoint v = p - QPoint(ax, ay);
  int top = -1;
  // While a bar is held the top menu is not asked, so dragging across it does not interrupt the
  // drag.
  if (BtmMenuState == 0) {
    top = trans->TopMenuMouseMove(v.x(), v.y(), aw, ah, isMaximized() || FIsFullScreen);
    if (top >= 0) {
      // Hits repeat in steps of five, but 8 has its own text at index 5; the remainder alone would
      // show entry 3.
      if (VisibleMessage)
        trans->StaticTextOut(10, ah - trans->GetTextHeight() - 10, COLORREF(TitleMsgColor),
                             TopMenuString[std::size_t(top == 8 ? 5 : top % 5)]);
      return;
    }
    trans->StaticTextOut(10, 10, COLORREF(TitleMsgColor), QString());
  }
  const int hit = btmMenuPointer(this, trans, v, aw, ah, BtmMenuState);
  QString hint;
  if (hit == 0) {
    const std::int64_t total = trans->FTimeTotal;
    if (total > 0) {
      // The pointer's share of the width gives the time, with positions past the ends clamped.
      // With a total of 600000000 units, x = 200 of 800 gives 150000000, shown as 15 seconds.
      // Multiplying first keeps the integer division from losing the fraction.
      const std::int64_t pointed = aw > 0 ? total * std::clamp(v.x(), 0, aw) / aw : 0;
      // The position follows a held bar if UseMouseDirMove is set. With UseAVIKeyFrame and more
      // than 10 key frames it also follows a pointer that is merely hovering.
      if ((BtmMenuState == 1 && UseMouseDirMove) || (UseAVIKeyFrame && FSession.KeyFrames->List.Count() > 10)) {
        BtmMenuProcess(0, trans);
        FSkinSliderMove = true;
      }
      // A held modifier shows the time under the pointer instead of the current one.
      const bool held = modifiers & (Qt::ShiftModifier | Qt::AltModifier | Qt::ControlModifier);
      hint = FormatProgressText(2, DisplayPercent, false, false, (held ? pointed : std::int64_t(trans->FTimeCurrent)) / 10000000,
                                total / 10000000);
    }
  } else if (hit == 6) {
    hint = FormatMessageText(VolumeSetMsg, VolumeLevel);
    // While the bar is held, btmMenuPointer has already set the level. The division turns 80 into
    // 0.8.
    if (BtmMenuState != 2) FSession.SetVolume(VolumeLevel / 100.0);
  } else if (hit > 0 && hit < int(BtmMenuString.size())) {
    hint = BtmMenuString[std::size_t(hit)];
  }
  if (VisibleMessage) trans->StaticTextOut(10, 10, COLORREF(ControlMsgColor), hit < 0 ? QString() : hint);
}

// Completes a left press on the on-video menus; the press itself only recorded which bar was
// taken.
void TMainForm::MainPanelMouseUp(Qt::MouseButton button, QPoint p) {
  if (MainPanelTag == 1 || FSession.MediaOpening || (ControlMenuType <= 1 && !FSkinPanelList.empty())) return;
  TVideoTransform* trans = FSession.GetVideoTrans();
  if (!trans || button != Qt::LeftButton) return;
  int ax = 0, ay = 0, aw = 0, ah = 0;
  if (!GetVideoArea(ax, ay, aw, ah) && MainPanel) aw = MainPanel->width(), ah = MainPanel->height();
  const QPoint v = p - QPoint(ax, ay);
  if (BtmMenuState == 0) {
    const int top = trans->TopMenuMouseMove(v.x(), v.y(), aw, ah, isMaximized() || FIsFullScreen);
    // The remainder folds both hit ranges onto the same five actions, so 3 and 8 both run action
    // 3.
    if (top >= 0) TopMenuProcess(top % 5);
  }
  // Skipped when a move has already run the progress action, which would otherwise run twice.
  if (!FSkinSliderMove) {
    const int hit = btmMenuPointer(this, trans, v, aw, ah, BtmMenuState);
    if (hit >= 0) BtmMenuProcess(hit, trans);
  }
  BtmMenuState = 0;
}

// A pan (distance 0) steps through the medium and the volume; a pinch zooms the window.
void TMainForm::MainPanelGesture(int x, int y, int distance) {
  FTGTimer.stop();
  if (distance == 0) {
    // Both coordinates at zero mean there is no earlier point, so this call only stores one.
    if (FTGOldX || FTGOldY) {
      const int dx = x - FTGOldX, dy = y - FTGOldY;
      // The thresholds build on each other: a step of 70 pixels to the right sends 104 and then
      // 106 as well.
      if (dx > 15) ProcessSkinButtionMsg(104, 0, nullptr);
      if (dx < -15) ProcessSkinButtionMsg(103, 0, nullptr);
      if (dx > 60) ProcessSkinButtionMsg(106, 0, nullptr);
      if (dx < -60) ProcessSkinButtionMsg(105, 0, nullptr);
      // y grows downwards, so a downward pan sends 301, volume down.
      if (dy > 5) ProcessSkinButtionMsg(301, 0, nullptr);
      if (dy < -5) ProcessSkinButtionMsg(300, 0, nullptr);
    }
  } else if (FTGOldZoom) {
    // The step follows the finger distance, not its change: going from 200 to 240 adds 12 pixels
    // to both width and height.
    const int s = distance / 20;
    if (distance > FTGOldZoom) {
      // A jump of more than 100 between two calls runs the menu command instead of a gradual
      // resize.
      if (distance - FTGOldZoom > 100 && !FIsFullScreen) {
        if (TMenuItem* menu = MenuItem(QStringLiteral("ScreenControlMenu"))) PopupMenuFunc(menu, 7);
      } else if (!FIsFullScreen) {
        ResizeInPlace(width() + s, height() + s);
      }
    } else if (distance < FTGOldZoom) {
      if (FIsFullScreen) RestoreWindow(true);
      else ResizeInPlace(std::max(width() - s, 1), std::max(height() - s, 1));
    }
  }
  // A pan stores distance 0, so the first pinch call after it only sets the starting distance.
  FTGOldX = x, FTGOldY = y, FTGOldZoom = distance;
  FTGTimer.setSingleShot(true);
  // Every call stops and restarts the timer, so it fires only once the touches have paused for 100
  // ms.
  FTGTimer.start(100);
}

// A hidden or minimized window is restored through its menu item; a visible one is just brought to
// the front with the focus.
void TMainForm::MainTrayIconClick() {
  if (!isVisible() || isMinimized()) {
    if (TMenuItem* restore = MenuItem(QStringLiteral("RestoreMenu"))) restore->Click();
    return;
  }
  raise();
  activateWindow();
  setFocus();
}

// The video panel's mouse goes to the handlers above; a double click asks for its action.
bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
  // Returning false lets the event go on to its own widget even though the handling here ends.
  if (LoadingPanelsEvent(watched, event)) return false;
  if (watched != MainPanel) return QWidget::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::MouseButtonPress: {
      auto* e = static_cast<QMouseEvent*>(event);
      MainPanelMouseDown(e->button(), e->position().toPoint());
      // The panel still gets the press for its own handling, and the same holds for moves and
      // releases.
      return false;
    }
    case QEvent::MouseMove: {
      auto* e = static_cast<QMouseEvent*>(event);
      MainPanelMouseMove(true, e->position().toPoint(), e->modifiers());
      return false;
    }
    case QEvent::MouseButtonRelease: {
      auto* e = static_cast<QMouseEvent*>(event);
      MainPanelMouseUp(e->button(), e->position().toPoint());
      return false;
    }
    case QEvent::MouseButtonDblClick:
      if (auto* e = static_cast<QMouseEvent*>(event); e->button() == Qt::LeftButton) FormDblClick(e->position().toPoint());
      // Returning true ends the double click here, whichever button made it.
      return true;
    // One finger pans; two zoom by the distance between them.
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate: {
      const QList<QEventPoint>& points = static_cast<QTouchEvent*>(event)->points();
      // Touch points are mapped from the screen to the panel, so both fingers are measured in the
      // same coordinates.
      auto local = [this](const QEventPoint& point) { return QPointF(MainPanel->mapFromGlobal(point.globalPosition())); };
      if (points.size() == 1) {
        const QPoint p = local(points[0]).toPoint();
        MainPanelGesture(p.x(), p.y(), 0);
      } else if (points.size() >= 2) {
        const QPointF a = local(points[0]), b = local(points[1]);
        const QPoint centre = ((a + b) / 2).toPoint();
        // Fingers at (0, 0) and (30, 40) give the centre (15, 20) and the distance 50. The minimum
        // of 1 matters because a distance of 0 would be taken for a pan.
        MainPanelGesture(centre.x(), centre.y(), std::max(1, int(std::lround(QLineF(a, b).length()))));
      }
      // Qt sends the updates of a touch only to a receiver that accepted its beginning.
      event->accept();
      return true;
    }
    default: return QWidget::eventFilter(watched, event);
  }
}
