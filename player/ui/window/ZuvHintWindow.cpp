/*
 * Passes a hint's rectangle through PlaceHintRect with the geometry of the screen under its top
 * left corner, then lets the base class show it. The painting uses the text kept by the last
 * CalcHintRect call, so measuring has to come before painting.
 */
#include "player/ui/window/ZuvHintWindow.h"
#include "player/ui/playback/MainWindowHelpers.h"
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QToolTip>

void TZuvHintWindow::ActivateHint(QRect rect, const QString& hint) {
  QScreen* screen = QGuiApplication::screenAt(rect.topLeft());
  // A corner outside every screen gives null here; without a primary screen either, the rectangle
  // goes on unchanged.
  if (!screen) screen = QGuiApplication::primaryScreen();
  THintWindow::ActivateHint(screen ? PlaceHintRect(rect, screen->geometry()) : rect, hint);
}

QRect TZuvHintWindow::CalcHintRect(int maxWidth, const QString& hint) {
  FWideHint = hint;
  return THintWindow::CalcHintRect(maxWidth, hint);
}

// The system's hint colours, the text inset by 2 at left and top.
void TZuvHintWindow::Paint(QPainter& dc) {
  const QPalette colours = QToolTip::palette();
  dc.fillRect(rect(), colours.color(QPalette::ToolTipBase));
  dc.setPen(colours.color(QPalette::ToolTipText));
  dc.drawText(rect().adjusted(2, 2, 0, 0), Qt::TextWordWrap, FWideHint);
}
