/*
 * Reads and moves the mouse cursor through Qt, and plays a left click on one widget by sending it
 * mouse events directly. The cursor calls give FALSE without a primary screen.
 */
#include "platform/vcl/Mouse.h"
#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QWidget>

BOOL GetCursorPos(POINT* point) {
  if (!point || !QGuiApplication::primaryScreen()) return FALSE;
  const QPoint p = QCursor::pos();
  point->x = p.x();
  point->y = p.y();
  return TRUE;
}

BOOL SetCursorPos(int x, int y) {
  if (!QGuiApplication::primaryScreen()) return FALSE;
  QCursor::setPos(x, y);
  return TRUE;
}

bool ClickWidgetCenter(QObject* object) {
  auto* widget = qobject_cast<QWidget*>(object);
  if (!widget || !widget->isActiveWindow()) return false;
  // The real cursor goes to the centre for the click, since handlers may ask for its position;
  // sendEvent returns after each event is handled, so the position saved here is restored last.
  const QPoint saved = QCursor::pos();
  const QPoint local(widget->width() / 2, widget->height() / 2);
  const QPoint global = widget->mapToGlobal(local);
  QCursor::setPos(global);
  auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons) {
    QMouseEvent e(type, QPointF(at), QPointF(widget->mapToGlobal(at)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &e);
  };
  send(QEvent::MouseButtonPress, local, Qt::LeftButton, Qt::LeftButton);
  // A move is caused by no button, so Qt::NoButton goes with the left button still held; the
  // release in turn reports no button held.
  send(QEvent::MouseMove, local + QPoint(1, 0), Qt::NoButton, Qt::LeftButton);
  send(QEvent::MouseButtonRelease, local, Qt::LeftButton, Qt::NoButton);
  QCursor::setPos(saved);
  return true;
}
