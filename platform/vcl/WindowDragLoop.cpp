/*
 * Moves or sizes a window by watching the application's mouse events through an event filter.
 * StartWindowDragLoop checks the request and creates an object that works out each rectangle from
 * the pointer and frame at the start, lets a hook change it and applies it to the window. The
 * release of a mouse button applies the last position and ends the loop.
 */
#include "platform/vcl/WindowDragLoop.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QSet>
#include <QWidget>
#include <algorithm>

namespace {

QSet<const QWidget*>& loops() {
  static QSet<const QWidget*> s;
  return s;
}

class TWindowDragLoop final : public QObject {
 public:
  TWindowDragLoop(QWidget* window, int code, QSize minimum, TDragLoopHooks hooks)
      : FWindow(window), FCode(code), FMinimum(minimum), FHooks(std::move(hooks)), FStart(QCursor::pos()),
        FFrom(window->frameGeometry()) {
    loops().insert(window);
    qApp->installEventFilter(this);
    if (FHooks.Enter) FHooks.Enter(code);
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::MouseMove) {
      follow(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
    } else if (event->type() == QEvent::MouseButtonRelease) {
      follow(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
      finish();
    }
    // The events are only watched, so they still reach the widgets they were sent to.
    return false;
  }

 private:
  void finish() {
    qApp->removeEventFilter(this);
    loops().remove(FWindow.data());
    if (FWindow && FHooks.Exit) FHooks.Exit(FCode);
    // The deletion has to wait, because this runs inside the object's own event filter.
    deleteLater();
  }

  void follow(QPoint at) {
    if (!FWindow) return;
    // The offset counts from the start of the loop, not from the last event, so what a hook
    // changes in one rectangle does not add up in the next.
    const QPoint d = at - FStart;
    QRect r = FFrom;
    const int mw = std::max(FMinimum.width(), 1), mh = std::max(FMinimum.height(), 1);
    // QRect's right edge is left + width - 1, hence the + 1. With left 100, right 299 and a
    // minimum width of 50, the left edge stops at 250, which leaves 250 to 299, exactly 50.
    auto left = [&] { r.setLeft(std::min(r.left() + d.x(), r.right() + 1 - mw)); };
    auto right = [&] { r.setRight(std::max(r.right() + d.x(), r.left() + mw - 1)); };
    auto top = [&] { r.setTop(std::min(r.top() + d.y(), r.bottom() + 1 - mh)); };
    auto bottom = [&] { r.setBottom(std::max(r.bottom() + d.y(), r.top() + mh - 1)); };
    switch (FCode) {
      case 0xF001: left(); break;
      case 0xF002: right(); break;
      case 0xF003: top(); break;
      case 0xF004: left(), top(); break;
      case 0xF005: right(), top(); break;
      case 0xF006: bottom(); break;
      case 0xF007: left(), bottom(); break;
      case 0xF008: right(), bottom(); break;
      default: r.moveTopLeft(FFrom.topLeft() + d); break;
    }
    const bool moving = FCode == 0xF009 || FCode == 0xF012;
    if (moving && FHooks.Moving) FHooks.Moving(r);
    if (!moving && FHooks.Sizing) FHooks.Sizing(r, FCode - 0xF000);
    if (r == FWindow->frameGeometry()) return;
    // The frame's place and the client's size: the two differ only by a window manager's frame.
    FWindow->move(r.topLeft());
    if (!moving) FWindow->resize(r.size() - (FWindow->frameGeometry().size() - FWindow->size()));
  }

  QPointer<QWidget> FWindow;
  int FCode;
  QSize FMinimum;
  TDragLoopHooks FHooks;
  QPoint FStart;
  QRect FFrom;
};

}  // namespace

bool StartWindowDragLoop(QWidget* window, int code, QSize minimum, TDragLoopHooks hooks) {
  if (!window || !((code >= 0xF001 && code <= 0xF009) || code == 0xF012)) return false;
  if (!(QGuiApplication::mouseButtons() & Qt::LeftButton)) return false;
  if (loops().contains(window)) return false;
  new TWindowDragLoop(window, code, minimum, std::move(hooks));
  return true;
}

bool InWindowDragLoop(const QWidget* window) { return loops().contains(window); }
