#pragma once
// The playlist's list box as the model sees it: how many rows, which is selected, which is at
// the top, how many fit, and whether it is being updated. The playlist window draws it.
#include <QFont>
#include <algorithm>
#include <set>

class TPlayListBox {
 public:
  int Count() const { return FCount; }
  void SetCount(int count) {
    FCount = std::max(count, 0);
    if (FItemIndex >= FCount) FItemIndex = -1;
    FSelected.erase(FSelected.lower_bound(FCount), FSelected.end());
    Invalidate();
  }
  // -1 when nothing is selected.
  int ItemIndex() const { return FItemIndex; }
  void SetItemIndex(int index) {
    FItemIndex = index >= 0 && index < FCount ? index : -1;
    Invalidate();
  }
  // The rows of a multiple selection.
  bool Selected(int row) const { return FSelected.count(row) > 0; }
  void SetSelected(int row, bool on) {
    if (row < 0 || row >= FCount) return;
    if (on) FSelected.insert(row);
    else FSelected.erase(row);
    Invalidate();
  }
  void ClearSelection() {
    FSelected.clear();
    Invalidate();
  }
  int SelCount() const { return int(FSelected.size()); }
  int TopIndex() const { return FTopIndex; }
  void SetTopIndex(int index) { FTopIndex = std::clamp(index, 0, std::max(FCount - 1, 0)); }
  int ItemHeight = 18;
  int ClientHeight = 360;
  int VisibleRows() const { return ItemHeight > 0 ? ClientHeight / ItemHeight : 0; }

  void BeginUpdate() { ++FUpdating; }
  void EndUpdate() {
    if (FUpdating > 0 && --FUpdating == 0 && FDirty) Invalidate();
  }
  bool Updating() const { return FUpdating > 0; }
  // The window repaints at its next chance; counted so that tests can see it.
  void Invalidate() {
    FDirty = FUpdating > 0;
    if (!FDirty) ++Repaints;
  }
  int Repaints = 0;

  const QFont& font() const { return FFont; }
  void setFont(const QFont& font) { FFont = font; }

 private:
  int FCount = 0, FItemIndex = -1, FTopIndex = 0, FUpdating = 0;
  bool FDirty = false;
  std::set<int> FSelected;
  QFont FFont;
};
