#pragma once
// A virtual owner-drawn list box: a list view over a model that holds only a row count, so rows
// are never copied; each visible row is drawn by the owner when painted. Multiple selection as
// a list box has it (click, Ctrl, Shift), a caret row (ItemIndex), a top row and a row height.
#include <QAbstractListModel>
#include <QListView>
#include <functional>
#include <vector>

class TVirtualListBox : public QListView {
 public:
  explicit TVirtualListBox(QWidget* parent = nullptr, bool multiSelect = true);

  int Count() const;
  // Keeps the caret and the top row where they still fit.
  void SetCount(int count);
  int ItemIndex() const;
  // Moves the caret; selects the row only in a single-selection list.
  void SetItemIndex(int row);
  int TopIndex() const;
  void SetTopIndex(int row);
  int ItemHeight() const { return FItemHeight; }
  void SetItemHeight(int height);
  int RowsPerPage() const { return FItemHeight > 0 ? viewport()->height() / FItemHeight : 0; }
  bool Selected(int row) const;
  void SetSelected(int row, bool on);
  int SelCount() const;
  // The selected rows in order.
  std::vector<int> SelectedRows() const;
  int ItemAtPos(QPoint viewportPoint) const;
  QRect ItemRect(int row) const;
  // Freezes painting between the two.
  void BeginUpdate();
  void EndUpdate();

  std::function<void(QPainter& canvas, int row, const QRect& rect, bool selected)> OnDrawItem;
  std::function<void()> OnClick, OnDblClick;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

 private:
  class TCountModel : public QAbstractListModel {
   public:
    int FCount = 0;
    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : FCount; }
    QVariant data(const QModelIndex&, int) const override { return QVariant(); }
    void Reset(int count) {
      beginResetModel();
      FCount = count;
      endResetModel();
    }
  };
  TCountModel FModel;
  int FItemHeight = 14;
  int FUpdating = 0;
  bool FSilent = false;  // the caret moved by code: no click
};
