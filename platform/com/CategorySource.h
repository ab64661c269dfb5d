#pragma once
// Where the system device enumerator finds the entries of a device category. The process uses
// one source (by default the registry: HKEY_CLASSES_ROOT "CLSID\{category}\Instance\<name>",
// values "FriendlyName", "CLSID", "FilterData"); tests put a memory source in its place.
#include <QString>
#include <map>
#include <memory>
#include <mutex>
#include <vector>
#include "platform/com/PropertyBag.h"
#include "platform/com/SystemClassIds.h"

// The part of a device display name after "@device:": "sw", "cm" or "dmo".
enum class TDeviceKind { Software, ClassManager, Dmo };

struct TDeviceInstance {
  TDeviceKind kind = TDeviceKind::Software;
  // The instance key name (usually a braced class id); for a DMO its class id text.
  QString name;
};

// Wraps a DMO as a filter; binding a "dmo" device creates it and initialises it with the DMO.
struct IDMOWrapperFilter : IUnknown {
  static constexpr GUID iid = "{52D6F586-9F0F-4824-8FC8-E32CA04930C2}"_guid;
  virtual HRESULT Init(REFCLSID clsidDMO, REFCLSID catDMO) = 0;
};

class TDeviceCategorySource {
 public:
  virtual ~TDeviceCategorySource() = default;
  // The category's entries in enumeration order (empty for an unknown category).
  virtual std::vector<TDeviceInstance> Instances(REFCLSID category) = 0;
  // The entry's property bag; a failure when the entry has none.
  virtual HRESULT OpenPropertyBag(REFCLSID category, const TDeviceInstance& instance, IPropertyBag** bag) = 0;
  // Creates the entry's object: a DMO through the DMO wrapper filter; anything else by the class
  // id in the bag's "CLSID" value (REGDB_E_CLASSNOTREG when it is missing or no class id).
  virtual HRESULT CreateObject(REFCLSID category, const TDeviceInstance& instance, REFIID riid, void** ppv);
};

// The source the device enumerator and device monikers use.
std::shared_ptr<TDeviceCategorySource> DeviceCategorySource();
// Replaces it (nullptr restores the default); returns the previous one.
std::shared_ptr<TDeviceCategorySource> SetDeviceCategorySource(std::shared_ptr<TDeviceCategorySource> source);

// Entries kept in memory; an entry added without a bag has no storage.
class TMemoryCategorySource : public TDeviceCategorySource {
 public:
  void AddInstance(REFCLSID category, const TDeviceInstance& instance, ComPtr<IPropertyBag> bag);
  // A software entry named by the class id with "FriendlyName", "CLSID" and, when not empty,
  // "FilterData".
  void AddFilter(REFCLSID category, REFCLSID clsid, const QString& friendlyName,
                 const std::vector<BYTE>& filterData = {});

  std::vector<TDeviceInstance> Instances(REFCLSID category) override;
  HRESULT OpenPropertyBag(REFCLSID category, const TDeviceInstance& instance, IPropertyBag** bag) override;

 private:
  struct Entry {
    TDeviceInstance instance;
    ComPtr<IPropertyBag> bag;
  };
  std::mutex FLock;
  std::map<GUID, std::vector<Entry>> FCategories;
};
