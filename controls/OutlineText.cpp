/*
 * Draws a caption, optionally outlined, over a solid fill. In transparent mode it paints to an
 * off-screen image first, derives a region from it and sets that as the widget's mask, so the fill
 * around the letters is cut away. The mask is kept between paints and rebuilt when the caption or
 * width differs from the last one used, or when ForceUpdate asks for it.
 */
#include "controls/OutlineText.h"

#include <QEvent>
#include <QImage>
#include <QPainter>
#include "foundation/graphics/Regions.h"

TOutlineText::TOutlineText(QWidget* parent) : QWidget(parent) {
  // Its parent paints nothing under it: the control fills all it covers.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  QFont f = font();
  f.setStyleStrategy(QFont::NoAntialias);  // the key colour must not blend into the letters' edges
  setFont(f);
}

void TOutlineText::SetCaption(const QString& text) {
  if (FCaption == text) return;
  FCaption = text;
  update();
}

void TOutlineText::SetOutline(bool value) {
  if (FOutline == value) return;
  FOutline = value;
  update();
}

void TOutlineText::SetOutlineColor(QColor value) {
  if (FOutlineColor == value) return;
  FOutlineColor = value;
  update();
}

void TOutlineText::SetTransparent(bool value) {
  if (FTransparent == value) return;
  FTransparent = value;
  if (!value) clearMask();
  ForceUpdate = true;
  update();
}

void TOutlineText::changeEvent(QEvent* event) {
  if (event->type() == QEvent::FontChange) {
    QFont f = font();
    // setFont raises another FontChange; this test ends the recursion once the strategy is in
    // place.
    if (f.styleStrategy() != QFont::NoAntialias) {
      f.setStyleStrategy(QFont::NoAntialias);
      setFont(f);
    }
    ForceUpdate = true;
    update();
  }
  QWidget::changeEvent(event);
}

void TOutlineText::DrawCaption(QPainter& dc) const {
  dc.fillRect(rect(), Color.isValid() ? Color : QColor(0x00, 0x01, 0x01));
  dc.setFont(font());
  // The inset exceeds the outline's reach of 2 pixels, which helps keep the top-left pixel plain
  // fill for the mask.
  const QRect r = rect().translated(5, 0);
  const int flags = Qt::TextExpandTabs | Qt::AlignLeft | Qt::AlignTop;
  if (FOutline) {
    static constexpr int offsets[12][2] = {{0, -2}, {-1, -1}, {0, -1}, {1, -1}, {-2, 0}, {-1, 0},
                                           {1, 0},  {2, 0},   {-1, 1}, {0, 1},  {1, 1},  {0, 2}};
    dc.setPen(FOutlineColor);
    // The copies surround the caption by up to 2 pixels and must come first, as the caption is
    // drawn over them.
    for (const auto& o : offsets) dc.drawText(r.translated(o[0], o[1]), flags, FCaption);
  }
  dc.setPen(FontColor);
  dc.drawText(r, flags, FCaption);
}

void TOutlineText::paintEvent(QPaintEvent*) {
  if (!IsUpdate) return;
  if (!FTransparent) {
    QPainter dc(this);
    DrawCaption(dc);
    return;
  }
  QImage bitmap(size(), QImage::Format_RGB32);
  {
    // The scope ends this painter before the image is read.
    QPainter off(&bitmap);
    DrawCaption(off);
  }
  if (FCaption != FOldStr || width() != FOldWidth || ForceUpdate) {
    // The fill colour at the top-left pixel is what the region leaves out.
    if (HRGN region = BitmapToRegion(0, 0, 0, 0, bitmap, 0, 0)) setMask(region->ToQRegion());
    else setMask(QRegion(-1, -1, 1, 1));  // nothing of the control shows (an empty mask would show all)
    FOldStr = FCaption;
    FOldWidth = width();
    ForceUpdate = false;
  }
  QPainter(this).drawImage(0, 0, bitmap);
}
