#pragma once
// The filter mapper (CLSID_FilterMapper2): filter registrations and categories in the registry
// (HKEY_CLASSES_ROOT "CLSID\{clsid}" default = name, "CLSID\{category}\Instance\<instance>" with
// "FriendlyName", "CLSID" and "FilterData"), matching by media type and merit, and the
// FilterData codec (IAMFilterData).
#include <memory>
#include <vector>
#include "platform/com/ComObject.h"
#include "platform/com/Moniker.h"
#include "platform/com/ClassFactory.h"
#include "platform/dshow/graph/FilterData.h"

// One registered filter of a category, as EnumMatchingFilters sees it.
struct TMapperEntry {
  QString instance;  // the instance key name
  CLSID clsid = GUID_NULL;
  QString friendlyName;
  TFilterData data;
};

// The category's registrations that carry readable FilterData, in registry order. Kept per
// category and reused while the registry is unchanged, so the list is shared and read-only.
std::shared_ptr<const std::vector<TMapperEntry>> ReadCategoryRegistrations(REFCLSID category);

// Match of one registration against a request; see TFilterMapper::EnumMatchingFilters.
struct TMatchRequest {
  bool exactMatch = false;
  DWORD minMerit = 0;
  bool inputNeeded = false;
  std::vector<std::pair<GUID, GUID>> inputTypes;
  const CLSID* inputCategory = nullptr;
  bool render = false;
  bool outputNeeded = false;
  std::vector<std::pair<GUID, GUID>> outputTypes;
  const CLSID* outputCategory = nullptr;
};
// 0 no match, 1 a match through a wildcard, 2 an exact match of a requested type.
int MatchRegistration(const TFilterData& data, const TMatchRequest& request);
// The matching registrations ordered by merit (highest first), exact matches before wildcard
// ones at equal merit, registry order otherwise.
std::vector<TMapperEntry> MatchingRegistrations(REFCLSID category, const TMatchRequest& request);

class TFilterMapper : public TComObject<TBCUnknown, IFilterMapper2, IAMFilterData> {
 public:
  explicit TFilterMapper(IUnknown* outer = nullptr);

  // IFilterMapper2. Categories searched by EnumMatchingFilters: the legacy filter category.
  HRESULT CreateCategory(REFCLSID clsidCategory, DWORD dwCategoryMerit, LPCWSTR Description) override;
  HRESULT UnregisterFilter(const CLSID* pclsidCategory, LPCOLESTR szInstance, REFCLSID Filter) override;
  HRESULT RegisterFilter(REFCLSID clsidFilter, LPCWSTR Name, IMoniker** ppMoniker, const CLSID* pclsidCategory,
                         const OLECHAR* szInstance, const REGFILTER2* prf2) override;
  // S_OK with an enumerator (possibly empty). Wildcards: GUID_NULL in a requested pair always;
  // GUID_NULL in a registered pair unless bExactMatch. bRender: the matching input pin is a
  // renderer pin. Mediums are not kept and not compared.
  HRESULT EnumMatchingFilters(IEnumMoniker** ppEnum, DWORD dwFlags, BOOL bExactMatch, DWORD dwMerit,
                              BOOL bInputNeeded, DWORD cInputTypes, const GUID* pInputTypes,
                              const REGPINMEDIUM* pMedIn, const CLSID* pPinCategoryIn, BOOL bRender,
                              BOOL bOutputNeeded, DWORD cOutputTypes, const GUID* pOutputTypes,
                              const REGPINMEDIUM* pMedOut, const CLSID* pPinCategoryOut) override;
  // IAMFilterData. ParseFilterData gives a task-allocated block starting with the REGFILTER2.
  HRESULT ParseFilterData(BYTE* rgbFilterData, ULONG cb, BYTE** prgbRegFilter2) override;
  HRESULT CreateFilterData(REGFILTER2* prf2, BYTE** prgbFilterData, ULONG* pcb) override;
};

// Factory function of CLSID_FilterMapper2 (aggregatable).
HRESULT CreateFilterMapper(IUnknown* outer, REFIID riid, void** ppv);

// The program's own registration at start: as RegisterFilter, but a merit already stored for the
// instance (the user's choice in the filter manager) is kept.
HRESULT RegisterFilterKeepingMerit(IFilterMapper2* mapper, REFCLSID clsidFilter, LPCWSTR Name, const CLSID* pclsidCategory,
                                   const OLECHAR* szInstance, const REGFILTER2* prf2);
