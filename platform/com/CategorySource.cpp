#include "platform/com/CategorySource.h"

#include "platform/com/ClassTable.h"
#include "platform/com/RegistryCategorySource.h"

HRESULT TDeviceCategorySource::CreateObject(REFCLSID category, const TDeviceInstance& instance, REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  GUID clsid;
  if (instance.kind == TDeviceKind::Dmo) {
    if (!GuidFromString(instance.name, clsid)) return REGDB_E_CLASSNOTREG;
    ComPtr<IUnknown> filter;
    HRESULT hr = CoCreateInstance(CLSID_DMOWrapperFilter, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                                  reinterpret_cast<void**>(filter.ReleaseAndGetAddressOf()));
    if (FAILED(hr)) return hr;
    ComPtr<IDMOWrapperFilter> wrapper = filter.As<IDMOWrapperFilter>();
    if (!wrapper) return E_NOINTERFACE;
    hr = wrapper->Init(clsid, category);
    if (FAILED(hr)) return hr;
    return filter->QueryInterface(riid, ppv);
  }
  ComPtr<IPropertyBag> bag;
  HRESULT hr = OpenPropertyBag(category, instance, bag.ReleaseAndGetAddressOf());
  if (FAILED(hr)) return hr;
  VARIANT v = VariantFromString(QString());
  if (FAILED(bag->Read(u"CLSID", &v, nullptr)) || !GuidFromString(v.bstrVal, clsid)) return REGDB_E_CLASSNOTREG;
  return CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, riid, ppv);
}

namespace {
struct SourceSlot {
  std::mutex lock;
  std::shared_ptr<TDeviceCategorySource> source;
};
SourceSlot& slot() {
  static SourceSlot s;
  return s;
}
}  // namespace

std::shared_ptr<TDeviceCategorySource> DeviceCategorySource() {
  auto& s = slot();
  std::lock_guard g(s.lock);
  if (!s.source) s.source = std::make_shared<TRegistryCategorySource>();
  return s.source;
}

std::shared_ptr<TDeviceCategorySource> SetDeviceCategorySource(std::shared_ptr<TDeviceCategorySource> source) {
  auto& s = slot();
  std::lock_guard g(s.lock);
  return std::exchange(s.source, std::move(source));
}

void TMemoryCategorySource::AddInstance(REFCLSID category, const TDeviceInstance& instance, ComPtr<IPropertyBag> bag) {
  std::lock_guard g(FLock);
  FCategories[category].push_back({instance, std::move(bag)});
}

void TMemoryCategorySource::AddFilter(REFCLSID category, REFCLSID clsid, const QString& friendlyName,
                                      const std::vector<BYTE>& filterData) {
  auto bag = MakeComObject<IPropertyBag, TMemoryPropertyBag>();
  auto* memory = static_cast<TMemoryPropertyBag*>(bag.Get());
  memory->Set(QStringLiteral("FriendlyName"), VariantFromString(friendlyName));
  memory->Set(QStringLiteral("CLSID"), VariantFromString(GuidToString(clsid)));
  if (!filterData.empty()) memory->Set(QStringLiteral("FilterData"), VariantFromBytes(filterData));
  AddInstance(category, {TDeviceKind::Software, GuidToString(clsid)}, std::move(bag));
}

std::vector<TDeviceInstance> TMemoryCategorySource::Instances(REFCLSID category) {
  std::lock_guard g(FLock);
  std::vector<TDeviceInstance> out;
  auto it = FCategories.find(category);
  if (it != FCategories.end())
    for (const auto& e : it->second) out.push_back(e.instance);
  return out;
}

HRESULT TMemoryCategorySource::OpenPropertyBag(REFCLSID category, const TDeviceInstance& instance, IPropertyBag** bag) {
  if (!bag) return E_POINTER;
  *bag = nullptr;
  std::lock_guard g(FLock);
  auto it = FCategories.find(category);
  if (it == FCategories.end()) return MK_E_NOSTORAGE;
  for (const auto& e : it->second) {
    if (e.instance.kind != instance.kind || e.instance.name.compare(instance.name, Qt::CaseInsensitive) != 0) continue;
    if (!e.bag) return MK_E_NOSTORAGE;
    return e.bag.CopyTo(bag);
  }
  return MK_E_NOSTORAGE;
}
