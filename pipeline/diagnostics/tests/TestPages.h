#pragma once
// Property pages and a filter that names them, for the windows that host pages: each page puts
// a window with one child of its page size into the parent it is given and logs what it is told.
#include <QLabel>
#include <QPointer>
#include <QStringList>
#include <map>
#include <vector>
#include "platform/com/ComObject.h"
#include "platform/com/PropertyPages.h"
#include "platform/dshow/BCBaseFilter.h"
#include "platform/dshow/VfwDialogInterfaces.h"
#include "platform/vcl/WidgetWindow.h"

namespace testpages {

constexpr GUID kGeneralPage = "{6B0F4A10-1D7C-4E55-9C2B-0A6E1F9D3A01}"_guid;
constexpr GUID kAdvancedPage = "{6B0F4A10-1D7C-4E55-9C2B-0A6E1F9D3A02}"_guid;
constexpr GUID kMissingPage = "{6B0F4A10-1D7C-4E55-9C2B-0A6E1F9D3AFF}"_guid;
constexpr GUID kTestFilter = "{6B0F4A10-1D7C-4E55-9C2B-0A6E1F9D3A10}"_guid;

// What the pages were told, in order.
inline QStringList& PageLog() {
  static QStringList log;
  return log;
}

// A page that puts a window with one child of its page size into the parent it is given.
template <int Id>
class TTestPage : public TComObject<TBCUnknown, IPropertyPage> {
 public:
  TTestPage() : TComObject(QStringLiteral("TestPage")) {}
  ~TTestPage() override { delete FWindow; }
  static HRESULT Create(IUnknown* outer, REFIID riid, void** ppv) {
    if (outer) return CLASS_E_NOAGGREGATION;
    return CreateComObject<TTestPage>(riid, ppv);
  }
  static constexpr const char16_t* Title() { return Id == 1 ? u"General" : u"Advanced"; }
  static constexpr SIZE Size() { return Id == 1 ? SIZE{200, 120} : SIZE{520, 380}; }
  QString Name() const { return QString::fromUtf16(Title()); }

  HRESULT SetPageSite(IPropertyPageSite* site) override {
    FSite = site;
    PageLog() << Name() + (site ? QStringLiteral(" site") : QStringLiteral(" no site"));
    return S_OK;
  }
  HRESULT Activate(HWND parent, const RECT*, BOOL modal) override {
    QWidget* host = WindowWidget(parent);
    if (!host) return E_INVALIDARG;
    FWindow = new QWidget(host);
    auto* child = new QLabel(Name(), FWindow);
    child->setGeometry(0, 0, Size().cx, Size().cy);
    FWindow->show();
    PageLog() << Name() + (modal ? QStringLiteral(" modal") : QStringLiteral(" activate"));
    return S_OK;
  }
  HRESULT Deactivate() override {
    delete FWindow;
    FWindow = nullptr;
    PageLog() << Name() + QStringLiteral(" deactivate");
    return S_OK;
  }
  HRESULT GetPageInfo(PROPPAGEINFO* info) override {
    info->pszTitle = CoTaskMemAllocString(Name());
    info->pszDocString = info->pszHelpFile = nullptr;
    info->size = Size();
    return S_OK;
  }
  HRESULT SetObjects(ULONG count, IUnknown** objects) override {
    FObject = count ? ComPtr<IUnknown>(objects[0]) : nullptr;
    PageLog() << Name() + QStringLiteral(" objects %1").arg(count);
    return S_OK;
  }
  HRESULT Show(UINT) override { return S_OK; }
  HRESULT Move(const RECT*) override { return S_OK; }
  HRESULT IsPageDirty() override { return S_FALSE; }
  HRESULT Apply() override {
    PageLog() << Name() + QStringLiteral(" apply");
    return S_OK;
  }
  HRESULT Help(LPCOLESTR) override { return E_NOTIMPL; }
  HRESULT TranslateAccelerator(MSG*) override { return S_FALSE; }
  // The page tells its site that it changed.
  void Touch() {
    if (FSite) FSite->OnStatusChange(PROPPAGESTATUS_DIRTY);
  }

 private:
  ComPtr<IPropertyPageSite> FSite;
  ComPtr<IUnknown> FObject;
  QPointer<QWidget> FWindow;
};

// A filter with a list of page ids, or one of the Video for Windows dialog interfaces.
enum class TKinds { Pages, Capture, Compress };
class TPagedFilter : public TBCBaseFilter, public ISpecifyPropertyPages, public IAMVfwCaptureDialogs,
                     public IAMVfwCompressDialogs {
 public:
  TPagedFilter(std::vector<GUID> pages, TKinds kinds)
      : TBCBaseFilter("Paged", nullptr, &FLock, kTestFilter), FPages(std::move(pages)), FKinds(kinds) {}
  ZUV_DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override {
    if (riid == ISpecifyPropertyPages::iid && FKinds == TKinds::Pages)
      return GetInterface(static_cast<ISpecifyPropertyPages*>(this), ppv);
    if (riid == IAMVfwCaptureDialogs::iid && FKinds == TKinds::Capture)
      return GetInterface(static_cast<IAMVfwCaptureDialogs*>(this), ppv);
    if (riid == IAMVfwCompressDialogs::iid && FKinds == TKinds::Compress)
      return GetInterface(static_cast<IAMVfwCompressDialogs*>(this), ppv);
    return TBCBaseFilter::NonDelegatingQueryInterface(riid, ppv);
  }
  int GetPinCount() override { return 0; }
  TBCBasePin* GetPin(int) override { return nullptr; }
  HRESULT GetPages(CAUUID* pages) override {
    pages->cElems = ULONG(FPages.size());
    pages->pElems = static_cast<GUID*>(CoTaskMemAlloc(sizeof(GUID) * std::max<std::size_t>(1, FPages.size())));
    std::copy(FPages.begin(), FPages.end(), pages->pElems);
    return S_OK;
  }
  // Capture dialogs: the answers of HasDialog by dialog; compression: of the queries.
  std::map<int, HRESULT> Has;
  QStringList Shown;
  HRESULT HasDialog(int dialog) override { return Has.count(dialog) ? Has[dialog] : E_NOTIMPL; }
  HRESULT ShowDialog(int dialog, HWND) override {
    if (FKinds == TKinds::Compress && (dialog == VfwCompressDialog_QueryConfig || dialog == VfwCompressDialog_QueryAbout))
      return Has.count(dialog) ? Has[dialog] : E_NOTIMPL;
    Shown << QString::number(dialog);
    return S_OK;
  }
  HRESULT SendDriverMessage(int, int, long, long) override { return E_NOTIMPL; }
  HRESULT GetState(void*, int*) override { return E_NOTIMPL; }
  HRESULT SetState(void*, int) override { return E_NOTIMPL; }
  LRESULT SendDriverMessage(int, long, long) override { return 0; }

 private:
  TBCCritSec FLock;
  std::vector<GUID> FPages;
  TKinds FKinds;
};

inline ComPtr<IBaseFilter> MakeFilter(std::vector<GUID> pages, TKinds kinds = TKinds::Pages) {
  ComPtr<IBaseFilter> f;
  auto* filter = new TPagedFilter(std::move(pages), kinds);
  filter->NonDelegatingQueryInterface(IBaseFilter::iid, reinterpret_cast<void**>(f.ReleaseAndGetAddressOf()));
  return f;
}

}  // namespace testpages
