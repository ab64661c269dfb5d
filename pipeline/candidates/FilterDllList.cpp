#include "pipeline/candidates/FilterDllList.h"

#include "platform/com/ClassesRootValues.h"
#include "platform/com/ComPtr.h"
#include "platform/dshow/MediaGuids.h"
#include "platform/win32/Library.h"

namespace {
// Unloads what is still listed when the program ends.
struct TFilterDllListHolder {
  std::vector<TFilterDllEntry> entries;
  ~TFilterDllListHolder() { FreeFilterDllList(); }
};

TFilterDllListHolder& Holder() {
  static TFilterDllListHolder holder;
  return holder;
}

bool IsOldQuartz(const TFilterDllEntry& e) { return e.name.compare(OldQuartzDllName, Qt::CaseInsensitive) == 0; }
}  // namespace

std::vector<TFilterDllEntry>& FilterDllList() { return Holder().entries; }

void AddFilterDll(const QString& name, PDllModuleRecord module) {
  if (module) FilterDllList().push_back({name.toUpper(), module});
}

HRESULT CreateFromFilterDll(const QString& name, REFCLSID clsid, REFIID iid, void** obj) {
  if (!obj) return E_POINTER;
  *obj = nullptr;
  HRESULT result = E_FAIL;
  const QString key = name.toUpper();
  for (const TFilterDllEntry& e : FilterDllList()) {
    if (!(e.name == key || (key.isEmpty() && !IsOldQuartz(e)))) continue;
    result = CreateFromDllModule(e.module, clsid, iid, obj);
    if (result == S_OK) break;
  }
  return result;
}

QString GetFilterModulePath(REFCLSID clsid, REFIID iid) {
  for (const TFilterDllEntry& e : FilterDllList()) {
    if (!e.module) continue;
    if (IsOldQuartz(e)) {
      // The old quartz copy is kept for its AVI splitter only.
      if (clsid == CLSID_AviSplitter) return GetModuleFileName(e.module->Handle);
      continue;
    }
    ComPtr<IUnknown> obj;
    if (SUCCEEDED(CreateFromDllModule(e.module, clsid, iid, reinterpret_cast<void**>(obj.ReleaseAndGetAddressOf()))) &&
        obj)
      return GetModuleFileName(e.module->Handle);
  }
  return ReadClassesRootString(QStringLiteral("CLSID\\") + GuidToString(clsid).toUpper() +
                                   QStringLiteral("\\InProcServer32"),
                               QString());
}

void FreeFilterDllList() {
  std::vector<TFilterDllEntry> entries;
  entries.swap(FilterDllList());
  for (TFilterDllEntry& e : entries) {
    try {
      FreeDllObjectModule(e.module);
    } catch (...) {
    }
  }
}
