/*
 * Takes a snapshot of one device category when constructed and later turns a listed entry into a
 * live filter. The constructor walks the category's monikers and records the readable ones with
 * their enumeration position. The monikers themselves are not kept, so a selection enumerates the
 * category again and counts forward to the stored position; this relies on the system returning
 * the same order both times.
 */
#include "pipeline/sysfilters/SystemFilterList.h"

#include <optional>
#include "platform/com/ClassTable.h"
#include "platform/com/DeviceEnum.h"
#include "pipeline/dshowutil/BagValues.h"

namespace {
// Compares with S_OK instead of testing for success: an empty category answers S_FALSE, a success
// code that comes with no enumerator. Callers get null for that as for a real failure.
ComPtr<IEnumMoniker> ClassEnumerator(const GUID& category) {
  ComPtr<ICreateDevEnum> devEnum;
  if (CoCreateInstance(CLSID_SystemDeviceEnum, nullptr, CLSCTX_INPROC_SERVER, ICreateDevEnum::iid,
                       reinterpret_cast<void**>(devEnum.ReleaseAndGetAddressOf())) != S_OK ||
      !devEnum)
    return nullptr;
  ComPtr<IEnumMoniker> monikers;
  if (devEnum->CreateClassEnumerator(category, monikers.ReleaseAndGetAddressOf(), 0) != S_OK) return nullptr;
  return monikers;
}

ComPtr<IMoniker> NextMoniker(IEnumMoniker* e) { return NextItem<IMoniker>(e); }

// The entry of one moniker; nothing when it has no property bag or a "CLSID" that is no GUID.
std::optional<TFList> ReadEntry(IMoniker* moniker, int index) {
  ComPtr<IPropertyBag> bag;
  if (FAILED(moniker->BindToStorage(nullptr, nullptr, IPropertyBag::iid,
                                    reinterpret_cast<void**>(bag.ReleaseAndGetAddressOf()))) ||
      !bag)
    return std::nullopt;
  TFList entry;
  entry.index = index;
  ReadBagText(bag.Get(), QStringLiteral("FriendlyName"), entry.name);
  entry.disp = MonikerDisplayName(moniker);
  QString id;
  // A missing CLSID is accepted and leaves GUID_NULL; only text that is present and fails to parse
  // drops the entry.
  if (ReadBagText(bag.Get(), QStringLiteral("CLSID"), id) && !GuidFromString(id, entry.clsid)) return std::nullopt;
  return entry;
}
}  // namespace

TSystemFilterList::TSystemFilterList(const GUID& ClassID) : FClassID(ClassID) {
  ComPtr<IEnumMoniker> monikers = ClassEnumerator(FClassID);
  if (!monikers) return;
  int index = -1;
  while (ComPtr<IMoniker> moniker = NextMoniker(monikers.Get())) {
    ++index;  // used up by a skipped moniker, too
    // An exception costs just the moniker that raised it; the walk goes on with the next.
    try {
      if (auto entry = ReadEntry(moniker.Get(), index)) FFilterList.push_back(*entry);
    } catch (...) {
    }
  }
}

QString TSystemFilterList::GetFilterName(int index) const {
  return index >= 0 && index < Count() ? FFilterList[size_t(index)].name : QString();
}

QString TSystemFilterList::GetDisplayName(int index) const {
  return index >= 0 && index < Count() ? FFilterList[size_t(index)].disp : QString();
}

GUID TSystemFilterList::GetClassID(int index) const {
  return index >= 0 && index < Count() ? FFilterList[size_t(index)].clsid : GUID_NULL;
}

bool TSystemFilterList::SelectMoniker(int index, ComPtr<IMoniker>& Moniker) {
  Moniker.Reset();
  if (index < 0 || index >= Count()) return false;
  ComPtr<IEnumMoniker> monikers = ClassEnumerator(FClassID);
  if (!monikers) return false;
  // Steps over monikers, not entries: with a skipped moniker at position 1, entry 1 has index 2,
  // so two are passed and the third is taken.
  for (int skip = FFilterList[size_t(index)].index; skip > 0; --skip)
    if (!NextMoniker(monikers.Get())) return false;
  Moniker = NextMoniker(monikers.Get());
  if (!Moniker) return false;

  // Releasing the old filter first means a failed bind leaves BaseFilter null, while Moniker,
  // already set, stays with the caller.
  FBaseFilter.Reset();
  HRESULT hr = E_FAIL;
  try {
    hr = Moniker->BindToObject(nullptr, nullptr, IBaseFilter::iid,
                               reinterpret_cast<void**>(FBaseFilter.ReleaseAndGetAddressOf()));
  } catch (...) {
    FBaseFilter.Reset();
  }
  if (FAILED(hr) || !FBaseFilter) {
    FBaseFilter.Reset();
    return false;
  }
  FPins.Assign(FBaseFilter.Get());
  monikers->Reset();
  return true;
}

bool TSystemFilterList::SelectDevice(int index) {
  ComPtr<IMoniker> moniker;
  return SelectMoniker(index, moniker);
}
