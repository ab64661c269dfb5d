#pragma once
// The property-page window: the pages of one filter, one tab each; the window is the pages' site.
#include <QWidget>
#include <functional>
#include <vector>
#include "platform/com/ComPtr.h"
#include "platform/com/PropertyPages.h"
#include "platform/vcl/ModalDialog.h"

class QPushButton;
class QTabWidget;

class TPropertyPageForm : public TModalDialog<TPropertyPageForm>, public TPropertyPageSiteBase {
 public:
  explicit TPropertyPageForm(QWidget* owner);
  ~TPropertyPageForm() override;
  QTabWidget* PageControl1;
  QWidget* Panel1;
  QPushButton *Button1, *Button2, *Button3;

  // A tab for a page; the tab holds a reference to it until the window closes.
  QWidget* AddPageSheet(ComPtr<IPropertyPage> page);
  IPropertyPage* SheetPage(int index) const;
  int SheetCount() const { return int(FSheets.size()); }
  // Run once the window has closed, with its caption (the filter's name).
  std::function<void(const QString& caption)> OnClosed;
  // The closing steps, once: the pages are let go and OnClosed runs. Closing the window runs
  // them; an opener that got its answer some other way calls it.
  void Closing();

  HRESULT OnStatusChange(DWORD flags) override;
  HRESULT GetLocaleID(LCID* locale) override;
  HRESULT TranslateAccelerator(MSG*) override { return E_NOTIMPL; }

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void done(int result) override;

 private:
  struct TSheet {
    QWidget* sheet;
    ComPtr<IPropertyPage> page;
  };
  void PageControl1Change();
  void ApplyAll();
  void FitPageWindow();
  void ClosePages();
  std::vector<TSheet> FSheets;
  ComPtr<IPropertyPage> OldPage;
  bool FFirst = false;
  bool FClosed = false;
};

// The page window a page put into a sheet, or nil.
QWidget* PageWindowOf(QWidget* sheet);
// The rectangle a page window's visible children cover, in its client coordinates, stretched to
// hold the origin.
QRect PageChildrenExtent(QWidget* pageWindow);
