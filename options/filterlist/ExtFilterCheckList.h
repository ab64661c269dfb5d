#pragma once
// A check list whose items own filter entries: the codec manager's list and the filter priority
// page's. An item's check mark is its entry's "not disabled".
#include <QListWidget>
#include <functional>
#include "pipeline/builder/CustomGraphBuilder.h"

class TExtFilterCheckList : public QListWidget, public TFilterCheckList {
 public:
  explicit TExtFilterCheckList(QWidget* parent, const char* name);
  ~TExtFilterCheckList() override;

  int Count() const override { return count(); }
  const TFakeFilter* Filter(int index) const override { return Entry(index); }
  TFakeFilter* Entry(int index) const;
  void AddCheckedFilter(const QString& caption, TFakeFilter* f) override;
  // Appends an item owning f.
  void AddEntry(const QString& caption, TFakeFilter* f, bool checked);
  bool Checked(int index) const;
  void SetChecked(int index, bool on);
  // Frees the item's entry.
  void DeleteItem(int index);
  void ClearEntries();
  // The item at index changes place with the one at index + step; its check mark and entry move with it.
  void MoveItem(int index, int step);
  // The list's click handler: the dependent controls show the current entry.
  std::function<void()> OnClick;
  void Click() {
    if (OnClick) OnClick();
  }
};
