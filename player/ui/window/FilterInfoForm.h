#pragma once
// The filter information window: the playing graph's filters, each with its property pages.
#include <QDialog>
#include <vector>
#include "platform/com/ComPtr.h"
#include "platform/com/PropertyPages.h"

class QTreeWidget;

class TAdvFilterInfoForm : public QDialog, public TPropertyPageSiteBase {
 public:
  explicit TAdvFilterInfoForm(QWidget* owner);
  ~TAdvFilterInfoForm() override;
  QTreeWidget* TreeView1;
  // The pages the tree holds, released with the window.
  std::vector<ComPtr<IPropertyPage>> FPages;
  std::vector<ComPtr<IUnknown>> FFilters;

  // The window is the pages' site.
  HRESULT OnStatusChange(DWORD) override { return S_OK; }
  HRESULT GetLocaleID(LCID* locale) override;
  HRESULT TranslateAccelerator(MSG*) override { return S_FALSE; }
};
