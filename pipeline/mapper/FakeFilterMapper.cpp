#include "pipeline/mapper/FakeFilterMapper.h"

#include "foundation/baseutils/BaseUtils.h"
#include "pipeline/mapper/RegistrationHooks.h"
#include "platform/com/ClassTable.h"
#include "platform/com/ComModule.h"
#include "platform/dshow/MediaGuids.h"
#include "platform/win32/Library.h"

namespace {
constexpr HRESULT NotRecorded = HRESULT(0xFFFFFFFFu);

// A pin's media types in order, up to the first one with a missing GUID.
void appendPinTypes(const REGPINTYPES* types, UINT count, TArrayOFGuid& pairs) {
  if (!types) return;
  for (UINT i = 0; i < count; ++i) {
    if (!types[i].clsMajorType || !types[i].clsMinorType) return;
    pairs.push_back(*types[i].clsMajorType);
    pairs.push_back(*types[i].clsMinorType);
  }
}
}  // namespace

TFakeFilter::TFakeFilter(const TFakeFilter* F) {
  if (!F) return;
  fDisabled = F->fDisabled;
  ftype = F->ftype;
  dispname = F->dispname;
  path = F->path;
  name = F->name;
  clsid = F->clsid;
  guids.AddList(&F->guids);
  backup.AddList(&F->backup);
  iLoadType = F->iLoadType;
  dwMerit = F->dwMerit;
}

TArrayOFGuid RegisteredInputPairs(const REGFILTER2& rf2) {
  TArrayOFGuid pairs;
  if (rf2.dwVersion == 1) {
    if (!rf2.rgPins) return pairs;
    for (ULONG i = 0; i < rf2.cPins; ++i)
      if (!rf2.rgPins[i].bOutput) appendPinTypes(rf2.rgPins[i].lpMediaType, rf2.rgPins[i].nMediaTypes, pairs);
  } else if (rf2.dwVersion == 2) {
    if (!rf2.rgPins2) return pairs;
    for (ULONG i = 0; i < rf2.cPins2; ++i)
      if (!(rf2.rgPins2[i].dwFlags & REG_PINFLAG_B_OUTPUT))
        appendPinTypes(rf2.rgPins2[i].lpMediaType, rf2.rgPins2[i].nMediaTypes, pairs);
  }
  return pairs;
}

TFakeFilterMapper2::TFakeFilterMapper2(bool fAllowUnreg, IUnknown* pUnkOuter)
    : TComObject(QStringLiteral("TFakeFilterMapper2"), pUnkOuter), FfAllowUnreg(fAllowUnreg) {
  NonDelegatingAddRef();
  NonDelegatingAddRef();
  IUnknown* inner = nullptr;
  if (SUCCEEDED(CoCreateInstance(CLSID_FilterMapper2, GetOwner(), CLSCTX_ALL, IID_IUnknown,
                                 reinterpret_cast<void**>(&inner))) &&
      inner)
    FpFM2.Attach(inner);
}

TFakeFilterMapper2::~TFakeFilterMapper2() {
  Ffilters.clear();
  FpFM2.Reset();
}

ComPtr<IFilterMapper2> TFakeFilterMapper2::InnerMapper() const {
  ComPtr<IFilterMapper2> fm;
  if (FpFM2) FpFM2->QueryInterface(IFilterMapper2::iid, reinterpret_cast<void**>(fm.ReleaseAndGetAddressOf()));
  return fm;
}

HRESULT TFakeFilterMapper2::FakeRegisterFilter(const QString& path) {
  if (!FilterHooksInstalled) return NotRecorded;
  HMODULE module = LoadAppLibrary(path);
  if (!module) return NotRecorded;
  HRESULT result = NotRecorded;
  if (auto registerServer = reinterpret_cast<TDllRegisterServer>(GetProcAddress(module, kDllRegisterServer))) {
    TFilterHookRecording recording(static_cast<IFilterMapper2*>(this));
    Fpath = path;
    try {
      result = registerServer();
    } catch (...) {
      // A routine that throws ends its recording like one that fails.
      result = E_FAIL;
    }
    Fpath.clear();
  }
  FreeLibrary(module);
  return result;
}

HRESULT TFakeFilterMapper2::CreateCategory(REFCLSID clsidCategory, DWORD dwCategoryMerit, LPCWSTR Description) {
  if (Recording()) return S_OK;
  auto fm = InnerMapper();
  return fm ? fm->CreateCategory(clsidCategory, dwCategoryMerit, Description) : E_NOTIMPL;
}

HRESULT TFakeFilterMapper2::UnregisterFilter(const CLSID* pclsidCategory, LPCOLESTR szInstance, REFCLSID Filter) {
  if (Recording()) return S_OK;
  auto fm = InnerMapper();
  if (!fm) return E_NOTIMPL;
  if (!FfAllowUnreg) return S_OK;
  return fm->UnregisterFilter(pclsidCategory, szInstance, Filter);
}

HRESULT TFakeFilterMapper2::RegisterFilter(REFCLSID clsidFilter, LPCWSTR Name, IMoniker** ppMoniker,
                                           const CLSID* pclsidCategory, const OLECHAR* szInstance,
                                           const REGFILTER2* prf2) {
  if (!Recording()) {
    auto fm = InnerMapper();
    return fm ? fm->RegisterFilter(clsidFilter, Name, ppMoniker, pclsidCategory, szInstance, prf2) : E_NOTIMPL;
  }
  if (!prf2) return E_POINTER;
  auto f = std::make_unique<TFakeFilter>();
  f->fDisabled = false;
  f->ftype = ftEXTERNAL;
  f->path = Fpath;
  if (Name) f->name = QString::fromUtf16(reinterpret_cast<const char16_t*>(Name));
  f->clsid = clsidFilter;
  f->iLoadType = mtMERIT;
  f->dwMerit = prf2->dwMerit;
  f->guids.AddArray(RegisteredInputPairs(*prf2));
  f->backup.AddList(&f->guids);
  Ffilters.push_back(std::move(f));
  return S_OK;
}

HRESULT TFakeFilterMapper2::EnumMatchingFilters(IEnumMoniker** ppEnum, DWORD dwFlags, BOOL bExactMatch, DWORD dwMerit,
                                                BOOL bInputNeeded, DWORD cInputTypes, const GUID* pInputTypes,
                                                const REGPINMEDIUM* pMedIn, const CLSID* pPinCategoryIn, BOOL bRender,
                                                BOOL bOutputNeeded, DWORD cOutputTypes, const GUID* pOutputTypes,
                                                const REGPINMEDIUM* pMedOut, const CLSID* pPinCategoryOut) {
  if (ppEnum) *ppEnum = nullptr;
  auto fm = InnerMapper();
  if (!fm) return E_NOTIMPL;
  return fm->EnumMatchingFilters(ppEnum, dwFlags, bExactMatch, dwMerit, bInputNeeded, cInputTypes, pInputTypes, pMedIn,
                                 pPinCategoryIn, bRender, bOutputNeeded, cOutputTypes, pOutputTypes, pMedOut,
                                 pPinCategoryOut);
}

HRESULT TFakeFilterMapper2::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (riid == IFilterMapper2::iid) return GetInterface(static_cast<IFilterMapper2*>(this), ppv);
  // IUnknown stays this object's own, so every face of the mapper has one identity.
  if (riid != IID_IUnknown && FpFM2 && SUCCEEDED(FpFM2->QueryInterface(riid, ppv)) && *ppv) return S_OK;
  return TBCUnknown::NonDelegatingQueryInterface(riid, ppv);
}
