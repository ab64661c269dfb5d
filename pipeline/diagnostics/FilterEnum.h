#pragma once
// The DirectShow filter categories of the system and the filters registered in each, with what
// the registry holds for them (file, merit, version); and the registration of filter files.
#include <QString>
#include <vector>
#include "platform/com/ComPtr.h"
#include "platform/com/Moniker.h"
#include "platform/com/PropertyBag.h"

struct TCategoryItem {
  QString Name;
  GUID CLSID = GUID_NULL;
};

struct TFilterItem {
  QString DisplayName;
  QString Name;
  QString FileName;  // the class's InprocServer32 default value, as stored
  GUID CLSID = GUID_NULL;
  DWORD Merit = 0;   // from the moniker's filter data
  DWORD Merit2 = 0;  // from the legacy category's registry entry
  DWORD Version = 0;
  ComPtr<IPropertyBag> PB;
  ComPtr<IMoniker> Moniker;
};

class TCategoriesEnum {
 public:
  TCategoriesEnum() { Enumerate(); }
  void Enumerate();
  int Count() const { return int(fCategories.size()); }
  HRESULT GetItem(int i, TCategoryItem& Item) const;

 private:
  std::vector<TCategoryItem> fCategories;
};

class TFilterEnum {
 public:
  explicit TFilterEnum(REFGUID Category) : fCategory(Category) { Enumerate(); }
  void Enumerate();
  void Clear() { fFilters.clear(); }
  int Count() const { return int(fFilters.size()); }
  HRESULT GetItem(int i, TFilterItem& Item) const;

 private:
  std::vector<TFilterItem> fFilters;
  GUID fCategory;
};

// What the registry says of a class: file name, and merit and version from its legacy entry.
void ReadFilterRegistryInfo(TFilterItem& item);

// The file's own "DllRegisterServer" / "DllUnregisterServer": E_FAIL when it is no regular file
// given by absolute path, is no module for this program, does not load or lacks the export.
HRESULT RegisterFilterFile(const QString& FileName);
HRESULT UnregisterFilterFile(const QString& FileName);
// Removes the class's entry from the legacy filter category.
void DeleteFilterInstanceKey(const QString& ClassId);
// Hex digits from the left; any other character counts as 0.
DWORD HexTextToCardinal(const QString& Text);

// "{083863F1-70DE-11d0-BD40-00A0C911CE86}": the legacy filter category as registry paths spell it.
extern const QString LegacyFilterCategoryKey;
