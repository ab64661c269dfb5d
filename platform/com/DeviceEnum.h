#pragma once
// The system device enumerator and device monikers. Display names:
//   software entries   "@device:sw:{category}\<instance>"
//   class-manager ones "@device:cm:{category}\<instance>"
//   DMOs               "@device:dmo:{clsid}{category}"
// GUIDs in the braced upper-case form. Entries come from DeviceCategorySource().
#include <vector>
#include "platform/com/CategorySource.h"
#include "platform/com/Moniker.h"
#include "platform/com/SystemClassIds.h"


struct ICreateDevEnum : IUnknown {
  static constexpr GUID iid = "{29840822-5B84-11D0-BD3B-00A0C911CE86}"_guid;
  // A snapshot of the category's entries. S_FALSE with *out nullptr for an empty or unknown
  // category. flags are accepted and not used.
  virtual HRESULT CreateClassEnumerator(REFCLSID category, IEnumMoniker** out, DWORD flags) = 0;
};
inline constexpr const IID& IID_ICreateDevEnum = ICreateDevEnum::iid;

// The factory function of CLSID_SystemDeviceEnum (no aggregation).
HRESULT CreateSystemDeviceEnum(IUnknown* outer, REFIID riid, void** ppv);

// The moniker of one entry. Binding: BindToStorage gives the entry's IPropertyBag,
// BindToObject the object the source creates for it.
HRESULT CreateDeviceMoniker(REFCLSID category, const TDeviceInstance& instance, IMoniker** out);
QString DeviceDisplayName(REFCLSID category, const TDeviceInstance& instance);
// Parses a device display name; false when text is none.
bool ParseDeviceDisplayName(const QString& text, GUID& category, TDeviceInstance& instance);

// An enumerator over a fixed list of monikers (clones share the list, not the position).
HRESULT CreateMonikerEnumerator(std::vector<ComPtr<IMoniker>> monikers, IEnumMoniker** out);
