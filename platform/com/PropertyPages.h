#pragma once
// Property pages: the object that names its pages, the page, and the site that hosts it.
#include "platform/com/ComApi.h"
#include "platform/com/Unknown.h"

struct MSG;

// pElems is task memory that the receiver frees with CoTaskMemFree.
struct CAUUID {
  ULONG cElems;
  GUID* pElems;
};

struct ISpecifyPropertyPages : IUnknown {
  static constexpr GUID iid = "{B196B28B-BAB4-101A-B69C-00AA00341D07}"_guid;
  virtual HRESULT GetPages(CAUUID* pages) = 0;
};
inline constexpr const IID& IID_ISpecifyPropertyPages = ISpecifyPropertyPages::iid;

// The strings are task memory that the receiver frees.
struct PROPPAGEINFO {
  ULONG cb;
  LPOLESTR pszTitle;
  SIZE size;
  LPOLESTR pszDocString;
  LPOLESTR pszHelpFile;
  DWORD dwHelpContext;
};

struct IPropertyPageSite : IUnknown {
  static constexpr GUID iid = "{B196B28C-BAB4-101A-B69C-00AA00341D07}"_guid;
  virtual HRESULT OnStatusChange(DWORD flags) = 0;
  virtual HRESULT GetLocaleID(LCID* locale) = 0;
  virtual HRESULT GetPageContainer(IUnknown** container) = 0;
  virtual HRESULT TranslateAccelerator(MSG* msg) = 0;
};
inline constexpr const IID& IID_IPropertyPageSite = IPropertyPageSite::iid;

struct IPropertyPage : IUnknown {
  static constexpr GUID iid = "{B196B28D-BAB4-101A-B69C-00AA00341D07}"_guid;
  virtual HRESULT SetPageSite(IPropertyPageSite* site) = 0;
  virtual HRESULT Activate(HWND parent, const RECT* rect, BOOL modal) = 0;
  virtual HRESULT Deactivate() = 0;
  virtual HRESULT GetPageInfo(PROPPAGEINFO* info) = 0;
  virtual HRESULT SetObjects(ULONG count, IUnknown** objects) = 0;
  virtual HRESULT Show(UINT cmdShow) = 0;
  virtual HRESULT Move(const RECT* rect) = 0;
  virtual HRESULT IsPageDirty() = 0;  // S_OK when changed, else S_FALSE
  virtual HRESULT Apply() = 0;
  virtual HRESULT Help(LPCOLESTR helpDir) = 0;
  virtual HRESULT TranslateAccelerator(MSG* msg) = 0;
};
inline constexpr const IID& IID_IPropertyPage = IPropertyPage::iid;

// The site part every page host shares: queries answer the site itself, the host's lifetime is
// its own (pages only borrow it) and it offers no page container.
class TPropertyPageSiteBase : public IPropertyPageSite {
 public:
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IPropertyPageSite) {
      *ppv = static_cast<IPropertyPageSite*>(this);
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  HRESULT GetPageContainer(IUnknown** container) override {
    if (container) *container = nullptr;
    return E_NOTIMPL;
  }
};

// Page.Show's argument.
constexpr UINT SW_HIDE = 0;
constexpr UINT SW_SHOWNORMAL = 1;
constexpr UINT SW_SHOW = 5;

constexpr DWORD PROPPAGESTATUS_DIRTY = 0x1;
constexpr DWORD PROPPAGESTATUS_VALIDATE = 0x2;
constexpr DWORD PROPPAGESTATUS_CLEAN = 0x4;
