#pragma once
// Device categories as the registry holds them: every subkey of HKEY_CLASSES_ROOT
// "CLSID\{category}\Instance" is a software entry, and its values form the property bag
// (REG_SZ as strings, REG_DWORD as VT_I4, REG_BINARY as byte arrays). Writes through the bag
// go to the same key.
#include "platform/com/CategorySource.h"

class TRegistryCategorySource : public TDeviceCategorySource {
 public:
  std::vector<TDeviceInstance> Instances(REFCLSID category) override;
  HRESULT OpenPropertyBag(REFCLSID category, const TDeviceInstance& instance, IPropertyBag** bag) override;

  static QString InstanceKeyPath(REFCLSID category, const QString& instance);
};
