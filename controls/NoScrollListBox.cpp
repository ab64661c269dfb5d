/*
 * Keeps a selection, a caret row, an anchor and a top row over a bare row count, and turns mouse,
 * wheel and key events into changes of them. Rows have no stored content: painting walks down from
 * the top row and hands each rectangle to OnDrawItem. Changes reach the screen through Invalidate,
 * which BeginUpdate and EndUpdate fold into one repaint. A press, the moves after it and its
 * release share FDownIndex, while FShowRow holds a row that each resize brings back into view
 * until it is dropped.
 */
#include "controls/NoScrollListBox.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>

TNoScrollListBox::TNoScrollListBox(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::StrongFocus);
  setMouseTracking(true);
  FTypeTimer.setSingleShot(true);
  FTypeTimer.setInterval(1000);
  QObject::connect(&FTypeTimer, &QTimer::timeout, [this] { FTyped.clear(); });
}

void TNoScrollListBox::SetCount(int count) {
  FCount = std::max(count, 0);
  if (FItemIndex >= FCount) FItemIndex = -1;
  if (FAnchor >= FCount) FAnchor = -1;
  // The set is ordered, so this cuts off the rows past the new end: with rows 1, 3 and 5 selected,
  // a count of 3 leaves only 1.
  FSelected.erase(FSelected.lower_bound(FCount), FSelected.end());
  if (FTopIndex >= FCount) FTopIndex = std::max(FCount - 1, 0);
  Invalidate();
}

void TNoScrollListBox::SetItemIndex(int index) {
  FItemIndex = index >= 0 && index < FCount ? index : -1;
  if (FItemIndex >= 0) FAnchor = FItemIndex;
  Invalidate();
}

void TNoScrollListBox::SetSelected(int row, bool on) {
  if (row < 0 || row >= FCount) return;
  if (on) FSelected.insert(row);
  else FSelected.erase(row);
  Invalidate();
}

void TNoScrollListBox::ClearSelection() {
  FSelected.clear();
  Invalidate();
}

void TNoScrollListBox::SetTopIndex(int index) {
  const int top = std::clamp(index, 0, std::max(FCount - 1, 0));
  if (top == FTopIndex) return;
  FShowRow = -1;
  FTopIndex = top;
  Invalidate();
}

void TNoScrollListBox::ShowRow(int row) {
  FShowRow = row >= 0 && row < FCount ? row : -1;
  applyShowRow();
}

void TNoScrollListBox::applyShowRow() {
  if (FShowRow < 0 || FShowRow >= FCount) return;
  const int visible = std::max(VisibleRows(), 1);
  // With 100 rows and 10 visible, row 4 gives top 0, row 50 gives 45, and row 98 is held at 90 so
  // that the last page stays full.
  const int top = FShowRow < visible ? 0 : std::clamp(FShowRow - visible / 2, 0, std::max(FCount - visible, 0));
  if (top == FTopIndex) return;
  FTopIndex = top;
  Invalidate();
  if (OnScroll) OnScroll();
}

void TNoScrollListBox::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  applyShowRow();
}

void TNoScrollListBox::SetItemHeight(int h) {
  if (h <= 0 || h == FItemHeight) return;
  FItemHeight = h;
  Invalidate();
}

int TNoScrollListBox::ItemAtPos(QPoint p) const {
  if (p.y() < 0 || p.x() < 0 || p.x() >= width() || FItemHeight <= 0) return -1;
  const int row = FTopIndex + p.y() / FItemHeight;
  return row < FCount ? row : -1;
}

QRect TNoScrollListBox::ItemRect(int row) const { return QRect(0, (row - FTopIndex) * FItemHeight, width(), FItemHeight); }

void TNoScrollListBox::EndUpdate() {
  // Nested updates repaint at the outermost call; a surplus EndUpdate does nothing, as the counter
  // stops at 0.
  if (FUpdating > 0 && --FUpdating == 0 && FDirty) Invalidate();
}

void TNoScrollListBox::Invalidate() {
  // Inside an update the request is only remembered; outside one it clears the flag and repaints
  // at once.
  FDirty = FUpdating > 0;
  if (FDirty) return;
  ++Repaints;
  update();
}

void TNoScrollListBox::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // The extra row covers a bottom row that is only partly visible, which the division drops.
  const int rows = FItemHeight > 0 ? height() / FItemHeight + 1 : 0;
  int y = 0;
  for (int i = FTopIndex; i < FCount && i < FTopIndex + rows; ++i, y += FItemHeight) {
    const QRect r(0, y, width(), FItemHeight);
    if (OnDrawItem) OnDrawItem(p, i, r, Selected(i));
    else p.fillRect(r, Color);
  }
  if (y < height()) p.fillRect(QRect(0, y, width(), height() - y), Color);
}

void TNoScrollListBox::selectOnly(int row) {
  FSelected.clear();
  if (row >= 0) FSelected.insert(row);
}

void TNoScrollListBox::selectRange(int from, int to) {
  FSelected.clear();
  // Without an anchor the range is just the target row.
  if (from < 0) from = to;
  for (int i = std::min(from, to); i <= std::max(from, to); ++i) FSelected.insert(i);
}

void TNoScrollListBox::scrollToShow(int row) {
  if (row < 0) return;
  // Otherwise the next resize would pull the view back to the row given to ShowRow.
  FShowRow = -1;
  // Scrolls by the least that shows the row: with 10 visible and top 0, row 10 moves the top to 1.
  // Repainting is left to moveCaret.
  const int visible = std::max(VisibleRows(), 1);
  if (row < FTopIndex) FTopIndex = row;
  else if (row >= FTopIndex + visible) FTopIndex = row - visible + 1;
  if (OnScroll) OnScroll();
}

void TNoScrollListBox::mousePressEvent(QMouseEvent* e) {
  const QPoint p = e->position().toPoint();
  const int row = ItemAtPos(p);
  FDownIndex = row;
  if (e->button() == Qt::LeftButton && row >= 0) {
    const auto m = e->modifiers();
    if (m & Qt::ShiftModifier) {
      selectRange(FAnchor, row);
      FItemIndex = row;
    } else if (m & Qt::ControlModifier) {
      if (Selected(row)) FSelected.erase(row);
      else FSelected.insert(row);
      FItemIndex = FAnchor = row;
    } else if (!Selected(row)) {
      selectOnly(row);
      FItemIndex = FAnchor = row;
    } else {
      // The selection stays whole here so that it can be dragged; the release decides whether to
      // reduce it.
      FItemIndex = row;
    }
    Invalidate();
  }
  setFocus();
  if (OnMouseDown) OnMouseDown(e->button(), e->modifiers(), p);
}

void TNoScrollListBox::mouseMoveEvent(QMouseEvent* e) {
  // A drag of the selection takes the press on a selected row: the release keeps the selection.
  if ((e->buttons() & Qt::LeftButton) && FDownIndex >= 0 && ItemAtPos(e->position().toPoint()) != FDownIndex)
    FDownIndex = -1;
  if (OnMouseMove) OnMouseMove(e->buttons(), e->position().toPoint());
}

void TNoScrollListBox::mouseReleaseEvent(QMouseEvent* e) {
  const QPoint p = e->position().toPoint();
  // A plain click inside a multiple selection reduces it only now. With rows 2, 3 and 4 selected,
  // a press and release on 3 leaves just 3; had the pointer moved to another row in between,
  // FDownIndex would be -1 and all three would stay.
  if (e->button() == Qt::LeftButton && FDownIndex >= 0 && !(e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier)) &&
      ItemAtPos(p) == FDownIndex && SelCount() > 1) {
    selectOnly(FDownIndex);
    FAnchor = FDownIndex;
    Invalidate();
  }
  FDownIndex = -1;
  if (OnMouseUp) OnMouseUp(e->button(), e->modifiers(), p);
  if (e->button() == Qt::LeftButton && OnClick) OnClick();
}

void TNoScrollListBox::mouseDoubleClickEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton && ItemAtPos(e->position().toPoint()) >= 0 && OnDblClick) OnDblClick();
}

void TNoScrollListBox::wheelEvent(QWheelEvent* e) {
  // Fine-grained wheels send less than a notch at a time, so the remainder is carried with its
  // sign: 50 and then 80 make one notch and leave 10.
  FWheelRest += e->angleDelta().y();
  const int notches = FWheelRest / 120;
  FWheelRest %= 120;
  if (notches == 0) return;
  FShowRow = -1;
  const int top = std::clamp(FTopIndex - notches * 2, 0, std::max(FCount - std::max(VisibleRows(), 1), 0));
  if (top != FTopIndex) {
    FTopIndex = top;
    Invalidate();
  }
  if (OnScroll) OnScroll();
}

void TNoScrollListBox::moveCaret(int row, Qt::KeyboardModifiers modifiers) {
  if (FCount == 0) return;
  // Callers may pass rows beyond either end. With Shift the anchor stays put, so the range grows
  // and shrinks around the same row.
  row = std::clamp(row, 0, FCount - 1);
  if (modifiers & Qt::ShiftModifier) selectRange(FAnchor, row);
  else selectOnly(row), FAnchor = row;
  FItemIndex = row;
  scrollToShow(row);
  Invalidate();
}

void TNoScrollListBox::keyPressEvent(QKeyEvent* e) {
  // The handler is asked before the list acts, and answering true suppresses the list's own
  // handling of the key.
  if (OnKeyDown && OnKeyDown(e->key(), e->modifiers())) return;
  const int caret = FItemIndex < 0 ? 0 : FItemIndex;
  // One row less than a page keeps a row of overlap: with 10 visible, a page moves 9.
  const int page = std::max(VisibleRows() - 1, 1);
  // Ctrl with the arrows belongs to the window's commands.
  const bool plain = !(e->modifiers() & Qt::ControlModifier);
  switch (e->key()) {
    case Qt::Key_Up: if (plain) moveCaret(FItemIndex < 0 ? 0 : caret - 1, e->modifiers()); return;
    case Qt::Key_Down: if (plain) moveCaret(FItemIndex < 0 ? 0 : caret + 1, e->modifiers()); return;
    case Qt::Key_PageUp: moveCaret(caret - page, e->modifiers()); return;
    case Qt::Key_PageDown: moveCaret(caret + page, e->modifiers()); return;
    case Qt::Key_Home: moveCaret(0, e->modifiers()); return;
    case Qt::Key_End: moveCaret(FCount - 1, e->modifiers()); return;
    default: break;
  }
  const QString text = e->text();
  if (!text.isEmpty() && text[0].isPrint() && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) && OnDataFind) {
    FTyped += text;
    // Each typed character restarts the wait, so the text is searched as a growing prefix until
    // typing pauses for the full interval.
    FTypeTimer.start();
    const int row = OnDataFind(FTyped);
    if (row >= 0) moveCaret(row, Qt::NoModifier);
    return;
  }
  QWidget::keyPressEvent(e);
}

void TNoScrollListBox::leaveEvent(QEvent*) {
  if (OnLeave) OnLeave();
}
