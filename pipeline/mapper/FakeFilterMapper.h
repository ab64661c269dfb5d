#pragma once
// Learning what a filter DLL holds without registering it: the DLL's self-registration runs
// against an in-memory filter mapper that records every filter the DLL registers, while the
// registration hooks keep its registry writes from reaching the store. TFakeFilter is also the
// entry record of the user's filter lists.
#include <QString>
#include <memory>
#include <vector>
#include "pipeline/candidates/GuidArray.h"
#include "platform/com/ComObject.h"
#include "platform/dshow/GraphInterfaces.h"

enum TFilterType { ftREGISTERED = 0, ftEXTERNAL = 1, ftEXTVCM = 2, ftEXTACM = 3 };
enum TMeritType { mtPREFERRED = 0, mtBLOCK = 1, mtMERIT = 2, mtSource = 3 };

class TFakeFilter {
 public:
  TFakeFilter() = default;
  // A copy of F without ext; nil gives an empty record.
  explicit TFakeFilter(const TFakeFilter* F);
  TFakeFilter(const TFakeFilter&) = delete;
  TFakeFilter& operator=(const TFakeFilter&) = delete;

  bool fDisabled = false;
  TFilterType ftype = ftREGISTERED;
  QString dispname;
  QString path;
  QString name;
  QString ext;
  GUID clsid = GUID_NULL;
  TGUIDArray guids;   // input pins' (major type, subtype) pairs, registration order
  TGUIDArray backup;  // the pairs as recorded
  TMeritType iLoadType = mtPREFERRED;
  DWORD dwMerit = 0;
};

class TFakeFilterMapper2 : public TComObject<TBCUnknown, IFilterMapper2> {
 public:
  // The system mapper is aggregated as the inner object; without it the mapper still records
  // and every forwarded call gives E_NOTIMPL.
  TFakeFilterMapper2(bool fAllowUnreg, IUnknown* pUnkOuter);
  ~TFakeFilterMapper2() override;

  // Runs the DLL's "DllRegisterServer" and records what it registers; -1 when the hooks are
  // not installed, the file does not load or lacks the export. Several calls append.
  HRESULT FakeRegisterFilter(const QString& path);

  HRESULT CreateCategory(REFCLSID clsidCategory, DWORD dwCategoryMerit, LPCWSTR Description) override;
  HRESULT UnregisterFilter(const CLSID* pclsidCategory, LPCOLESTR szInstance, REFCLSID Filter) override;
  HRESULT RegisterFilter(REFCLSID clsidFilter, LPCWSTR Name, IMoniker** ppMoniker, const CLSID* pclsidCategory,
                         const OLECHAR* szInstance, const REGFILTER2* prf2) override;
  // Always the system mapper's answer: recorded filters are never listed.
  HRESULT EnumMatchingFilters(IEnumMoniker** ppEnum, DWORD dwFlags, BOOL bExactMatch, DWORD dwMerit,
                              BOOL bInputNeeded, DWORD cInputTypes, const GUID* pInputTypes,
                              const REGPINMEDIUM* pMedIn, const CLSID* pPinCategoryIn, BOOL bRender,
                              BOOL bOutputNeeded, DWORD cOutputTypes, const GUID* pOutputTypes,
                              const REGPINMEDIUM* pMedOut, const CLSID* pPinCategoryOut) override;

  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;
  // References handed to a DLL never control the mapper's life: only the owner frees it.
  ULONG NonDelegatingRelease() override { return 1; }

  void SetInner(IUnknown* pUnk) { FpFM2 = pUnk; }
  bool Recording() const { return !Fpath.isEmpty(); }

  ComPtr<IUnknown> FpFM2;
  QString Fpath;
  bool FfAllowUnreg = false;
  std::vector<std::unique_ptr<TFakeFilter>> Ffilters;

 private:
  ComPtr<IFilterMapper2> InnerMapper() const;
};

// The input pins' pairs of a registration (versions 1 and 2; nothing for other versions).
TArrayOFGuid RegisteredInputPairs(const REGFILTER2& rf2);
