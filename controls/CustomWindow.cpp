/*
 * Hands paint events to the owner's callback; without one TCustomWindow paints nothing, while
 * TCustomPaintControl falls back to a plain fill.
 */
#include "controls/CustomWindow.h"

#include <QPaintEvent>
#include <QPainter>

TCustomWindow::TCustomWindow(QWidget* owner) : QWidget(owner) {
  // The handler paints everything: no background is erased first.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void TCustomWindow::paintEvent(QPaintEvent*) {
  if (OnPaint) OnPaint(this);
}

// Opaque here too, so the callback must cover every pixel.
TCustomPaintControl::TCustomPaintControl(QWidget* owner) : QWidget(owner) { setAttribute(Qt::WA_OpaquePaintEvent); }

void TCustomPaintControl::paintEvent(QPaintEvent* event) {
  if (UpdateScreen && OnPaint) {
    OnPaint(this);
    return;
  }
  QPainter(this).fillRect(event->rect(), Color);
}
