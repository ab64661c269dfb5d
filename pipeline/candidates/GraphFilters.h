#pragma once
// Candidate filters: what a graph builder may try for a pin. A candidate knows the media types
// it accepts, its merit and how to create the filter: from the filter registry (by moniker,
// display name or class id), as a video renderer, or straight from a filter DLL.
#include <QString>
#include "pipeline/candidates/GuidArray.h"
#include "platform/com/Moniker.h"
#include "platform/dshow/Interfaces.h"

class TBaseGraphFilter {
 public:
  TBaseGraphFilter(const GUID& aClsID, LONGLONG aMerit);
  virtual ~TBaseGraphFilter() = default;
  TBaseGraphFilter(const TBaseGraphFilter&) = delete;
  TBaseGraphFilter& operator=(const TBaseGraphFilter&) = delete;

  // Filter receives the new filter (with a reference); Unk may receive a second interface the
  // builder keeps. Both are cleared first.
  virtual HRESULT CreateFilter(IBaseFilter** Filter, IUnknown** Unk) = 0;

  void AddGuid(const TGUIDArray* List) { FGuidList.AddList(List); }
  // Some own pair agrees with some pair of List; GUID_NULL on either side is a wildcard, and
  // FourCC subtypes agree without regard to case.
  bool IsCompatible(const TArrayOFGuid& List) const;
  // Some own pair without wildcards equals some pair of List exactly.
  bool IsExactMatch(const TArrayOFGuid& List) const;

  TGUIDArray FGuidList;
  TLongMerit FMerit;
  GUID FClsID = GUID_NULL;
  QString FFilterName;
};

class TRegGraphFilter : public TBaseGraphFilter {
 public:
  // With MeritUseRegistered as merit the registration's merit is taken.
  TRegGraphFilter(IMoniker* aMoniker, LONGLONG merit);
  TRegGraphFilter(const QString& adispname, LONGLONG merit);
  TRegGraphFilter(const GUID& aClsid, LONGLONG merit);

  HRESULT CreateFilter(IBaseFilter** Filter, IUnknown** Unk) override;
  // Reads the merit and the input pins' media types from a "FilterData" block.
  virtual void ParseFilterData(const BYTE* p, ULONG size);

  IMoniker* GetMoniker() const { return FMoniker.Get(); }
  const QString& GetDispName() const { return FDisplayName; }

  ComPtr<IMoniker> FMoniker;
  QString FDisplayName;
  HRESULT FTmpResult = E_FAIL;
  ComPtr<IBaseFilter> FTmpFilter;
  ComPtr<IUnknown> FTmpUnk;

 private:
  void ReadPropertyBag(LONGLONG merit);
  void ParseWithSystemDecoder(const BYTE* p, ULONG size);
};

class TRenGraphFilter : public TRegGraphFilter {
 public:
  // Accepts every video type.
  TRenGraphFilter(const GUID& aClsid, LONGLONG merit);
};

class TDLLGraphFilter : public TBaseGraphFilter {
 public:
  // aList (may be nil) stays the caller's.
  TDLLGraphFilter(const GUID& aClsid, const TGUIDArray* aList, const QString& aName, const QString& aDLL,
                  LONGLONG merit);

  HRESULT CreateFilter(IBaseFilter** Filter, IUnknown** Unk) override;

  QString FDLLName;
  HRESULT FTmpResult = E_FAIL;
  ComPtr<IBaseFilter> FTmpFilter;
  ComPtr<IUnknown> FTmpUnk;
};

// The (major type, subtype) pairs of a FilterData block's input pins, read by the block's
// layout (version 2 only); false when the block yields no pair. merit is set once the header
// has been read.
bool ReadFilterDataInputTypes(const BYTE* p, ULONG size, DWORD& merit, bool& meritRead, TArrayOFGuid& pairs);
