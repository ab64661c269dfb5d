#pragma once
// The filter inspector ("고급 필터 설정"): the playing graph's filters with their property pages
// in a tree, the chosen page shown inside the window, the filter's module report, and its pins
// with the media types each offers and the pin it is connected to.
#include <QDialog>
#include <memory>
#include "pipeline/dshowutil/PinHelpers.h"
#include "platform/com/ComPtr.h"
#include "platform/com/PropertyPages.h"

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

class TAdvFilterInfoForm : public QDialog, public TPropertyPageSiteBase {
 public:
  explicit TAdvFilterInfoForm(QWidget* owner);
  ~TAdvFilterInfoForm() override;

  // The opener's rows: a filter node holding a reference to its filter; a page node under it
  // holding its page, already given this window as site and the filter as object.
  QTreeWidgetItem* AddFilterNode(const QString& text, IBaseFilter* filter);
  QTreeWidgetItem* AddPageNode(QTreeWidgetItem* filterNode, const QString& text, IPropertyPage* page);
  // Drops every node, letting go of its filter or page.
  void ClearTree();
  // The selection handler; userMade when the user chose the node (the window grows to the page).
  void TreeView1Change(bool userMade);
  void ShowPinReport(int index);

  HRESULT OnStatusChange(DWORD flags) override;
  HRESULT GetLocaleID(LCID* locale) override;
  HRESULT TranslateAccelerator(MSG*) override { return E_NOTIMPL; }

  QTreeWidget* TreeView1;
  QSplitter* Splitter1;
  QWidget* Panel1;
  QPushButton *Button1, *Button2, *Button3, *TntButton1;
  QTabWidget* XPPageControl1;
  QWidget *TntTabSheet1, *TntTabSheet2, *Panel4;
  QLabel* CaptionBar1;
  QPlainTextEdit* Memo1;
  QComboBox* TntComboBox1;
  QPlainTextEdit* TntMemo1;

  ComPtr<IPropertyPage> FOldPage;
  std::unique_ptr<TDSPinList> FPinList;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  IBaseFilter* NodeFilter(QTreeWidgetItem* node) const;
  IPropertyPage* NodePage(QTreeWidgetItem* node) const;
  void HidePage();
  void FillPinList(IBaseFilter* filter);
  void ApplyAll();
  void FitPage(bool reactivate);
  int FChanging = 0;  // the tree's tag: 1 while the selection handler runs
};
