#include "controls/TransTabSet.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>
#include <stdexcept>

// The captions.

int TTransTabList::Add(const QString& caption) {
  FItems.append(caption);
  FOwner->tabsChanged();
  return int(FItems.size()) - 1;
}

void TTransTabList::Insert(int index, const QString& caption) {
  index = std::clamp(index, 0, Count());
  FItems.insert(index, caption);
  if (FOwner->FTabIndex >= 0 && index <= FOwner->FTabIndex) ++FOwner->FTabIndex;
  FOwner->tabsChanged();
}

void TTransTabList::Delete(int index) {
  if (index < 0 || index >= Count()) return;
  FItems.removeAt(index);
  const bool wasSelected = index == FOwner->FTabIndex;
  if (FOwner->FTabIndex > Count() - 1) FOwner->FTabIndex = Count() - 1;
  FOwner->tabsChanged();
  if (wasSelected) FOwner->click();
}

void TTransTabList::Put(int index, const QString& caption) {
  if (index < 0 || index >= Count()) return;
  FItems[index] = caption;
  FOwner->tabsChanged();
}

void TTransTabList::Clear() {
  FItems.clear();
  FOwner->FTabIndex = -1;
  FOwner->FFirstIndex = 0;
  FOwner->tabsChanged();
}

void TTransTabList::AddStrings(const QStringList& captions) {
  FOwner->setUpdatesEnabled(false);
  FItems.append(captions);
  FOwner->setUpdatesEnabled(true);
  FOwner->tabsChanged();
}

// The arrow buttons.

TScroller::TScroller(QWidget* parent) : QWidget(parent) {
  setFixedSize(pWidth - 1, pHeight);
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void TScroller::SetMin(int value) {
  if (value < FMax) FMin = value;
}
void TScroller::SetMax(int value) {
  if (value > FMin) FMax = value;
}

void TScroller::SetPosition(int value) {
  value = std::clamp(value, FMin, std::max(FMin, FMax));
  if (value == FPosition) return;
  FPosition = value;
  update();
  if (OnClick) OnClick();
}

void TScroller::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QPalette& pal = palette();
  auto arrow = [&](int x, bool left, bool disabled, bool down) {
    const QRect r(x, 0, 12, pHeight);
    p.fillRect(r, pal.button());
    p.setPen(down ? pal.dark().color() : pal.light().color());
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(down ? pal.light().color() : pal.shadow().color());
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
    const int cx = x + 6 + (down ? 1 : 0), cy = pHeight / 2 + (down ? 1 : 0);
    QPolygon tri;
    if (left) tri << QPoint(cx - 2, cy) << QPoint(cx + 1, cy - 3) << QPoint(cx + 1, cy + 3);
    else tri << QPoint(cx + 2, cy) << QPoint(cx - 1, cy - 3) << QPoint(cx - 1, cy + 3);
    p.setPen(Qt::NoPen);
    p.setBrush(disabled ? pal.dark().color() : pal.buttonText().color());
    p.drawPolygon(tri);
  };
  arrow(0, true, FPosition <= FMin, FDown && FCurrent == sbLeft);
  arrow(pWidth / 2 - 1, false, FPosition >= FMax, FDown && FCurrent == sbRight);
}

void TScroller::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  FCurrent = e->position().x() >= pWidth / 2 ? sbRight : sbLeft;
  if (!canMove(FCurrent)) return;
  FPressed = FDown = true;
  update();
}

void TScroller::mouseDoubleClickEvent(QMouseEvent* e) { mousePressEvent(e); }

void TScroller::mouseMoveEvent(QMouseEvent* e) {
  if (!FPressed) return;
  const int x = int(e->position().x());
  const bool inside = rect().contains(e->position().toPoint()) &&
                      (FCurrent == sbRight ? x >= pWidth / 2 : x < pWidth / 2);
  if (inside != FDown) {
    FDown = inside;
    update();
  }
}

void TScroller::mouseReleaseEvent(QMouseEvent*) {
  if (!FPressed) return;
  FPressed = false;
  const bool held = FDown;
  FDown = false;
  update();
  if (held) SetPosition(FPosition + (FCurrent == sbLeft ? -Change : Change));
}

// The tab set.

TTransTabSet::TTransTabSet(QWidget* parent) : QWidget(parent) {
  resize(185, 21);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::StrongFocus);
  FSelectedColor = palette().button().color();
  FUnselectedColor = palette().base().color();
  FBackgroundColor = palette().button().color();
  FScroller = new TScroller(this);
  FScroller->move(0, 3);
  FScroller->hide();
  FScroller->OnClick = [this] { SetFirstIndex(FScroller->Position()); };
  createEdgeParts();
  createBrushPattern();
}

void TTransTabSet::createEdgeParts() {
  if (FStyle == tsOwnerDraw) {
    FTabHeight = FOwnerDrawHeight;
  } else {
    const QFontMetrics fm(font());
    FTabHeight = fm.boundingRect(QStringLiteral("T")).height() + 4;
  }
  const int B = FTabHeight - 1;
  const QColor shadow = palette().dark().color(), highlight = palette().light().color(), frame = palette().shadow().color();
  for (int i = 0; i < 4; ++i) {
    QImage& img = FEdges[i];
    img = QImage(9, FTabHeight, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    auto fill = [&](const QColor& c, std::initializer_list<QPoint> pts) {
      p.setPen(c);
      p.setBrush(c);
      p.drawPolygon(QPolygon(QList<QPoint>(pts)));
    };
    auto line = [&](const QColor& c, std::initializer_list<QPoint> pts) {
      p.setPen(c);
      p.setBrush(Qt::NoBrush);
      const QList<QPoint> list(pts);
      for (qsizetype k = 1; k < list.size(); ++k) p.drawLine(list[k - 1], list[k]);
    };
    switch (i) {
      case 0:
        fill(FSelectedColor, {{3, 0}, {8, B}, {9, B}, {9, 0}});
        line(shadow, {{0, 0}, {4, 0}});
        line(highlight, {{4, 1}, {9, B + 1}});
        if (FSoftTop) line(frame, {{3, 1}, {8, B}, {9, B}});
        else line(frame, {{0, 1}, {3, 1}, {8, B}, {9, B}});
        break;
      case 1:
        line(shadow, {{0, 0}, {10, 0}});
        fill(FUnselectedColor, {{3, 1}, {8, B}, {9, B}, {9, 1}});
        if (FSoftTop) {
          line(FBackgroundColor, {{4, 1}, {10, 1}});
          line(frame, {{3, 1}, {8, B}, {9, B}});
        } else {
          line(frame, {{0, 1}, {10, 1}, {3, 1}, {8, B}, {9, B}});
        }
        break;
      case 2:
        fill(FSelectedColor, {{6, 1}, {2, B}, {0, B}, {0, 0}, {10, 0}});
        line(shadow, {{10, 0}, {6, 0}, {6, 1}, {1, B}, {-1, B}});
        if (FSoftTop) line(frame, {{7, 1}, {2, B}, {-1, B}});
        else line(frame, {{9, 1}, {7, 1}, {2, B}, {-1, B}});
        break;
      case 3:
        line(shadow, {{-1, 0}, {10, 0}});
        fill(FUnselectedColor, {{6, 1}, {1, B}, {0, B}, {0, 1}});
        line(shadow, {{-1, 0}, {10, 0}});
        if (FSoftTop) {
          line(FBackgroundColor, {{0, 1}, {8, 1}});
          line(frame, {{7, 1}, {2, B}, {-1, B}});
        } else {
          line(frame, {{0, 1}, {10, 1}, {7, 1}, {2, B}, {-1, B}});
        }
        break;
    }
  }
}

void TTransTabSet::createBrushPattern() {
  FBrushBitmap = QImage(8, 8, QImage::Format_RGB32);
  FBrushBitmap.fill(FBackgroundColor);
  if (FDitherBackground)
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x)
        if ((x & 1) == (y & 1)) FBrushBitmap.setPixelColor(x, y, Qt::white);
}

void TTransTabSet::SetTabs(const QStringList& captions) {
  FTabs.FItems = captions;
  FTabIndex = -1;
  FFirstIndex = 0;
  if (!captions.isEmpty()) SetTabIndex(0);
  else update();
}

void TTransTabSet::SetTabIndex(int value) {
  if (value == FTabIndex) return;
  if (value < -1 || value >= FTabs.Count()) throw std::out_of_range("Tab index out of bounds");
  bool allow = true;
  if (OnChange) OnChange(value, allow);
  if (!allow) return;
  FTabIndex = value;
  fixTabPos();
  click();
  update();
}

void TTransTabSet::SetFirstIndex(int value) {
  if (value < 0 || value >= std::max(FTabs.Count(), 1) || value == FFirstIndex) return;
  FFirstIndex = value;
  update();
}

void TTransTabSet::SetTabHeight(int value) {
  FOwnerDrawHeight = value;
  createEdgeParts();
  update();
}
void TTransTabSet::SetStyle(TTransTabStyle value) {
  FStyle = value;
  createEdgeParts();
  update();
}
void TTransTabSet::SetSoftTop(bool value) {
  FSoftTop = value;
  createEdgeParts();
  update();
}
void TTransTabSet::SetTransparent(bool value) {
  FTransparent = value;
  update();
}
void TTransTabSet::SetDitherBackground(bool value) {
  FDitherBackground = value;
  createBrushPattern();
  update();
}
void TTransTabSet::SetAutoScroll(bool value) {
  FAutoScroll = value;
  update();
}
void TTransTabSet::SetStartMargin(int value) {
  FStartMargin = value;
  update();
}
void TTransTabSet::SetEndMargin(int value) {
  FEndMargin = value;
  update();
}
void TTransTabSet::SetColors(const QColor& selected, const QColor& unselected, const QColor& background) {
  FSelectedColor = selected;
  FUnselectedColor = unselected;
  FBackgroundColor = background;
  createEdgeParts();
  createBrushPattern();
  update();
}

void TTransTabSet::MeasureTab(int index, int& width) const {
  if (OnMeasureTab) OnMeasureTab(index, width);
}

void TTransTabSet::DrawTab(QPainter& canvas, const QRect& rect, int index, bool selected) {
  if (OnDrawTab) OnDrawTab(canvas, rect, index, selected);
}

int TTransTabSet::ItemWidth(int index) const {
  int w = QFontMetrics(font()).horizontalAdvance(QString(FTabs[index]).remove(u'&'));
  if (FStyle == tsOwnerDraw) MeasureTab(index, w);
  return w;
}

QRect TTransTabSet::MinClientRect(int tabCount, bool includeScroller) const {
  int w = FStartMargin;
  for (int i = 0; i < std::min(tabCount, FTabs.Count()); ++i) w += ItemWidth(i) + 9;
  w += FEndMargin;
  if (includeScroller) w += FScroller->width() + 4;
  return QRect(0, 0, w, FTabHeight + 5);
}

int TTransTabSet::calcTabPositions(int start, int stop) {
  FTabPositions.clear();
  int x = start;
  for (int i = FFirstIndex; i < FTabs.Count() && x < stop; ++i) {
    const int w = ItemWidth(i);
    const int next = x + w + 9;
    if (next > stop) break;
    FTabPositions.push_back(std::uint32_t(x) << 16 | std::uint32_t(w & 0xFFFF));
    x = next;
  }
  FVisibleTabs = int(FTabPositions.size());
  return FVisibleTabs;
}

void TTransTabSet::fixTabPos() {
  if (FTabs.Count() == 0) return;
  if (FTabIndex < 0) return;
  if (FTabIndex < FFirstIndex) {
    FFirstIndex = FTabIndex;
    return;
  }
  calcTabPositions(FStartMargin + 9, width() - FEndMargin);
  if (FTabIndex < FFirstIndex + FVisibleTabs) return;
  int limit = width() - FEndMargin;
  if (FAutoScroll && FVisibleTabs < FTabs.Count() - 1) limit -= FScroller->width() + 4;
  int room = limit, first = FTabIndex;
  for (int i = FTabIndex; i >= 0; --i) {
    room -= ItemWidth(i) + 9;
    if (room < FStartMargin + 9) break;
    first = i;
  }
  FFirstIndex = first;
}

int TTransTabSet::ItemAtPos(QPoint p) const {
  if (p.y() < 0 || p.y() >= height()) return -1;
  for (int i = 0; i < int(FTabPositions.size()); ++i) {
    const int x = int(FTabPositions[i] >> 16), w = int(FTabPositions[i] & 0xFFFF);
    if (p.x() >= x && p.x() <= x + w) return i;
  }
  return -1;
}

QRect TTransTabSet::ItemRect(int visibleIndex) const {
  if (visibleIndex < 0 || visibleIndex >= int(FTabPositions.size())) return QRect();
  const int x = int(FTabPositions[visibleIndex] >> 16), w = int(FTabPositions[visibleIndex] & 0xFFFF);
  return QRect(QPoint(x - 1, 2), QPoint(x + w, FTabHeight - 3));
}

void TTransTabSet::SelectNext(bool direction) {
  const int n = FTabs.Count();
  if (n < 2) return;
  SetTabIndex(direction ? (FTabIndex + 1) % n : (FTabIndex - 1 + n) % n);
}

void TTransTabSet::paintBitmap() {
  const int w = width(), h = std::max(height(), FTabHeight + 5);
  if (w <= 0) return;
  // Opaque: the control paints every pixel.
  if (FMemBitmap.size() != QSize(w, h)) FMemBitmap = QImage(w, h, QImage::Format_RGB32);
  FScroller->move(w - FScroller->width() - 2, FScroller->y());
  int limit = w - FEndMargin;
  calcTabPositions(FStartMargin + 9, limit);
  if (FAutoScroll && FVisibleTabs < FTabs.Count()) {
    limit -= FScroller->width() - 4;
    calcTabPositions(FStartMargin + 9, limit);
    FScroller->SetMin(0);
    FScroller->SetMax(FTabs.Count() - FVisibleTabs);
    FScroller->SetMin(0);
    FScroller->SetPosition(FFirstIndex);
    FScroller->show();
  } else {
    FScroller->hide();
  }
  if (FDoFix) {
    fixTabPos();
    calcTabPositions(FStartMargin + 9, limit);
    FDoFix = false;
  }
  QPainter p(&FMemBitmap);
  if (FTransparent && OnPaintBackground) {
    OnPaintBackground(p, geometry());
  } else if (FTransparent && parentWidget()) {
    // The parent's own picture behind the control, without its other children.
    p.save();
    parentWidget()->render(&p, QPoint(), QRegion(geometry()), QWidget::DrawWindowBackground);
    p.restore();
  } else {
    p.fillRect(FMemBitmap.rect(), QBrush(FBrushBitmap));
  }
  const QColor shadow = palette().dark().color(), frame = palette().shadow().color();
  p.setPen(shadow);
  p.drawLine(0, 0, w - 1, 0);
  if (!FSoftTop) {
    p.setPen(frame);
    p.drawLine(0, 1, w - 1, 1);
  }
  const int th = FTabHeight;
  for (int i = 0; i < FVisibleTabs; ++i) {
    const int index = FFirstIndex + i;
    const int x = int(FTabPositions[i] >> 16), tw = int(FTabPositions[i] & 0xFFFF);
    const bool selected = index == FTabIndex;
    if (i == 0) {
      p.drawImage(x - 9, 0, FEdges[selected ? 0 : 1]);
    } else if (index - 1 == FTabIndex) {
      p.drawImage(x - 9, 0, FEdges[1]);
      p.drawImage(x - 9, 0, FEdges[2]);
    } else if (selected) {
      p.drawImage(x - 9, 0, FEdges[3]);
      p.drawImage(x - 9, 0, FEdges[0]);
    } else {
      p.drawImage(x - 9, 0, FEdges[1]);
      p.drawImage(x - 9, 0, FEdges[3]);
    }
    const QRect r(x, 0, tw, th);
    p.fillRect(r, selected ? FSelectedColor : FUnselectedColor);
    if (FStyle == tsOwnerDraw) {
      DrawTab(p, r, index, selected);
    } else {
      p.setPen(palette().buttonText().color());
      p.setFont(font());
      p.drawText(r.adjusted(0, 2, 0, 2), Qt::AlignHCenter | Qt::AlignTop | Qt::TextShowMnemonic, FTabs[index]);
    }
    if (i == FVisibleTabs - 1) p.drawImage(x + tw, 0, FEdges[selected ? 2 : 3]);
    p.setPen(frame);
    p.drawLine(x, th - 1, x + tw - 1, th - 1);
    if (selected) {
      p.setPen(shadow);
      p.drawLine(x, th - 2, x + tw, th - 2);
    } else {
      p.setPen(FSoftTop ? FBackgroundColor : frame);
      p.drawLine(x, 1, x + tw - 1, 1);
      p.setPen(shadow);
      p.drawLine(x, 0, x + tw, 0);
    }
  }
}

void TTransTabSet::paintEvent(QPaintEvent*) {
  paintBitmap();
  QPainter p(this);
  p.drawImage(0, 0, FMemBitmap);
}

void TTransTabSet::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  const int n = FTabs.Count();
  if (n > 1) {
    int fit = 0, x = FStartMargin + 9;
    for (int i = 0; i < n; ++i) {
      x += ItemWidth(i) + 9;
      if (x > width() - FEndMargin) break;
      ++fit;
    }
    if (FTabIndex == n || fit > FVisibleTabs || fit == n) FFirstIndex = std::max(n - fit, 0);
    FDoFix = true;
  }
  update();
}

void TTransTabSet::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  const QPoint p = e->position().toPoint();
  if (p.y() > FTabHeight) return;
  const int tolerance = p.y() < FTabHeight / 2 ? 3 : 4;
  for (int i = 0; i < int(FTabPositions.size()); ++i) {
    const int x = int(FTabPositions[i] >> 16), w = int(FTabPositions[i] & 0xFFFF);
    if (p.x() >= x - tolerance && p.x() <= x + w + tolerance) {
      SetTabIndex(FFirstIndex + i);
      return;
    }
  }
}

void TTransTabSet::keyPressEvent(QKeyEvent* e) {
  const QString text = e->text();
  if (text.size() == 1 && text[0].isPrint())
    for (int i = 0; i < FTabs.Count(); ++i) {
      const QString& caption = FTabs[i];
      const qsizetype amp = caption.indexOf(u'&');
      if (amp < 0 || amp + 1 >= caption.size() || caption[amp + 1].toUpper() != text[0].toUpper()) continue;
      if (i != FTabIndex) SetTabIndex(i);
      e->accept();
      return;
    }
  QWidget::keyPressEvent(e);
}

void TTransTabSet::changeEvent(QEvent* e) {
  QWidget::changeEvent(e);
  if (e->type() == QEvent::FontChange || e->type() == QEvent::PaletteChange) {
    createEdgeParts();
    createBrushPattern();
    update();
  }
}
