#pragma once
// Magnetic windows: while a managed window is dragged or sized, its edges snap to the screen's
// edges and to the other registered windows within Slack pixels; a docker carries the windows
// touching it (and those touching them) when it moves, by the user or by the program. The
// loop's messages come from our drag loop (Moving, Sizing); moves by the program are seen as
// the window's move and resize events.
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QWidget>
#include <functional>
#include "platform/win32/WinTypes.h"

class TStickyWindow : public QObject {
 public:
  // The window's own component; it joins the program-wide list.
  explicit TStickyWindow(QWidget* form);
  ~TStickyWindow() override;

  // The component of a window, or nil.
  static TStickyWindow* Of(const QWidget* window);
  QWidget* Window() const { return FWindow; }
  // Manages another window instead of the form.
  void CustomAddHWND(QWidget* window);

  void AddExceptWindow(QWidget* window);
  void RemoveExceptWindow(QWidget* window);
  int IndexExceptWindow(QWidget* window) const;
  // A snap target; no duplicate check.
  void AddStickyEnableHandel(QWidget* window);

  int Slack() const { return FStickGap; }
  void SetSlack(int value) { FStickGap = value < 5 ? 5 : value; }
  bool IsDocker = false;
  bool stickOnResize = true, stickOnMove = true, stickToScreen = true, stickToOther = true;

  // The window, now at rr, moves by (ofx, ofy) and takes the size cx × cy: the windows
  // attached to it follow.
  void MoveDockedWindow(const RECT& rr, int ofx, int ofy, int cx, int cy);

  // The move/size loop: its start, each proposed rectangle (changed in place) and its end.
  void EnterSizeMove();
  void Moving(RECT& proposed);
  // edge: 1 left, 2 right, 3 top, 4 top left, 5 top right, 6 bottom, 7 bottom left, 8 bottom right.
  void Sizing(RECT& proposed, int edge);
  void ExitSizeMove();
  bool InLoop() const { return FIsMoving; }

  // The geometry, apart from the windows.
  // Whether a window at w touches r (overlapping counts when an edge coincides).
  static bool Touches(const RECT& w, const RECT& r, bool overlapCounts);
  // Corrections (dx, dy) that put m against t; outside also snaps to t's far edges.
  static void SnapMove(const RECT& m, const RECT& t, int slack, bool outside, int& dx, int& dy);
  // resizeDirection: 2 top, 4 bottom, 8 left, 16 right; the four corrections in that order.
  static void SnapSize(const RECT& m, const RECT& t, int slack, bool outside, int direction, int (&corr)[4]);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void attach(QWidget* window);
  void detach();
  QList<QWidget*> collectAttached(const RECT& r, bool recursive, bool overlapCounts) const;
  void collectInto(const RECT& r, bool recursive, bool overlapCounts, QList<QWidget*>& into) const;
  bool excepted(QWidget* w) const;
  void snapAgainstAll(const RECT& m, const QList<QWidget*>& skip, int& dx, int& dy) const;

  QPointer<QWidget> FWindow;
  int FStickGap = 15;
  int FResizeDirection = 0;
  int FMessageProcType = 0;
  bool FNeedInit = false, FIsMoving = false;
  RECT FStartRect{0, 0, 0, 0};
  RECT FKnownRect{0, 0, 0, 0};
  QList<QPointer<QWidget>> FDockedWindows, FWorkWindows, FExceptWindows, FWorkWindows4added;
};

// A window's frame rectangle on the screen.
RECT WindowRectOf(const QWidget* window);
// The drag loop's proposed rectangle through a component (nil: unchanged); edge 0 moves.
void SnapProposedRect(TStickyWindow* sticky, QRect& proposed, int edge);
// Our move or size loop for a window, its proposed rectangles snapped by its component (nil:
// none); enter and exit run around it, inside the component's own start and end; fit sees each
// snapped size proposal last, as the window's own position-changing handler would.
bool StartStickyDragLoop(QWidget* window, TStickyWindow* sticky, int code, QSize minimum,
                         std::function<void(int)> enter = {}, std::function<void(int)> exit = {},
                         std::function<void(QRect&, int)> fit = {});
// Each of two windows snaps to the other.
void StickTogether(TStickyWindow* a, TStickyWindow* b);
