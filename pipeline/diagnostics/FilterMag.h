#pragma once
// The system filter manager ("시스템 필터 관리자"): every registered filter by category, with
// registering, re-registering and unregistering filter files, disabling and enabling a filter,
// its merit, a creation check, its property pages, its file's folder and its ids copied.
#include <QColor>
#include <memory>
#include <vector>
#include "pipeline/diagnostics/FilterEnum.h"
#include "platform/dshow/Interfaces.h"
#include "platform/vcl/ModalDialog.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;
class QTreeWidget;
class QTreeWidgetItem;

// Where a filter's file was found: the overlay index of its node.
enum TFilterFileState { ffsMissing = 0, ffsFound = 1, ffsDmo = 2 };

class TFilterMagForm : public TModalDialog<TFilterMagForm> {
 public:
  explicit TFilterMagForm(QWidget* owner);
  ~TFilterMagForm() override;

  void FillFilterTree();
  void TVFiltersChange();
  void BSetValueClick();
  void RegisterClick();
  void BUnregisterClick();
  void ReRegisterClick();
  void DisableClick(bool disable);
  void BPropertyPageClick();
  void CheckClick();
  void BNavigateClick();
  // The text colour of a node: category, filter by file state, information line.
  static QColor NodeColour(const QTreeWidgetItem* node);

  QLabel *TntLabel1, *TntLabel2;
  QTreeWidget* TVFilters;
  QPushButton *TntButton1, *BUnregister, *BCopyGUID, *BNavigate, *BSetValue, *BPropertyPage, *BCopyDispName, *TntButton3,
      *ReRegister, *TntButton2, *btnDisable, *btnEnable;
  QComboBox* CBMerit;
  QLineEdit* EMerit;
  QStatusBar *StatusBar1, *StatusBar2;

  TCategoriesEnum FCategories;
  QTreeWidgetItem* FCurrentFilter = nullptr;

  // The filter record of a filter node; nil for other nodes.
  TFilterItem* NodeItem(const QTreeWidgetItem* node) const;
  // The first node in tree order whose text contains text; nil when none.
  QTreeWidgetItem* FindNode(const QString& text) const;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void SelectContaining(const QString& text);
  void ClearItems();
  bool CanCreate(const TFilterItem& item, ComPtr<IBaseFilter>* filter) const;
  std::vector<std::unique_ptr<TFilterItem>> FItems;
};

// Where a registry file name lies: "%ProgramFiles%" replaced (any case), a bare name in the
// system folder.
QString FilterFileLocation(const QString& fileName);
TFilterFileState FilterFileState(const TFilterItem& item);
