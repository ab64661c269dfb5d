#include "controls/OutlineText.h"
#include <QPainter>
#include <QPainterPath>

TOutlineText::TOutlineText(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_NoSystemBackground);
  setAttribute(Qt::WA_TranslucentBackground);
}

void TOutlineText::SetCaption(const QString& text) {
  if (FCaption == text) return;
  FCaption = text;
  update();
}

void TOutlineText::paintEvent(QPaintEvent*) {
  if (FCaption.isEmpty()) return;
  QPainter dc(this);
  dc.setRenderHint(QPainter::Antialiasing);
  QPainterPath path;
  const QFontMetrics metrics(font());
  path.addText(2, metrics.ascent() + 2, font(), FCaption);
  dc.strokePath(path, QPen(OutlineColor, 3));
  dc.fillPath(path, FontColor);
}
