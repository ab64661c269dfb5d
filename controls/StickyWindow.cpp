/*
 * Snaps a window's proposed rectangle to nearby edges during a drag and moves attached windows
 * along with it. StartStickyDragLoop ties a component to the drag loop: EnterSizeMove opens it,
 * Moving or Sizing corrects each proposal in place, and ExitSizeMove closes it. Outside the loop,
 * eventFilter compares the window's frame with FKnownRect and hands a change to MoveDockedWindow.
 * Attached windows are found through the shared, locked list of components, while snapping looks
 * only at the screen and the windows added with AddStickyEnableHandel.
 */
#include "controls/StickyWindow.h"

#include "platform/vcl/WindowDragLoop.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMutex>
#include <QScreen>
#include <cstdlib>

namespace {

// Every managed window's component, locked while walked.
struct TStickyList {
  QMutex Lock;
  QList<TStickyWindow*> Items;
};
TStickyList& stickyList() {
  static TStickyList list;
  return list;
}

// Right and bottom lie one past the last pixel, unlike QRect::right(): left 10 and width 100 give
// 110. Neighbours that meet exactly therefore share a coordinate.
RECT toRect(const QRect& r) { return RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }
bool sameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
bool intersects(const RECT& a, const RECT& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}
RECT offset(RECT r, int dx, int dy) { return RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy}; }

// Hidden, minimised and maximised windows take no part.
bool takesPart(const QWidget* w) { return w && w->isVisible() && !w->isMinimized() && !w->isMaximized(); }

QScreen* screenOf(const RECT& r) {
  const QPoint centre((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  QScreen* s = QGuiApplication::screenAt(centre);
  return s ? s : QGuiApplication::primaryScreen();
}

// Keeps the shorter correction, signs aside; on a tie the later candidate wins. Callers start from
// FStickGap + 1, so farther candidates drop out.
void take(int candidate, int& current) {
  if (std::abs(candidate) <= std::abs(current)) current = candidate;
}

}  // namespace

RECT WindowRectOf(const QWidget* window) { return window ? toRect(window->frameGeometry()) : RECT{0, 0, 0, 0}; }

TStickyWindow::TStickyWindow(QWidget* form) : QObject(form) { attach(form); }

TStickyWindow::~TStickyWindow() { detach(); }

TStickyWindow* TStickyWindow::Of(const QWidget* window) {
  TStickyList& list = stickyList();
  QMutexLocker lock(&list.Lock);
  for (TStickyWindow* s : list.Items)
    if (s->FWindow == window) return s;
  return nullptr;
}

// FKnownRect is the baseline for eventFilter, so it has to be read here. A null window leaves the
// component out of the list.
void TStickyWindow::attach(QWidget* window) {
  FWindow = window;
  if (!window) return;
  window->installEventFilter(this);
  FKnownRect = WindowRectOf(window);
  TStickyList& list = stickyList();
  QMutexLocker lock(&list.Lock);
  list.Items.append(this);
}

void TStickyWindow::detach() {
  {
    TStickyList& list = stickyList();
    QMutexLocker lock(&list.Lock);
    list.Items.removeAll(this);
  }
  if (FWindow) FWindow->removeEventFilter(this);
  FWindow = nullptr;
}

void TStickyWindow::CustomAddHWND(QWidget* window) {
  detach();
  attach(window);
}

void TStickyWindow::AddExceptWindow(QWidget* window) {
  if (IndexExceptWindow(window) < 0) FExceptWindows.append(window);
}
void TStickyWindow::RemoveExceptWindow(QWidget* window) {
  const int i = IndexExceptWindow(window);
  if (i >= 0) FExceptWindows.removeAt(i);
}
int TStickyWindow::IndexExceptWindow(QWidget* window) const {
  for (int i = 0; i < FExceptWindows.size(); ++i)
    if (FExceptWindows[i] == window) return i;
  return -1;
}
// Takes effect at the next loop: Moving and Sizing copy this list into FWorkWindows on their first
// call.
void TStickyWindow::AddStickyEnableHandel(QWidget* window) { FWorkWindows4added.append(window); }

bool TStickyWindow::excepted(QWidget* w) const {
  for (const auto& e : FExceptWindows)
    if (e == w) return true;
  return false;
}

bool TStickyWindow::Touches(const RECT& w, const RECT& r, bool overlapCounts) {
  if (intersects(w, r))
    return overlapCounts && (w.left == r.left || w.top == r.top || w.right == r.right || w.bottom == r.bottom);
  // Three pixels beyond the left and top edges, one beyond the right and bottom ones.
  const RECT grown{w.left - 3, w.top - 3, w.right + 1, w.bottom + 1};
  // Given a vertical overlap and w from 100 to 200 across, an r ending at 98 touches it and one
  // ending at 97 does not; on the right, r must start at 200.
  return intersects(grown, r);
}

void TStickyWindow::collectInto(const RECT& r, bool recursive, bool overlapCounts, QList<QWidget*>& into) const {
  QList<QWidget*> found;
  {
    TStickyList& list = stickyList();
    QMutexLocker lock(&list.Lock);
    for (TStickyWindow* s : list.Items) {
      QWidget* w = s->FWindow;
      // The result list doubles as the visited set, which ends the recursion when windows touch
      // each other in a ring.
      if (!w || w == FWindow || excepted(w) || into.contains(w) || !takesPart(w)) continue;
      if (!Touches(WindowRectOf(w), r, overlapCounts)) continue;
      into.append(w);
      found.append(w);
    }
  }
  // The lock must be released by now: QMutex is not recursive, and the nested call takes it again.
  // Deeper levels also count overlaps with a shared edge, whatever the caller passed.
  if (recursive)
    for (QWidget* w : found) collectInto(WindowRectOf(w), true, overlapCounts, into);
}

QList<QWidget*> TStickyWindow::collectAttached(const RECT& r, bool recursive, bool overlapCounts) const {
  QList<QWidget*> into;
  // A window over the whole monitor carries nothing.
  if (QScreen* s = screenOf(r); s && sameRect(toRect(s->geometry()), r)) return into;
  collectInto(r, recursive, overlapCounts, into);
  return into;
}

void TStickyWindow::SnapMove(const RECT& m, const RECT& t, int slack, bool outside, int& dx, int& dy) {
  // Left and right edges matter only if the vertical ranges come within slack of each other. With
  // m from 110 to 210, t from 0 to 100 and outside set, the candidates are -10, -210, -110 and
  // -110, so dx goes from a start of 16 to -10.
  if (m.bottom >= t.top - slack && m.top <= t.bottom + slack) {
    if (outside) {
      take(t.right - m.left, dx);
      take(t.left - m.right, dx);
    }
    take(t.left - m.left, dx);
    take(t.right - m.right, dx);
  }
  if (m.right >= t.left - slack && m.left <= t.right + slack) {
    if (outside) {
      take(t.bottom - m.top, dy);
      take(t.top - m.bottom, dy);
    }
    take(t.top - m.top, dy);
    take(t.bottom - m.bottom, dy);
  }
}

void TStickyWindow::SnapSize(const RECT& m, const RECT& t, int slack, bool outside, int direction, int (&corr)[4]) {
  // An edge takes the outside candidate, or else the inside one.
  auto edge = [&](int outsideCandidate, int insideCandidate, int& current) {
    // An outside candidate no longer than the current correction settles the edge, even if the
    // inside one is shorter: with 16, -10 and 4 the result is -10.
    if (outside && std::abs(outsideCandidate) <= std::abs(current)) {
      current = outsideCandidate;
      return;
    }
    take(insideCandidate, current);
  };
  if (m.right >= t.left - slack && m.left <= t.right + slack) {
    if (direction & 2) edge(t.bottom - m.top, t.top - m.top, corr[0]);
    if (direction & 4) edge(t.top - m.bottom, t.bottom - m.bottom, corr[1]);
  }
  if (m.bottom >= t.top - slack && m.top <= t.bottom + slack) {
    if (direction & 16) edge(t.left - m.right, t.right - m.right, corr[3]);
    if (direction & 8) edge(t.right - m.left, t.left - m.left, corr[2]);
  }
}

void TStickyWindow::snapAgainstAll(const RECT& m, const QList<QWidget*>& skip, int& dx, int& dy) const {
  if (stickToScreen) {
    if (QScreen* s = screenOf(m)) {
      SnapMove(m, toRect(s->availableGeometry()), FStickGap, false, dx, dy);
      SnapMove(m, toRect(s->geometry()), FStickGap, false, dx, dy);
    }
  }
  if (!stickToOther) return;
  for (const auto& w : FWorkWindows) {
    // Windows in skip travel with the dragged one; snapping to them would hold the group to its
    // own old place.
    if (!w || w == FWindow || skip.contains(w.data()) || excepted(w) || !takesPart(w)) continue;
    SnapMove(m, WindowRectOf(w), FStickGap, true, dx, dy);
  }
}

void TStickyWindow::EnterSizeMove() {
  // Setup waits for the first proposal, since only that tells a move from a resize.
  FNeedInit = true;
  FIsMoving = true;
  // Our drag loop proposes the rectangle under the cursor already: no offset to keep.
  FStartRect = WindowRectOf(FWindow);
}

void TStickyWindow::Moving(RECT& p) {
  if (!FIsMoving || !FWindow) return;
  if (FNeedInit) {
    FNeedInit = false;
    FWorkWindows = FWorkWindows4added;
    FDockedWindows.clear();
    // Collected once from the starting rectangle, so windows met on the way are not picked up.
    if (IsDocker)
      for (QWidget* w : collectAttached(FStartRect, true, true)) FDockedWindows.append(w);
    FMessageProcType = stickOnMove ? 2 : 0;
  }
  if (FMessageProcType == 0 || FWindow->isMaximized()) return;
  QList<QWidget*> docked;
  for (const auto& w : FDockedWindows)
    if (w) docked.append(w);
  int dx = FStickGap + 1, dy = FStickGap + 1;
  snapAgainstAll(p, docked, dx, dy);
  const int mx = p.left - FStartRect.left, my = p.top - FStartRect.top;
  // Carried windows are tested where the move would take them, and the shortest correction shifts
  // the whole group.
  for (QWidget* w : docked) snapAgainstAll(offset(WindowRectOf(w), mx, my), docked, dx, dy);
  if (dx == FStickGap + 1) dx = 0;
  if (dy == FStickGap + 1) dy = 0;
  p = offset(p, dx, dy);
  const int ox = p.left - FStartRect.left, oy = p.top - FStartRect.top;
  // The start moves on with each step, so ox and oy cover that step alone: from 100, a proposal of
  // 130 corrected by -5 gives 125 and an ox of 25.
  FStartRect = p;
  // Recorded ahead of the real move, so eventFilter meets a rectangle it already knows.
  FKnownRect = p;
  if (ox == 0 && oy == 0) return;
  for (QWidget* w : docked) {
    const RECT r = WindowRectOf(w);
    w->move(r.left + ox, r.top + oy);
  }
}

void TStickyWindow::Sizing(RECT& p, int edge) {
  if (!FIsMoving || !FWindow) return;
  if (FNeedInit) {
    FNeedInit = false;
    FWorkWindows = FWorkWindows4added;
    // Indexed by edge, each entry a sum of side bits: edge 4, top left, gives 10, which is 2 for
    // top plus 8 for left.
    static const int directions[9] = {0, 8, 16, 2, 10, 18, 4, 12, 20};
    FResizeDirection = edge >= 1 && edge <= 8 ? directions[edge] : 0;
    FMessageProcType = stickOnResize ? 1 : 0;
  }
  if (FMessageProcType == 0) return;
  int corr[4] = {FStickGap + 1, FStickGap + 1, FStickGap + 1, FStickGap + 1};
  if (stickToScreen)
    if (QScreen* s = screenOf(p)) {
      SnapSize(p, toRect(s->geometry()), FStickGap, false, FResizeDirection, corr);
      SnapSize(p, toRect(s->availableGeometry()), FStickGap, false, FResizeDirection, corr);
    }
  if (stickToOther)
    for (const auto& w : FWorkWindows) {
      if (!w || w == FWindow || excepted(w) || !takesPart(w)) continue;
      SnapSize(p, WindowRectOf(w), FStickGap, true, FResizeDirection, corr);
    }
  for (int& c : corr)
    if (c == FStickGap + 1) c = 0;
  if (FResizeDirection & 2) p.top += corr[0];
  if (FResizeDirection & 4) p.bottom += corr[1];
  if (FResizeDirection & 8) p.left += corr[2];
  if (FResizeDirection & 16) p.right += corr[3];
  FKnownRect = p;
}

void TStickyWindow::ExitSizeMove() {
  FMessageProcType = 0;
  FIsMoving = false;
  FNeedInit = false;
  FDockedWindows.clear();
  // Read again because the final place can differ from the last snapped proposal, for instance
  // after fit changed it.
  FKnownRect = WindowRectOf(FWindow);
}

// Works outward from the window: each step pairs a rectangle's old place with its new one, and
// attached windows not yet moved take their shift from it and join the chain. Only the first step
// changes size. The offset (ofx, ofy) stays out of the chain and is added at each move.
void TStickyWindow::MoveDockedWindow(const RECT& rr, int ofx, int ofy, int cx, int cy) {
  const QList<QWidget*> docked = collectAttached(rr, true, false);
  if (docked.isEmpty()) return;
  QList<QWidget*> moved;
  struct TStep {
    RECT Old, New;
  };
  QList<TStep> chain{{rr, RECT{rr.left, rr.top, rr.left + cx, rr.top + cy}}};
  // Each window's rectangle before anything moved.
  QList<RECT> before;
  for (QWidget* w : docked) before.append(WindowRectOf(w));
  while (!chain.isEmpty()) {
    const TStep step = chain.takeFirst();
    for (int i = 0; i < docked.size(); ++i) {
      QWidget* w = docked[i];
      // Old places are compared with old places; a live frame may already have moved and lost
      // contact.
      const RECT wr = before[i];
      if (moved.contains(w) || !Touches(wr, step.Old, false)) continue;
      const RECT& o = step.Old;
      const RECT& n = step.New;
      int dy, dx;
      if (wr.top == o.top) dy = 0;
      else if (wr.top == o.bottom || wr.bottom == o.bottom || n.bottom < wr.top) dy = n.bottom - o.bottom;
      else dy = n.top - o.top;
      // Widening 0 to 100 into 0 to 150 shifts a window starting at 100 by 50 and one starting at
      // 0 by nothing; with ofx 10 the first moves 60 in all.
      if (wr.left == o.left) dx = 0;
      else if (wr.left == o.right || wr.right == o.right || n.right < wr.left) dx = n.right - o.right;
      else dx = n.left - o.left;
      moved.append(w);
      if (dx != 0 || dy != 0 || ofx != 0 || ofy != 0) w->move(wr.left + dx + ofx, wr.top + dy + ofy);
      chain.append(TStep{wr, offset(wr, dx, dy)});
    }
  }
}

bool TStickyWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched != FWindow) return false;
  switch (event->type()) {
    case QEvent::Destroy: detach(); break;
    case QEvent::Move:
    case QEvent::Resize: {
      // A move by the program: the windows attached to the old place follow.
      const RECT now = WindowRectOf(FWindow);
      if (sameRect(now, FKnownRect)) break;
      const RECT old = FKnownRect;
      // Updated before the checks below, so a change that carries nothing still becomes the next
      // baseline.
      FKnownRect = now;
      // Full screen and maximised windows carry nothing, on the way there or back.
      if (FIsMoving || !IsDocker || FWindow->isMaximized() || FWindow->isFullScreen() || !FWindow->isVisible()) break;
      if (old.right - old.left <= 0) break;
      if (QScreen* s = screenOf(now); s && sameRect(toRect(s->geometry()), now)) break;
      MoveDockedWindow(old, now.left - old.left, now.top - old.top, now.right - now.left, now.bottom - now.top);
      break;
    }
    default: break;
  }
  return false;
}

void SnapProposedRect(TStickyWindow* sticky, QRect& proposed, int edge) {
  if (!sticky) return;
  RECT r = toRect(proposed);
  if (edge == 0) sticky->Moving(r);
  else sticky->Sizing(r, edge);
  proposed = QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

bool StartStickyDragLoop(QWidget* window, TStickyWindow* sticky, int code, QSize minimum, std::function<void(int)> enter,
                         std::function<void(int)> exit, std::function<void(QRect&, int)> fit) {
  // The component may be destroyed before the hooks run; the pointer then reads null and snapping
  // stops, while the callbacks still run.
  QPointer<TStickyWindow> s(sticky);
  TDragLoopHooks hooks;
  hooks.Enter = [s, enter](int c) {
    if (enter) enter(c);
    if (s) s->EnterSizeMove();
  };
  hooks.Moving = [s](QRect& r) { SnapProposedRect(s, r, 0); };
  hooks.Sizing = [s, fit](QRect& r, int edge) {
    SnapProposedRect(s, r, edge);
    if (fit) fit(r, edge);
  };
  hooks.Exit = [s, exit](int c) {
    // The component's loop is closed before exit runs, so a docker moved there by the program
    // carries its windows again.
    if (s) s->ExitSizeMove();
    if (exit) exit(c);
  };
  return StartWindowDragLoop(window, code, minimum, std::move(hooks));
}

void StickTogether(TStickyWindow* a, TStickyWindow* b) {
  if (!a || !b) return;
  a->AddStickyEnableHandel(b->Window());
  b->AddStickyEnableHandel(a->Window());
}
