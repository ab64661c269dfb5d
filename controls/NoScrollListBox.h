#pragma once
// A virtual, owner-drawn, multi-select list box without a scroll bar: it holds only a row
// count, a caret row, the selected rows and the top row, and asks its owner to draw each
// visible row. A click selects one row, Ctrl toggles, Shift extends from the anchor; a press on
// a row already selected keeps the selection until the release, so that it can be dragged. The
// wheel moves two rows per notch.
#include <QColor>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <set>

class TNoScrollListBox : public QWidget {
 public:
  explicit TNoScrollListBox(QWidget* parent = nullptr);

  int Count() const { return FCount; }
  // A change that keeps the count only repaints.
  void SetCount(int count);
  // The caret row; -1 when none.
  int ItemIndex() const { return FItemIndex; }
  void SetItemIndex(int index);
  bool Selected(int row) const { return FSelected.count(row) > 0; }
  void SetSelected(int row, bool on);
  void ClearSelection();
  int SelCount() const { return int(FSelected.size()); }
  int TopIndex() const { return FTopIndex; }
  void SetTopIndex(int index);
  // Scrolls so that the row shows, from the first row while it is among the rows that fit, else
  // near the middle. Kept as the list gets its height (it may have none yet) until the top row
  // is moved another way.
  void ShowRow(int row);
  int ItemHeight() const { return FItemHeight; }
  void SetItemHeight(int height);
  int VisibleRows() const { return FItemHeight > 0 ? height() / FItemHeight : 0; }
  // The row under a point of the list, -1 below the last row.
  int ItemAtPos(QPoint p) const;
  QRect ItemRect(int row) const;

  void BeginUpdate() { ++FUpdating; }
  void EndUpdate();
  bool Updating() const { return FUpdating > 0; }
  // The list repaints at its next chance (not inside an update); counted for the tests.
  void Invalidate();
  int Repaints = 0;

  // The back of the rows and of the space below them.
  QColor Color = Qt::white;
  // Draws one row into its rectangle; selected as the list shows it.
  std::function<void(QPainter& canvas, int index, const QRect& rect, bool selected)> OnDrawItem;
  // The row whose type-ahead text equals the typed text, or -1.
  std::function<int(const QString& text)> OnDataFind;
  // Mouse and keys, after the list's own handling; a key handler answers true when it used it.
  std::function<void(Qt::MouseButton, Qt::KeyboardModifiers, QPoint)> OnMouseDown, OnMouseUp;
  std::function<void(Qt::MouseButtons, QPoint)> OnMouseMove;
  std::function<void()> OnDblClick, OnClick, OnScroll, OnLeave;
  std::function<bool(int key, Qt::KeyboardModifiers)> OnKeyDown;

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;
  void mouseDoubleClickEvent(QMouseEvent*) override;
  void wheelEvent(QWheelEvent*) override;
  void keyPressEvent(QKeyEvent*) override;
  void leaveEvent(QEvent*) override;
  void resizeEvent(QResizeEvent*) override;

 private:
  void selectOnly(int row);
  void selectRange(int from, int to);
  void moveCaret(int row, Qt::KeyboardModifiers modifiers);
  void scrollToShow(int row);
  void applyShowRow();

  int FCount = 0, FItemIndex = -1, FTopIndex = 0, FUpdating = 0, FItemHeight = 18, FAnchor = -1;
  int FDownIndex = -1;
  int FShowRow = -1;  // the row ShowRow keeps in view, -1 for none
  bool FDirty = false;
  int FWheelRest = 0;
  std::set<int> FSelected;
  QString FTyped;
  QTimer FTypeTimer;
};
