#pragma once
// The filters the system registers in one device category (audio renderers, capture sources,
// ...), by name, display name and class id; one entry can be bound to a live filter.
#include <QString>
#include <vector>
#include "pipeline/dshowutil/PinHelpers.h"
#include "platform/com/Moniker.h"

struct TFList {
  QString name;   // "FriendlyName"
  QString disp;   // the moniker's display name
  int index = 0;  // position among every moniker the category's enumeration returned
  GUID clsid = GUID_NULL;
};

class TSystemFilterList {
 public:
  explicit TSystemFilterList(const GUID& ClassID);
  TSystemFilterList(const TSystemFilterList&) = delete;
  TSystemFilterList& operator=(const TSystemFilterList&) = delete;

  int Count() const { return int(FFilterList.size()); }
  // Empty text / GUID_NULL for an index not below Count.
  QString GetFilterName(int index) const;
  QString DeviceName(int index) const { return GetFilterName(index); }
  QString GetDisplayName(int index) const;
  QString DisplayName(int index) const { return GetDisplayName(index); }
  GUID GetClassID(int index) const;
  GUID ClassID(int index) const { return GetClassID(index); }

  // Binds the entry's device to a filter (BaseFilter) and lists its pins. Moniker holds the
  // entry's moniker whenever one was found.
  bool SelectMoniker(int index, ComPtr<IMoniker>& Moniker);
  bool SelectDevice(int index);

  // The entry's record; nil for an index not below Count.
  const TFList* Entry(int index) const { return index >= 0 && index < Count() ? &FFilterList[size_t(index)] : nullptr; }
  IBaseFilter* BaseFilter() const { return FBaseFilter.Get(); }
  TDSPinList& Pins() { return FPins; }
  const GUID& Category() const { return FClassID; }

 private:
  std::vector<TFList> FFilterList;
  TDSPinList FPins;
  ComPtr<IBaseFilter> FBaseFilter;
  GUID FClassID;
};
