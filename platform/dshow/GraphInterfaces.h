/*
 * Extends the filter graph with automatic connection and rendering, and describes how filters are
 * registered and found. Registration records give a filter's pins, media types and merit; the
 * mapper stores them and later lists the filters that match a request. The graph builder relies on
 * such matches when it has to insert filters between two pins.
 */
#pragma once
// The graph builder and the filter mapper with its registration records.
#include "platform/dshow/FilterInterfaces.h"

struct IMoniker;
struct IBindCtx;
struct IEnumMoniker;

struct IGraphBuilder : IFilterGraph {
  static constexpr GUID iid = "{56A868A9-0AD4-11CE-B03A-0020AF0BA770}"_guid;
  // Unlike ConnectDirect, this may add intermediate filters to the graph to make the two pins fit.
  virtual HRESULT Connect(IPin* ppinOut, IPin* ppinIn) = 0;
  virtual HRESULT Render(IPin* ppinOut) = 0;
  virtual HRESULT RenderFile(LPCWSTR lpcwstrFile, LPCWSTR lpcwstrPlayList) = 0;
  virtual HRESULT AddSourceFilter(LPCWSTR lpcwstrFileName, LPCWSTR lpcwstrFilterName, IBaseFilter** ppFilter) = 0;
  virtual HRESULT SetLogFile(DWORD_PTR hFile) = 0;
  virtual HRESULT Abort() = 0;
  // Returns S_OK to go on and S_FALSE after Abort; both are success codes, so compare with S_OK.
  virtual HRESULT ShouldOperationContinue() = 0;
};

struct IFilterGraph2 : IGraphBuilder {
  static constexpr GUID iid = "{36B73882-C2C8-11CF-8B46-00805F6CEF60}"_guid;
  virtual HRESULT AddSourceFilterForMoniker(IMoniker* pMoniker, IBindCtx* pCtx, LPCWSTR lpcwstrFilterName,
                                            IBaseFilter** ppFilter) = 0;
  virtual HRESULT ReconnectEx(IPin* ppin, const AM_MEDIA_TYPE* pmt) = 0;
  virtual HRESULT RenderEx(IPin* pPinOut, DWORD dwFlags, DWORD* pvContext) = 0;
};

// Holds pointers to GUIDs, so the GUIDs must stay alive for as long as the record is in use.
struct REGPINTYPES {
  const CLSID* clsMajorType;
  const CLSID* clsMinorType;
};

struct REGPINMEDIUM {
  CLSID clsMedium;
  DWORD dw1;
  DWORD dw2;
};

struct REGFILTERPINS {
  LPWSTR strName;
  BOOL bRendered;
  BOOL bOutput;
  BOOL bZero;
  BOOL bMany;
  const CLSID* clsConnectsToFilter;
  const WCHAR* strConnectsToPin;
  UINT nMediaTypes;
  const REGPINTYPES* lpMediaType;
};

// Folds the four BOOLs of REGFILTERPINS into dwFlags: an output pin that may have many instances
// is 0x8 | 0x4 = 0xC.
struct REGFILTERPINS2 {
  DWORD dwFlags;
  UINT cInstances;
  UINT nMediaTypes;
  const REGPINTYPES* lpMediaType;
  UINT nMediums;
  const REGPINMEDIUM* lpMedium;
  const CLSID* clsPinCategory;
};

struct REGFILTER2 {
  DWORD dwVersion;  // 1: rgPins, 2: rgPins2
  DWORD dwMerit;
  // The two pin lists share storage, so dwVersion must be set to match the one filled in;
  // otherwise an array is read with the wrong record layout.
  union {
    struct {
      ULONG cPins;
      const REGFILTERPINS* rgPins;
    };
    struct {
      ULONG cPins2;
      const REGFILTERPINS2* rgPins2;
    };
  };
};

constexpr DWORD REG_PINFLAG_B_ZERO = 0x1;
constexpr DWORD REG_PINFLAG_B_RENDERER = 0x2;
constexpr DWORD REG_PINFLAG_B_MANY = 0x4;
constexpr DWORD REG_PINFLAG_B_OUTPUT = 0x8;

// Higher merits are tried first. Filters at MERIT_DO_NOT_USE or below are skipped in automatic
// connection but can still be added by hand.
constexpr DWORD MERIT_PREFERRED = 0x800000;
constexpr DWORD MERIT_NORMAL = 0x600000;
constexpr DWORD MERIT_UNLIKELY = 0x400000;
constexpr DWORD MERIT_DO_NOT_USE = 0x200000;
constexpr DWORD MERIT_SW_COMPRESSOR = 0x100000;
constexpr DWORD MERIT_HW_COMPRESSOR = 0x100050;

struct IFilterMapper2 : IUnknown {
  static constexpr GUID iid = "{B79BB0B0-33C1-11D1-ABE1-00A0C905F375}"_guid;
  virtual HRESULT CreateCategory(REFCLSID clsidCategory, DWORD dwCategoryMerit, LPCWSTR Description) = 0;
  virtual HRESULT UnregisterFilter(const CLSID* pclsidCategory, LPCOLESTR szInstance, REFCLSID Filter) = 0;
  virtual HRESULT RegisterFilter(REFCLSID clsidFilter, LPCWSTR Name, IMoniker** ppMoniker,
                                 const CLSID* pclsidCategory, const OLECHAR* szInstance,
                                 const REGFILTER2* prf2) = 0;
  // The type counts are in pairs of major type and subtype: cInputTypes of 1 means pInputTypes
  // points at two GUIDs. dwMerit is the lowest merit accepted.
  virtual HRESULT EnumMatchingFilters(IEnumMoniker** ppEnum, DWORD dwFlags, BOOL bExactMatch, DWORD dwMerit,
                                      BOOL bInputNeeded, DWORD cInputTypes, const GUID* pInputTypes,
                                      const REGPINMEDIUM* pMedIn, const CLSID* pPinCategoryIn, BOOL bRender,
                                      BOOL bOutputNeeded, DWORD cOutputTypes, const GUID* pOutputTypes,
                                      const REGPINMEDIUM* pMedOut, const CLSID* pPinCategoryOut) = 0;
};

// Converts between REGFILTER2 and the flat byte block kept in the registry, where pointers could
// not be stored. Both methods return task-allocated memory that the caller frees.
struct IAMFilterData : IUnknown {
  static constexpr GUID iid = "{97F7C4D4-547B-4A5F-8332-536430AD2E4D}"_guid;
  virtual HRESULT ParseFilterData(BYTE* rgbFilterData, ULONG cb, BYTE** prgbRegFilter2) = 0;
  virtual HRESULT CreateFilterData(REGFILTER2* prf2, BYTE** prgbFilterData, ULONG* pcb) = 0;
};
