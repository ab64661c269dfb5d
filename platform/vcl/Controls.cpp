/*
 * Qt events enter through TControlWidget, which turns them into Dispatch calls on its window
 * control; those pick a child and call its virtual mouse methods, which fire the events. Geometry
 * runs both ways: SetBounds moves the widget, and a widget moved by its host calls SetBounds, with
 * equality checks ending the round. A change of bounds also dirties the parent and asks it to
 * align its children again, guarded against re-entry. Parent, owner and notification lists hold
 * raw pointers, so the destructors and removeControl must take a control out of them before it is
 * gone.
 */
#include "platform/vcl/Controls.h"
#include <QApplication>
#include <QHelpEvent>
#include "platform/vcl/Cursors.h"
#include "platform/vcl/HintWindow.h"
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>
#include <algorithm>

namespace {
// Children and owned components mostly go newest first: look from the end.
template <class T>
void eraseFromBack(std::vector<T*>& items, const T* item) {
  // The base of a reverse iterator lies one past its element, hence the step on: for b found in a,
  // b, c, base() is at c and next(at).base() is at b. An item not in the list changes nothing.
  if (const auto at = std::find(items.rbegin(), items.rend(), item); at != items.rend()) items.erase(std::next(at).base());
}

constexpr WORD VK_NONE = 0;

// Shift held with the left button gives 1 | 8 = 9. On a release Qt's buttons no longer include the
// one let go, so its bit is clear there.
TShiftState shiftOf(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods) {
  TShiftState s = 0;
  if (mods & Qt::ShiftModifier) s |= ssShift;
  if (mods & Qt::AltModifier) s |= ssAlt;
  if (mods & Qt::ControlModifier) s |= ssCtrl;
  if (buttons & Qt::LeftButton) s |= ssLeft;
  if (buttons & Qt::RightButton) s |= ssRight;
  if (buttons & Qt::MiddleButton) s |= ssMiddle;
  return s;
}

// A button other than right or middle counts as left.
TMouseButton buttonOf(Qt::MouseButton b) { return b == Qt::RightButton ? mbRight : b == Qt::MiddleButton ? mbMiddle : mbLeft; }

QCursor shapeOf(TCursor c) { return CursorShapeOf(c); }
}  // namespace

// The four sizing cursors have the numbers -9 to -6, so one range test covers them. They are
// looked up in the table first and fall through to the Qt shapes when it has no entry.
QCursor CursorShapeOf(TCursor c) {
  // A skin may replace the sizing shapes through the screen's table.
  if (c >= crSizeWE && c <= crSizeNESW)
    if (auto replaced = ScreenCursor(int(c))) return *replaced;
  switch (c) {
    case crSizeNESW: return Qt::SizeBDiagCursor;
    case crSizeNS: return Qt::SizeVerCursor;
    case crSizeNWSE: return Qt::SizeFDiagCursor;
    case crSizeWE: return Qt::SizeHorCursor;
    case crHandPoint: return Qt::PointingHandCursor;
    case crNoDrop: return Qt::ForbiddenCursor;
    case crHSplit: return Qt::SplitHCursor;
    case crVSplit: return Qt::SplitVCursor;
    default:
      // Numbered cursors of the screen's table (a skin's, its arrow for crDefault); the arrow
      // for the rest.
      if (auto registered = ScreenCursor(int(c))) return *registered;
      return Qt::ArrowCursor;
  }
}

namespace {

// The widget a window control is shown through: its paint, mouse and size go to the control.
class TControlWidget : public QWidget {
 public:
  // Qt is told not to clear the background, so what PaintWindow leaves out is not filled for it.
  // Mouse tracking brings moves with no button held, which the hover and the cursor depend on.
  TControlWidget(TWinControl* control, QWidget* parent) : QWidget(parent), FControl(control) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setMouseTracking(true);
  }
  TWinControl* FControl;

 protected:
  void paintEvent(QPaintEvent* e) override {
    QPainter dc(this);
    FControl->PaintWindow(dc, e->rect(), false);
  }
  void mousePressEvent(QMouseEvent* e) override {
    const QPoint p = e->position().toPoint();
    FControl->DispatchMouseDown(buttonOf(e->button()), shiftOf(e->buttons(), e->modifiers()), p.x(), p.y());
  }
  void mouseMoveEvent(QMouseEvent* e) override {
    const QPoint p = e->position().toPoint();
    FControl->DispatchMouseMove(shiftOf(e->buttons(), e->modifiers()), p.x(), p.y());
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    const QPoint p = e->position().toPoint();
    FControl->DispatchMouseUp(buttonOf(e->button()), shiftOf(e->buttons(), e->modifiers()), p.x(), p.y());
  }
  void mouseDoubleClickEvent(QMouseEvent* e) override {
    const QPoint p = e->position().toPoint();
    FControl->DispatchDblClick(p.x(), p.y());
  }
  // The hint of the control under the pointer is its tooltip.
  bool event(QEvent* e) override {
    if (e->type() == QEvent::ToolTip) {
      auto* help = static_cast<QHelpEvent*>(e);
      const TControl* c = FControl->ControlAtPos(help->pos().x(), help->pos().y());
      // A child without a hint of its own shows the window's.
      const QString hint = c && !c->Hint.isEmpty() ? c->Hint : FControl->Hint;
      ShowApplicationHint(help->globalPos(), hint);
      return true;
    }
    // The event still goes on to the base, which calls the mouse handlers above.
    if (e->type() == QEvent::Leave || e->type() == QEvent::MouseButtonPress) HideApplicationHint();
    return QWidget::event(e);
  }
  // A host's layout may size and place the widget (inside its window's border): the control
  // takes that place rather than sending the widget back to its own. A window keeps its place.
  void resizeEvent(QResizeEvent*) override { followWidget(); }
  void moveEvent(QMoveEvent*) override { followWidget(); }

 private:
  // The comparison ends the round trip: SetBounds sets the widget's geometry, Qt answers with a
  // move or resize event, and by then both agree. For a top-level window pos() is a place on the
  // screen, so Left and Top are kept and only the size is taken.
  void followWidget() {
    const QPoint at = isWindow() ? QPoint(FControl->Left(), FControl->Top()) : pos();
    if (QRect(at, size()) != QRect(FControl->Left(), FControl->Top(), FControl->Width(), FControl->Height()))
      FControl->SetBounds(at.x(), at.y(), width(), height());
  }
};

}  // namespace

// The widget found may be a plain one inside a control's widget, so the search climbs to the
// nearest TControlWidget. Over a disabled child that was not asked for, the window control itself
// is the answer.
TControl* FindDragTarget(QPoint screen, bool AllowDisabled) {
  TControlWidget* widget = nullptr;
  for (QWidget* w = QApplication::widgetAt(screen); w && !widget; w = w->parentWidget()) widget = dynamic_cast<TControlWidget*>(w);
  if (!widget) return nullptr;
  TWinControl* window = widget->FControl;
  const QPoint p = widget->mapFromGlobal(screen);
  if (TControl* child = window->ControlAtPos(p.x(), p.y(), AllowDisabled)) return child;
  return window;
}

// ---- TControl ----

TControl::TControl(TWinControl* owner) : FOwner(owner) {
  if (owner) owner->FOwned.push_back(this);
}

// By now the derived parts of this control are destroyed, so Notification should use the pointer
// only to compare and forget it. Erasing this from the other list keeps that control from calling
// back here when it goes.
TControl::~TControl() {
  for (TControl* other : FNotified) {
    other->Notification(this);
    std::erase(other->FNotified, this);
  }
  if (FParent) FParent->removeControl(this);
  if (FOwner) eraseFromBack(FOwner->FOwned, this);
}

// The link is entered on both sides, so whichever control goes first tells the other and leaves
// its list. Asking twice adds nothing.
void TControl::FreeNotification(TControl* other) {
  if (!other || other == this) return;
  if (std::find(other->FNotified.begin(), other->FNotified.end(), this) == other->FNotified.end())
    other->FNotified.push_back(this);
  if (std::find(FNotified.begin(), FNotified.end(), other) == FNotified.end()) FNotified.push_back(other);
}

// A control that is neither a window control nor has a parent gives nil.
TWinControl* TControl::Form() {
  TWinControl* form = dynamic_cast<TWinControl*>(this);
  for (TWinControl* p = FParent; p; p = p->Parent()) form = p;
  return form;
}

// The old parent lets go first, while it can still clear its references to the control. FParent is
// set before insertControl because making a child's widget there reads it. The owner does not
// change.
void TControl::SetParent(TWinControl* parent) {
  if (parent == FParent) return;
  if (FParent) FParent->removeControl(this);
  FParent = parent;
  if (FParent) FParent->insertControl(this);
}

// Both the old and the new rectangle are dirtied, since what lay under the old place must be
// painted again. A plain move asks the parent to align but does not call Resize. The early return
// for equal bounds keeps repeated alignment from firing events.
void TControl::SetBounds(int left, int top, int width, int height) {
  if (left == FLeft && top == FTop && width == FWidth && height == FHeight) return;
  const RECT old = BoundsRect();
  const bool sized = width != FWidth || height != FHeight;
  FLeft = left, FTop = top, FWidth = width, FHeight = height;
  if (FParent) {
    FParent->InvalidateRect(old);
    FParent->InvalidateRect(BoundsRect());
  }
  requestAlign();
  if (sized) Resize();
}

void TControl::Resize() {
  if (OnResize) OnResize(this);
}

void TControl::requestAlign() {
  if (FParent && FAlign != alNone) FParent->alignNow(this);
}

// The parent is told even when the new value is alNone, because the neighbours may then take the
// space given up.
void TControl::SetAlign(TAlign value) {
  if (value == FAlign) return;
  FAlign = value;
  if (FParent) FParent->alignNow(this);
}

void TControl::SetVisible(bool value) {
  if (value == FVisible) return;
  FVisible = value;
  // The widget is a member of the window control only, hence the cast.
  if (auto* self = dynamic_cast<TWinControl*>(this); self && self->FHandle) self->FHandle->setVisible(value);
  if (FParent) {
    FParent->InvalidateRect(BoundsRect());
    // Only aligned controls move their neighbours.
    if (FAlign != alNone) FParent->alignNow(nullptr);
  }
}

void TControl::Invalidate() {
  if (FParent) FParent->InvalidateRect(BoundsRect());
}

void TControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (OnMouseDown) OnMouseDown(this, button, shift, x, y);
}
void TControl::MouseMove(TShiftState shift, int x, int y) {
  if (OnMouseMove) OnMouseMove(this, shift, x, y);
}
void TControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  if (OnMouseUp) OnMouseUp(this, button, shift, x, y);
}
void TControl::Click() {
  if (OnClick) OnClick(this);
}
void TControl::DblClick() {
  if (OnDblClick) OnDblClick(this);
}
void TControl::MouseEnter() {
  if (OnMouseEnter) OnMouseEnter(this);
}
void TControl::MouseLeave() {
  if (OnMouseLeave) OnMouseLeave(this);
}
// A handler marks the key as handled by setting it to 0.
bool TControl::KeyDown(WORD& key, TShiftState shift) {
  if (OnKeyDown) OnKeyDown(this, key, shift);
  return key == VK_NONE;
}

// ---- TWinControl ----

TWinControl::TWinControl(TWinControl* owner) : TControl(owner) {}

// Deleting an owned control takes it out of FOwned through its own destructor, which is what ends
// the loop. The children are walked over a copy because SetParent(nullptr) erases from FControls.
// The widget goes last, as removing children still asks it for updates.
TWinControl::~TWinControl() {
  // Owned controls go first, newest first; children owned elsewhere are only let go.
  while (!FOwned.empty()) delete FOwned.back();
  for (TControl* c : std::vector<TControl*>(FControls)) c->SetParent(nullptr);
  delete FHandle;
}

// The end of the list is the front: ControlAtPos searches from there, so the newest child wins
// where two overlap.
void TWinControl::insertControl(TControl* control) {
  FControls.push_back(control);
  // A window control inside a shown window gets its own window there.
  if (auto* child = dynamic_cast<TWinControl*>(control); child && FHandle) {
    if (child->FHandle) {
      // Qt hides a widget when its parent changes, so place and visibility are set again
      // afterwards.
      child->FHandle->setParent(FHandle);
      child->FHandle->setGeometry(child->FLeft, child->FTop, child->FWidth, child->FHeight);
      child->FHandle->setVisible(child->FVisible);
    } else {
      child->Handle();
    }
  }
  // A control that is not aligned moves no other: only an aligned one realigns the rest.
  if (control->Align() != alNone) alignNow(control);
  InvalidateRect(control->BoundsRect());
}

// The control may be in its destructor, so the references that route mouse and keys are dropped
// here. The rest is aligned with nullptr, since the control is no longer one to place.
void TWinControl::removeControl(TControl* control) {
  eraseFromBack(FControls, control);
  if (FCapture == control) FCapture = nullptr;
  if (FHover == control) FHover = nullptr;
  if (ActiveControl == control) ActiveControl = nullptr;
  InvalidateRect(control->BoundsRect());
  if (control->Align() != alNone) alignNow(nullptr);
}

void TWinControl::EnableAlign() {
  // The calls nest: after two DisableAlign calls only the second EnableAlign realigns, and only if
  // an alignment was asked for meanwhile. A surplus call does nothing.
  if (FAlignLevel > 0 && --FAlignLevel == 0 && FAlignPending) Realign();
}

void TWinControl::Realign() { alignNow(nullptr); }

// Placing a child calls its SetBounds, which asks for alignment again; FAligning turns that
// request away. While alignment is disabled, any number of requests leave one pending flag.
void TWinControl::alignNow(TControl* control) {
  if (FAligning) return;
  if (FAlignLevel > 0) {
    FAlignPending = true;
    return;
  }
  FAlignPending = false;
  FAligning = true;
  RECT rect = ClientRect();
  AlignControls(control, rect);
  FAligning = false;
}

// Each aligned child takes a strip off rect and the next gets what is left. In a 200 by 100
// window, a top child 20 high gets the full width, a left child 50 wide then gets 0, 20 with
// height 80, and a client child gets 50, 20 with size 150 by 80. alNone and alCustom are not
// placed here.
void TWinControl::AlignControls(TControl* control, RECT& rect) {
  // Top and left compare strictly, so on a tie the child already in the list stays ahead; bottom
  // and right use >=, so the later one goes ahead. That is no strict ordering as std::sort needs,
  // hence the insertion by hand.
  const auto before = [](TControl* a, TControl* b, TAlign align) {
    switch (align) {
      case alTop: return a->Top() < b->Top();
      case alBottom: return a->Top() + a->Height() >= b->Top() + b->Height();
      case alLeft: return a->Left() < b->Left();
      case alRight: return a->Left() + a->Width() >= b->Left() + b->Width();
      default: return false;
    }
  };
  for (TAlign align : {alTop, alBottom, alLeft, alRight, alClient}) {
    std::vector<TControl*> list;
    const auto shown = [this](TControl* c) { return c->Visible() || Designing; };
    // The control that asked goes in first, so on a tie it is placed before the others at the top
    // or left. Hidden children take no space unless a designer lays out the window.
    if (control && control->Align() == align && shown(control)) list.push_back(control);
    for (TControl* c : FControls) {
      if (c == control || c->Align() != align || !shown(c)) continue;
      auto at = list.begin();
      while (at != list.end() && !before(c, *at, align)) ++at;
      list.insert(at, c);
    }
    for (TControl* c : list) {
      const int w = rect.right - rect.left, h = rect.bottom - rect.top;
      switch (align) {
        case alTop:
          c->SetBounds(rect.left, rect.top, w, c->Height());
          // The height is read again because SetBounds is virtual and may have settled on another
          // one.
          rect.top += c->Height();
          break;
        case alBottom:
          c->SetBounds(rect.left, rect.bottom - c->Height(), w, c->Height());
          rect.bottom -= c->Height();
          break;
        case alLeft:
          c->SetBounds(rect.left, rect.top, c->Width(), h);
          rect.left += c->Width();
          break;
        case alRight:
          c->SetBounds(rect.right - c->Width(), rect.top, c->Width(), h);
          rect.right -= c->Width();
          break;
        default:
          // rect is not reduced here, so several client children share the same area. If the edges
          // took 50 of a width of 40, the -10 left becomes 0.
          c->SetBounds(rect.left, rect.top, std::max(w, 0), std::max(h, 0));
      }
    }
  }
}

void TWinControl::SetBounds(int left, int top, int width, int height) {
  TControl::SetBounds(left, top, width, height);
  // Alignment may have placed the control elsewhere meanwhile: the widget shows where it is.
  if (FHandle && FHandle->geometry() != QRect(FLeft, FTop, FWidth, FHeight)) FHandle->setGeometry(FLeft, FTop, FWidth, FHeight);
}

void TWinControl::Resize() {
  // The children are placed before OnResize fires, so the handler finds them laid out.
  alignNow(nullptr);
  TControl::Resize();
}

// The rectangle is clipped to the window and an empty rest ignored. FDirty is one bounding box: 0,
// 0, 10, 10 joined with 50, 50, 60, 60 gives 0, 0, 60, 60. It grows until ClearDirty, while the
// widget is asked for the new part only.
void TWinControl::InvalidateRect(const RECT& rect) {
  RECT r{std::max<LONG>(rect.left, 0), std::max<LONG>(rect.top, 0), std::min<LONG>(rect.right, FWidth),
         std::min<LONG>(rect.bottom, FHeight)};
  if (r.right <= r.left || r.bottom <= r.top) return;
  if (FDirty.right <= FDirty.left) FDirty = r;
  else FDirty = RECT{std::min(FDirty.left, r.left), std::min(FDirty.top, r.top), std::max(FDirty.right, r.right),
                     std::max(FDirty.bottom, r.bottom)};
  if (FHandle) FHandle->update(QRect(r.left, r.top, r.right - r.left, r.bottom - r.top));
}

TControl* TWinControl::ControlAtPos(int x, int y, bool AllowDisabled) const {
  for (auto it = FControls.rbegin(); it != FControls.rend(); ++it) {
    TControl* c = *it;
    // Window controls are passed over because their own widgets receive the mouse.
    if (!c->Visible() || (!AllowDisabled && !c->Enabled()) || dynamic_cast<TWinControl*>(c)) continue;
    const int cx = x - c->Left(), cy = y - c->Top();
    // A control that fails its hit test lets the point through to the one behind it.
    if (cx >= 0 && cy >= 0 && cx < c->Width() && cy < c->Height() && c->HitTest(cx, cy)) return c;
  }
  return nullptr;
}

void TWinControl::setHover(TControl* control, TShiftState) {
  if (control == FHover) return;
  if (FHover) FHover->MouseLeave();
  FHover = control;
  if (FHover) FHover->MouseEnter();
}

// The first press on a child captures the mouse, so a second button pressed elsewhere still goes
// to that child. A press on the bare window captures nothing.
void TWinControl::DispatchMouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  TControl* target = FCapture ? FCapture : ControlAtPos(x, y);
  if (target) {
    FCapture = target;
    target->MouseDown(button, shift, x - target->Left(), y - target->Top());
  } else {
    MouseDown(button, shift, x, y);
  }
}

void TWinControl::DispatchMouseMove(TShiftState shift, int x, int y) {
  // The hover stands still during a capture. The captured child gets coordinates relative to
  // itself, which are negative or beyond its size once the pointer has left it.
  if (!FCapture) setHover(ControlAtPos(x, y), shift);
  TControl* target = FCapture ? FCapture : FHover;
  if (target) target->MouseMove(shift, x - target->Left(), y - target->Top());
  else MouseMove(shift, x, y);
  if (FHandle) FHandle->setCursor(shapeOf(target ? target->Cursor() : Cursor()));
}

// Releasing any button ends the capture. Inside is judged by the bounds alone, not by HitTest, and
// Click comes before MouseUp.
void TWinControl::DispatchMouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  TControl* target = FCapture;
  FCapture = nullptr;
  if (!target) {
    MouseUp(button, shift, x, y);
    return;
  }
  const int cx = x - target->Left(), cy = y - target->Top();
  const bool inside = cx >= 0 && cy >= 0 && cx < target->Width() && cy < target->Height();
  // A click is a release over the control that took the press, as the system does it.
  if (button == mbLeft && inside) target->Click();
  target->MouseUp(button, shift, cx, cy);
  // The pointer may have moved to another control during the capture, so enter and leave are
  // caught up here.
  setHover(ControlAtPos(x, y), shift);
}

void TWinControl::DispatchDblClick(int x, int y) {
  if (TControl* c = ControlAtPos(x, y)) c->DblClick();
  else DblClick();
}

// With a handler set, it is called directly and the virtual KeyDown is not entered. The key is a
// copy, so a change to it ends here.
void TWinControl::DispatchKeyDown(WORD key, TShiftState shift) {
  TControl* target = ActiveControl ? ActiveControl : this;
  if (target->OnKeyDown) target->OnKeyDown(target, key, shift);
  else target->KeyDown(key, shift);
}

// The region is kept as well, so that a widget made later by Handle gets it too.
void TWinControl::SetWindowRegion(const QRegion& region, bool) {
  FRegion = region;
  if (FHandle) {
    if (region.isEmpty()) FHandle->clearMask();
    else FHandle->setMask(region);
  }
}

void TWinControl::PaintWindow(QPainter&, const QRect&, bool) {}

QWidget* TWinControl::Handle() {
  if (FHandle) return FHandle;
  QWidget* parentWidget = FParent ? FParent->Handle() : FHost;
  FHandle = new TControlWidget(this, parentWidget);
  FHandle->setGeometry(FLeft, FTop, FWidth, FHeight);
  if (!FRegion.isEmpty()) FHandle->setMask(FRegion);
  FHandle->setVisible(FVisible);
  for (TControl* c : FControls)
    if (auto* child = dynamic_cast<TWinControl*>(c)) child->Handle();
  return FHandle;
}

// With no widget yet, the host is only remembered for Handle. A control with a parent keeps its
// widget where it is.
void TWinControl::SetHostWidget(QWidget* host) {
  FHost = host;
  if (FHandle && !FParent) {
    FHandle->setParent(host);
    FHandle->setGeometry(FLeft, FTop, FWidth, FHeight);
    FHandle->setVisible(FVisible);
  }
}

// For a child at 10, 5 in its window control, the point 2, 3 becomes 12, 8 there and is then
// mapped to the screen. With no window control above, the summed offsets are returned unmapped.
QPoint ClientToScreen(const TControl* control, QPoint point) {
  const TControl* c = control;
  while (c && !dynamic_cast<const TWinControl*>(c)) {
    point += QPoint(c->Left(), c->Top());
    c = c->Parent();
  }
  auto* win = const_cast<TWinControl*>(static_cast<const TWinControl*>(c));
  if (!win) return point;
  return win->Handle()->mapToGlobal(point);
}
