/*
 * Presents a list that knows only how many rows it has: the model holds the count, and the
 * delegate asks OnDrawItem to paint each visible row by number. A new count or row height resets
 * the model, so the current row and scroll position are read before the reset and put back after
 * it. FSilent marks changes of the current row made through SetItemIndex, which must not reach
 * OnClick. A double click and plain Return share the handler OnDblClick.
 */
#include "platform/vcl/VirtualListBox.h"
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

namespace {
class TOwnerDrawDelegate : public QStyledItemDelegate {
 public:
  explicit TOwnerDrawDelegate(TVirtualListBox* list) : QStyledItemDelegate(list), FList(list) {}
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    if (!FList->OnDrawItem) return;
    // The handler may change pen, font or clipping; saving and restoring keeps that from leaking
    // into the next row.
    painter->save();
    FList->OnDrawItem(*painter, index.row(), option.rect, option.state & QStyle::State_Selected);
    painter->restore();
  }
  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
    return {FList->viewport()->width(), FList->ItemHeight()};
  }

 private:
  TVirtualListBox* FList;
};
}  // namespace

TVirtualListBox::TVirtualListBox(QWidget* parent, bool multiSelect) : QListView(parent) {
  setModel(&FModel);
  setItemDelegate(new TOwnerDrawDelegate(this));
  // Lets Qt measure one row for all, which keeps long lists quick but means that a new row height
  // needs a model reset to take effect.
  setUniformItemSizes(true);
  // Makes the scroll bar count rows rather than pixels; TopIndex and SetTopIndex use its value
  // directly as a row number.
  setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setSelectionMode(multiSelect ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setFrameShape(QFrame::StyledPanel);
}

int TVirtualListBox::Count() const { return FModel.FCount; }

void TVirtualListBox::SetCount(int count) {
  count = std::max(count, 0);
  const int item = ItemIndex(), top = TopIndex();
  // The rows may show different data though their number is the same, so they are repainted, with
  // selection and scrolling untouched.
  if (count == FModel.FCount) {
    viewport()->update();
    return;
  }
  FModel.Reset(count);
  // Going from 100 rows to 35 with row 40 current and row 30 on top leaves no current row, as 40
  // is gone, and keeps 30 on top. Had row 50 been on top, 34 would be asked for instead.
  if (item >= 0 && item < count) SetItemIndex(item);
  if (top > 0) SetTopIndex(std::min(top, count - 1));
}

int TVirtualListBox::ItemIndex() const { return currentIndex().isValid() ? currentIndex().row() : -1; }

void TVirtualListBox::SetItemIndex(int row) {
  // Changing the current row calls currentChanged before the call returns, so the flag must be set
  // around it; otherwise OnClick would run as if the user had chosen the row.
  FSilent = true;
  if (row < 0 || row >= Count()) {
    setCurrentIndex(QModelIndex());
  } else {
    // As a list box: with multiple selection the caret moves and the selection stays (a list
    // that follows the playing row keeps what the user chose); otherwise the row is selected.
    const bool multi = selectionMode() == QAbstractItemView::ExtendedSelection;
    selectionModel()->setCurrentIndex(FModel.index(row), multi ? QItemSelectionModel::NoUpdate : QItemSelectionModel::ClearAndSelect);
  }
  FSilent = false;
}

int TVirtualListBox::TopIndex() const { return Count() ? verticalScrollBar()->value() : 0; }

void TVirtualListBox::SetTopIndex(int row) { verticalScrollBar()->setValue(std::max(row, 0)); }

void TVirtualListBox::SetItemHeight(int height) {
  // Leaving early for an unchanged height spares the reset; zero and negative heights are ignored,
  // as rows need some height.
  if (height == FItemHeight || height <= 0) return;
  FItemHeight = height;
  // Uniform rows are measured once: a reset measures them again.
  const int item = ItemIndex(), top = TopIndex();
  FModel.Reset(FModel.FCount);
  SetItemIndex(item);
  SetTopIndex(top);
}

bool TVirtualListBox::Selected(int row) const { return selectionModel()->isRowSelected(row, QModelIndex()); }

void TVirtualListBox::SetSelected(int row, bool on) {
  if (row < 0 || row >= Count()) return;
  selectionModel()->select(FModel.index(row), on ? QItemSelectionModel::Select : QItemSelectionModel::Deselect);
}

int TVirtualListBox::SelCount() const { return int(selectionModel()->selectedRows().size()); }

std::vector<int> TVirtualListBox::SelectedRows() const {
  std::vector<int> rows;
  for (const QModelIndex& i : selectionModel()->selectedRows()) rows.push_back(i.row());
  // The selection model lists rows by how they were selected, not from top to bottom, so they are
  // sorted for the caller.
  std::sort(rows.begin(), rows.end());
  return rows;
}

int TVirtualListBox::ItemAtPos(QPoint viewportPoint) const {
  const QModelIndex i = indexAt(viewportPoint);
  return i.isValid() ? i.row() : -1;
}

QRect TVirtualListBox::ItemRect(int row) const { return visualRect(FModel.index(row)); }

// Calls nest: only the first BeginUpdate stops painting and only the matching last EndUpdate
// resumes it, so every call needs its partner. A surplus EndUpdate does nothing, as the counter
// does not drop below zero.
void TVirtualListBox::BeginUpdate() {
  if (FUpdating++ == 0) setUpdatesEnabled(false);
}

void TVirtualListBox::EndUpdate() {
  if (FUpdating > 0 && --FUpdating == 0) setUpdatesEnabled(true);
}

void TVirtualListBox::mousePressEvent(QMouseEvent* event) {
  // A right press selects the row under it first, as the popup menu then acts on it.
  if (event->button() == Qt::RightButton) {
    const int row = ItemAtPos(event->position().toPoint());
    if (row >= 0 && !Selected(row)) SetItemIndex(row);
    else if (row >= 0) selectionModel()->setCurrentIndex(FModel.index(row), QItemSelectionModel::NoUpdate);
    return;
  }
  QListView::mousePressEvent(event);
}

void TVirtualListBox::mouseDoubleClickEvent(QMouseEvent* event) {
  // Qt finishes its own handling first, so the handler runs with the list's state settled.
  QListView::mouseDoubleClickEvent(event);
  if (event->button() == Qt::LeftButton && OnDblClick) OnDblClick();
}

void TVirtualListBox::keyPressEvent(QKeyEvent* event) {
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
    if (OnDblClick) OnDblClick();
    // The key is used up even when no handler is set, so it does not travel on to the window.
    return;
  }
  // The rows hold no text to search: typed characters go on to the window.
  if (!event->text().isEmpty() && event->text().at(0).isPrint() && !(event->modifiers() & Qt::ControlModifier)) {
    // An ignored key event passes to the parent widget. Returning before QListView also keeps its
    // keyboard search from moving the current row; a space counts as printable and goes the same
    // way, while Ctrl combinations stay with the list.
    event->ignore();
    return;
  }
  QListView::keyPressEvent(event);
}

void TVirtualListBox::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  QListView::currentChanged(current, previous);
  // Runs for mouse and keyboard alike, but just when the current row changes: clicking the row
  // that is already current does not come here. ItemIndex already gives the new row to the
  // handler.
  if (!FSilent && OnClick) OnClick();
}
