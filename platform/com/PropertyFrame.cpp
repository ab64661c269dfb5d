#include "platform/com/PropertyFrame.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include "platform/com/ClassTable.h"
#include "platform/com/ComPtr.h"
#include "platform/vcl/WidgetWindow.h"
#include "platform/win32/Guid.h"

namespace {

TPropertyFrameHandler& handlerSlot() {
  static TPropertyFrameHandler handler;
  return handler;
}

class TPropertyFrame final : public QDialog, public TPropertyPageSiteBase {
 public:
  TPropertyFrame(QWidget* owner, LCID locale) : QDialog(owner), FLocale(locale) {
    auto* layout = new QVBoxLayout(this);
    FTabs = new QTabWidget(this);
    layout->addWidget(FTabs);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Apply, this);
    FApply = buttons->button(QDialogButtonBox::Apply);
    FApply->setEnabled(false);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
      ApplyAll();
      accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(FApply, &QPushButton::clicked, this, [this] {
      ApplyAll();
      FApply->setEnabled(false);
    });
    layout->addWidget(buttons);
  }
  ~TPropertyFrame() override {
    for (const ComPtr<IPropertyPage>& page : FPages) {
      page->Deactivate();
      page->SetObjects(0, nullptr);
      page->SetPageSite(nullptr);
    }
  }

  void AddPage(REFCLSID id, const std::vector<IUnknown*>& objects) {
    auto* sheet = new QWidget(FTabs);
    ComPtr<IPropertyPage> page;
    PROPPAGEINFO info{};
    info.cb = sizeof(info);
    bool made = SUCCEEDED(CoCreateInstance(id, nullptr, CLSCTX_INPROC_SERVER, IID_IPropertyPage,
                                           reinterpret_cast<void**>(page.ReleaseAndGetAddressOf()))) &&
                page && SUCCEEDED(page->GetPageInfo(&info));
    QString title = made && info.pszTitle ? FromOleStr(info.pszTitle) : GuidToString(id);
    for (LPOLESTR text : {info.pszTitle, info.pszDocString, info.pszHelpFile}) CoTaskMemFree(text);
    if (made) {
      page->SetPageSite(this);
      std::vector<IUnknown*> list = objects;
      page->SetObjects(ULONG(list.size()), list.data());
      sheet->setMinimumSize(info.size.cx, info.size.cy);
      const RECT r{0, 0, info.size.cx, info.size.cy};
      made = SUCCEEDED(page->Activate(WidgetWindow(sheet), &r, TRUE));
      if (made) {
        page->Show(SW_SHOW);
        FPages.push_back(page);
      } else {
        page->SetObjects(0, nullptr);
        page->SetPageSite(nullptr);
      }
    }
    if (!made) {
      auto* layout = new QVBoxLayout(sheet);
      layout->addWidget(new QLabel(GuidToString(id), sheet));
    }
    FTabs->addTab(sheet, title);
  }

  HRESULT OnStatusChange(DWORD flags) override {
    if (flags & PROPPAGESTATUS_DIRTY) FApply->setEnabled(true);
    return S_OK;
  }
  HRESULT GetLocaleID(LCID* locale) override {
    if (locale) *locale = FLocale;
    return S_OK;
  }
  HRESULT TranslateAccelerator(MSG*) override { return E_NOTIMPL; }

 private:
  void ApplyAll() {
    for (const ComPtr<IPropertyPage>& page : FPages) page->Apply();
  }
  LCID FLocale;
  QTabWidget* FTabs;
  QPushButton* FApply;
  std::vector<ComPtr<IPropertyPage>> FPages;
};

}  // namespace

TPropertyFrameHandler SetPropertyFrameHandler(TPropertyFrameHandler handler) {
  TPropertyFrameHandler old = std::move(handlerSlot());
  handlerSlot() = std::move(handler);
  return old;
}

HRESULT OleCreatePropertyFrame(HWND owner, UINT x, UINT y, LPCOLESTR caption, ULONG objectCount, IUnknown** objects,
                               ULONG pageCount, const CLSID* pages, LCID locale, DWORD, void*) {
  if ((objectCount && !objects) || (pageCount && !pages)) return E_POINTER;
  TPropertyFrameRequest request{owner, int(x), int(y), caption ? FromOleStr(caption) : QString(),
                                std::vector<IUnknown*>(objects, objects + objectCount),
                                std::vector<CLSID>(pages, pages + pageCount), locale};
  if (handlerSlot()) return handlerSlot()(request);
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return E_FAIL;
  QWidget* parent = WindowWidget(owner);
  TPropertyFrame frame(parent, locale);
  frame.setWindowTitle(request.caption);
  for (const CLSID& id : request.pages) frame.AddPage(id, request.objects);
  if (parent) frame.move(parent->mapToGlobal(QPoint(request.x, request.y)));
  frame.exec();
  return S_OK;
}
