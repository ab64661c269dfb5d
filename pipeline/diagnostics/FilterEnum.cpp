/*
 * Lists filter categories and the filters of one category, and changes how filters are registered.
 * Both lists walk a system enumerator moniker by moniker and read each property bag; the filter
 * list adds registry data and keeps bag and moniker in the item, so that a caller can write the
 * one and bind the other later. Errors during a walk end it quietly with what was collected so
 * far. Registration runs an entry point of the filter's own file, while removing a legacy entry
 * works on the registry directly.
 */
#include "pipeline/diagnostics/FilterEnum.h"
#include <QFile>
#include <QFileInfo>
#include <cstring>
#include "foundation/baseutils/BaseUtils.h"
#include "pipeline/dshowutil/BagValues.h"
#include "platform/com/ClassTable.h"
#include "platform/com/DeviceEnum.h"
#include "platform/dshow/MediaGuids.h"
#include "platform/win32/Library.h"
#include "platform/win32/registry/Registry.h"

const QString LegacyFilterCategoryKey = QStringLiteral("{083863F1-70DE-11d0-BD40-00A0C911CE86}");

namespace {

// GUID_NULL stands both for a missing "CLSID" value and for text that does not parse.
GUID guidOf(IPropertyBag* bag) {
  QString text;
  GUID g = GUID_NULL;
  if (!ReadBagText(bag, QStringLiteral("CLSID"), text) || !GuidFromString(text, g)) return GUID_NULL;
  return g;
}

// Reads four bytes in the machine's byte order, or gives 0 when the data ends before them.
DWORD word(const std::vector<BYTE>& b, std::size_t offset) {
  DWORD v = 0;
  if (b.size() >= offset + 4) std::memcpy(&v, b.data() + offset, 4);
  return v;
}

ComPtr<IEnumMoniker> classEnumerator(REFGUID category) {
  ComPtr<ICreateDevEnum> devices;
  if (FAILED(CoCreateInstance(CLSID_SystemDeviceEnum, nullptr, CLSCTX_INPROC_SERVER, IID_ICreateDevEnum,
                              reinterpret_cast<void**>(devices.ReleaseAndGetAddressOf()))))
    return nullptr;
  ComPtr<IEnumMoniker> e;
  // Compared with S_OK rather than tested with FAILED, because an empty category answers S_FALSE,
  // a success code, with no enumerator.
  if (devices->CreateClassEnumerator(category, e.ReleaseAndGetAddressOf(), 0) != S_OK) return nullptr;
  return e;
}

ComPtr<IPropertyBag> bagOf(IMoniker* m) {
  ComPtr<IPropertyBag> bag;
  if (FAILED(m->BindToStorage(nullptr, nullptr, IID_IPropertyBag, reinterpret_cast<void**>(bag.ReleaseAndGetAddressOf()))))
    return nullptr;
  return bag;
}

// A file this program can load as a module: a regular file by absolute path whose ELF header
// names the program's own class and machine.
bool isOwnModuleFile(const QString& fileName) {
  const QFileInfo info(fileName);
  if (!info.isAbsolute() || !info.isFile()) return false;
  QFile f(fileName);
  if (!f.open(QIODevice::ReadOnly)) return false;
  // Twenty bytes reach just past the ELF machine field at offsets 18 and 19.
  const QByteArray h = f.read(20);
  QFile self(QStringLiteral("/proc/self/exe"));
  if (h.size() < 20 || !h.startsWith("\x7F" "ELF") || !self.open(QIODevice::ReadOnly)) return false;
  const QByteArray own = self.read(20);
  // Class, byte order and machine must be the program's.
  return own.size() == 20 && h[4] == own[4] && h[5] == own[5] && h.mid(18, 2) == own.mid(18, 2);
}

HRESULT callServer(const QString& fileName, const char* entry) {
  // Checked before loading, since loading a module already runs its initialisers.
  if (!isOwnModuleFile(fileName)) return E_FAIL;
  SetDllDirectoryW(QString());
  HMODULE module = LoadLibraryW(fileName);
  if (!module) return E_FAIL;
  HRESULT hr = E_FAIL;
  using TServerEntry = HRESULT (*)();
  if (auto call = reinterpret_cast<TServerEntry>(GetProcAddress(module, entry))) {
    // An exception from the entry point becomes E_FAIL, so the module is still released below.
    try {
      hr = call();
    } catch (...) {
      hr = E_FAIL;
    }
  }
  FreeLibrary(module);
  return hr;
}

}  // namespace

void TCategoriesEnum::Enumerate() {
  fCategories.clear();
  try {
    ComPtr<IEnumMoniker> e = classEnumerator(CLSID_ActiveMovieCategories);
    if (!e) return;
    ComPtr<IMoniker> m;
    while (e->Next(1, m.ReleaseAndGetAddressOf(), nullptr) == S_OK && m) {
      ComPtr<IPropertyBag> bag = bagOf(m.Get());
      if (!bag) break;
      TCategoryItem item;
      ReadBagText(bag.Get(), QStringLiteral("FriendlyName"), item.Name);
      item.CLSID = guidOf(bag.Get());
      // A category without a usable class id is left out, as its filters could not be enumerated.
      if (item.CLSID != GUID_NULL) fCategories.push_back(item);
    }
  } catch (...) {
  }
}

HRESULT TCategoriesEnum::GetItem(int i, TCategoryItem& Item) const {
  if (i < 0 || i >= Count()) return E_FAIL;
  Item = fCategories[std::size_t(i)];
  return S_OK;
}

// Needs item.CLSID set beforehand. A missing InprocServer32 key leaves FileName as it was, while
// Merit2 and Version are reset to 0 unless the entry yields them.
void ReadFilterRegistryInfo(TFilterItem& item) {
  const QString id = GuidToString(item.CLSID);
  try {
    TRegistry reg(KEY_READ);
    reg.SetRootKey(HKEY_CLASSES_ROOT);
    if (reg.OpenKey(QStringLiteral("\\CLSID\\") + id + QStringLiteral("\\InprocServer32"), false)) {
      reg.TryReadString(QString(), item.FileName);
      reg.CloseKey();
    }
    item.Merit2 = item.Version = 0;
    if (reg.OpenKey(QStringLiteral("\\CLSID\\") + LegacyFilterCategoryKey + QStringLiteral("\\Instance\\") + id, false)) {
      const int size = reg.GetDataSize(QStringLiteral("FilterData"));
      if (size > 0) {
        // The buffer is capped before the size is judged, so an oversized value costs little
        // memory and is then not read. Fewer than 8 bytes cannot hold both words, the version at 0
        // and the merit at 4.
        std::vector<BYTE> data(std::size_t(std::min(size, 16396)));
        if (size <= 16396 && reg.ReadBinaryData(QStringLiteral("FilterData"), data.data(), int(data.size())) >= 8) {
          item.Merit2 = word(data, 4);
          item.Version = word(data, 0);
        }
      }
    }
  } catch (...) {
    item.Merit2 = item.Version = 0;
  }
}

void TFilterEnum::Enumerate() {
  Clear();
  try {
    ComPtr<IEnumMoniker> e = classEnumerator(fCategory);
    if (!e) return;
    ComPtr<IMoniker> m;
    while (e->Next(1, m.ReleaseAndGetAddressOf(), nullptr) == S_OK && m) {
      ComPtr<IPropertyBag> bag = bagOf(m.Get());
      // A moniker without a bag is passed over and the walk goes on.
      if (!bag) continue;
      TFilterItem item;
      ReadBagText(bag.Get(), QStringLiteral("FriendlyName"), item.Name);
      item.CLSID = guidOf(bag.Get());
      LPOLESTR display = nullptr;
      if (SUCCEEDED(m->GetDisplayName(nullptr, nullptr, &display)) && display) {
        item.DisplayName = FromOleStr(display);
        // The name belongs to the caller and is freed once it has been copied into the QString.
        CoTaskMemFree(display);
      }
      // Has to come before the bag is read: both sources set Version, and the moniker's own data
      // is meant to win, while the registry's merit stays apart in Merit2.
      ReadFilterRegistryInfo(item);
      std::vector<BYTE> data;
      if (ReadBagBytes(bag.Get(), QStringLiteral("FilterData"), data) && data.size() >= 8) {
        item.Merit = word(data, 4);
        item.Version = word(data, 0);
      }
      item.PB = bag;
      item.Moniker = m;
      fFilters.push_back(std::move(item));
    }
  } catch (...) {
  }
}

HRESULT TFilterEnum::GetItem(int i, TFilterItem& Item) const {
  // Item is left untouched when the index is out of range.
  if (i < 0 || i >= Count()) return E_FAIL;
  Item = fFilters[std::size_t(i)];
  return S_OK;
}

HRESULT RegisterFilterFile(const QString& FileName) { return callServer(FileName, "DllRegisterServer"); }
HRESULT UnregisterFilterFile(const QString& FileName) { return callServer(FileName, "DllUnregisterServer"); }

void DeleteFilterInstanceKey(const QString& ClassId) {
  const std::pair<HKEY, QString> places[] = {
      {HKEY_CLASSES_ROOT, QStringLiteral("\\CLSID\\") + LegacyFilterCategoryKey + QStringLiteral("\\Instance")},
      {HKEY_LOCAL_MACHINE, QStringLiteral("\\SOFTWARE\\Classes\\CLSID\\") + LegacyFilterCategoryKey + QStringLiteral("\\Instance")}};
  for (const auto& [root, path] : places) {
    // Each place has its own try, so a failure in one does not keep the entry in the other. A
    // missing key is neither created nor an error.
    try {
      TRegistry reg(KEY_ALL_ACCESS);
      reg.SetRootKey(root);
      if (reg.OpenKey(path, false) && reg.KeyExists(ClassId)) reg.DeleteKey(ClassId);
    } catch (...) {
    }
  }
}

// "1G2" runs 1, 16, 258, so the result is 0x102. Empty text gives 0, and of more than eight digits
// only the last eight count, as the earlier ones are shifted out.
DWORD HexTextToCardinal(const QString& Text) {
  DWORD result = 0;
  for (QChar ch : Text.toLower()) {
    const char16_t c = ch.unicode();
    const DWORD v = c >= u'0' && c <= u'9' ? c - u'0' : c >= u'a' && c <= u'f' ? c - u'a' + 10 : 0;
    result = result * 16 + v;
  }
  return result;
}
