/*
 * Paints a caption bar as bands of colour with text over them. The setters go through store, which
 * asks for a repaint when a value really changes; paintEvent then picks the active or inactive
 * colours, has FillGradient lay the bands and draws the caption on top.
 */
#include "controls/CaptionBar.h"

#include <QEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {

// Rounded to the nearest, halves away from zero.
int mulDiv(int a, int b, int c) { return c == 0 ? -1 : int(std::lround(double(a) * b / c)); }

}  // namespace

void FillGradient(QPainter& dc, const QRect& r, QColor start, QColor end, int steps) {
  if (r.isEmpty()) return;
  // No more bands than columns, so w is at least 1; the isEmpty test keeps the clamp's range
  // valid.
  const int n = std::clamp(steps, 1, r.width());
  const int w = r.width() / n;
  if (w > 0) {
    for (int k = 0; k <= n; ++k) {
      // Dividing by n - 1 gives band 0 the start colour and band n - 1 the end colour.
      auto channel = [&](int s, int e) { return n < 2 ? s : (s + mulDiv(k, e - s, n - 1)) & 0xFF; };
      const QColor c(channel(start.red(), end.red()), channel(start.green(), end.green()), channel(start.blue(), end.blue()));
      dc.fillRect(QRect(r.left() + k * w, r.top(), w, r.height()), c);
    }
  }
  // 100 columns in 64 bands give w = 1, and the 36 columns left over are filled here.
  if (const int rest = r.width() % n; rest != 0) dc.fillRect(QRect(r.right() + 1 - rest, r.top(), rest, r.height()), end);
}

TCaptionBar::TCaptionBar(QWidget* owner) : QWidget(owner) { resize(100, 100); }

void TCaptionBar::SetGradientSteps(int value) { store(FGradientSteps, value); }
void TCaptionBar::SetActive(bool value) { store(FActive, value); }
void TCaptionBar::SetActiveStartColor(QColor value) { store(FActiveStartColor, value); }
void TCaptionBar::SetActiveEndColor(QColor value) { store(FActiveEndColor, value); }
void TCaptionBar::SetInActiveStartColor(QColor value) { store(FInActiveStartColor, value); }
void TCaptionBar::SetInActiveEndColor(QColor value) { store(FInActiveEndColor, value); }
void TCaptionBar::SetXMargin(int value) { store(FXMargin, value); }
void TCaptionBar::SetCaption(const QString& value) { store(FCaption, value); }

void TCaptionBar::changeEvent(QEvent* event) {
  if (event->type() == QEvent::FontChange || event->type() == QEvent::PaletteChange) update();
  QWidget::changeEvent(event);
}

void TCaptionBar::paintEvent(QPaintEvent*) {
  QPainter dc(this);
  dc.setFont(font());
  FillGradient(dc, rect(), FActive ? FActiveStartColor : FInActiveStartColor, FActive ? FActiveEndColor : FInActiveEndColor,
               FGradientSteps);
  dc.setPen(FActive ? QColor(255, 255, 255) : QColor(212, 208, 200));
  const QFontMetrics m(font());
  // drawText wants the baseline, hence the ascent: height 30, font height 16 and ascent 12 give 7
  // + 12 = 19.
  dc.drawText(FXMargin, (height() - m.height()) / 2 + m.ascent(), FCaption);
}
