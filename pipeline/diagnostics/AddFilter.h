#pragma once
// The add-filter dialog ("필터 추가"): the filters registered in one of 35 categories, sorted by
// name; the pick comes back as a filter record for the user's lists.
#include <memory>
#include "platform/vcl/ModalDialog.h"
#include "platform/win32/Guid.h"

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class TFakeFilter;
class TSystemFilterList;

// The category of each row of the combo box.
extern const GUID AddFilterCategories[35];

class TAddFilterForm : public TModalDialog<TAddFilterForm> {
 public:
  explicit TAddFilterForm(QWidget* owner);
  ~TAddFilterForm() override;
  void TntComboBox1Select();
  // The selected line's filter, owned by the caller; nil without a selection or a bindable device.
  std::unique_ptr<TFakeFilter> GetFakeFilter();

  QLabel* Label2;
  QListWidget* Filters;
  QPushButton *Button1, *Button2;
  QComboBox* TntComboBox1;
  std::unique_ptr<TSystemFilterList> FilterList;

 private:
  void FillLines();
};
