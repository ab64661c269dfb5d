#include "platform/com/DeviceEnum.h"

#include <memory>
#include <mutex>
#include "platform/com/ClassFactory.h"

namespace {
const QString kDevicePrefix = QStringLiteral("@device:");

QString kindText(TDeviceKind kind) {
  switch (kind) {
    case TDeviceKind::ClassManager: return QStringLiteral("cm");
    case TDeviceKind::Dmo: return QStringLiteral("dmo");
    case TDeviceKind::Software: break;
  }
  return QStringLiteral("sw");
}

class TDeviceMoniker final : public TMonikerBase {
 public:
  TDeviceMoniker(const GUID& category, TDeviceInstance instance)
      : TMonikerBase(QStringLiteral("DeviceMoniker")), FCategory(category), FInstance(std::move(instance)) {}

  QString DisplayName() const override { return DeviceDisplayName(FCategory, FInstance); }

  HRESULT BindToObject(IBindCtx*, IMoniker*, REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    return DeviceCategorySource()->CreateObject(FCategory, FInstance, riid, ppv);
  }

  HRESULT BindToStorage(IBindCtx*, IMoniker*, REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    ComPtr<IPropertyBag> bag;
    HRESULT hr = DeviceCategorySource()->OpenPropertyBag(FCategory, FInstance, bag.ReleaseAndGetAddressOf());
    if (FAILED(hr)) return hr;
    if (!bag) return MK_E_NOSTORAGE;
    return bag->QueryInterface(riid, ppv);
  }

 private:
  GUID FCategory;
  TDeviceInstance FInstance;
};

struct MonikerList {
  std::vector<ComPtr<IMoniker>> items;
};

class TMonikerEnumerator final : public TComObject<TBCUnknown, IEnumMoniker> {
 public:
  TMonikerEnumerator(std::shared_ptr<const MonikerList> list, std::size_t position)
      : TComObject(QStringLiteral("EnumMoniker")), FList(std::move(list)), FPosition(position) {}

  HRESULT Next(ULONG count, IMoniker** monikers, ULONG* fetched) override {
    if (fetched) *fetched = 0;
    if (!monikers) return E_POINTER;
    if (count > 1 && !fetched) return E_INVALIDARG;
    std::lock_guard g(FLock);
    ULONG n = 0;
    while (n < count && FPosition < FList->items.size()) FList->items[FPosition++].CopyTo(&monikers[n++]);
    if (fetched) *fetched = n;
    return n == count ? S_OK : S_FALSE;
  }

  HRESULT Skip(ULONG count) override {
    std::lock_guard g(FLock);
    const std::size_t left = FList->items.size() - FPosition;
    if (count > left) {
      FPosition = FList->items.size();
      return S_FALSE;
    }
    FPosition += count;
    return S_OK;
  }

  HRESULT Reset() override {
    std::lock_guard g(FLock);
    FPosition = 0;
    return S_OK;
  }

  HRESULT Clone(IEnumMoniker** out) override {
    if (!out) return E_POINTER;
    std::lock_guard g(FLock);
    return CreateComObject<TMonikerEnumerator>(IID_IEnumMoniker, reinterpret_cast<void**>(out), FList, FPosition);
  }

 private:
  std::mutex FLock;
  std::shared_ptr<const MonikerList> FList;
  std::size_t FPosition;
};

class TSystemDeviceEnum final : public TComObject<TBCUnknown, ICreateDevEnum> {
 public:
  TSystemDeviceEnum() : TComObject(QStringLiteral("SystemDeviceEnum")) {}

  HRESULT CreateClassEnumerator(REFCLSID category, IEnumMoniker** out, DWORD) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    std::vector<ComPtr<IMoniker>> monikers;
    for (const auto& instance : DeviceCategorySource()->Instances(category)) {
      ComPtr<IMoniker> m;
      if (SUCCEEDED(CreateDeviceMoniker(category, instance, m.ReleaseAndGetAddressOf()))) monikers.push_back(m);
    }
    if (monikers.empty()) return S_FALSE;
    return CreateMonikerEnumerator(std::move(monikers), out);
  }
};
}  // namespace

HRESULT CreateSystemDeviceEnum(IUnknown* outer, REFIID riid, void** ppv) {
  return CreateInstanceOf<TSystemDeviceEnum>(outer, riid, ppv);
}

HRESULT CreateDeviceMoniker(REFCLSID category, const TDeviceInstance& instance, IMoniker** out) {
  if (!out) return E_POINTER;
  return CreateComObject<TDeviceMoniker>(IID_IMoniker, reinterpret_cast<void**>(out), category, instance);
}

QString DeviceDisplayName(REFCLSID category, const TDeviceInstance& instance) {
  const QString head = kDevicePrefix + kindText(instance.kind) + QLatin1Char(':');
  if (instance.kind == TDeviceKind::Dmo) return head + instance.name + GuidToString(category);
  return head + GuidToString(category) + QLatin1Char('\\') + instance.name;
}

bool ParseDeviceDisplayName(const QString& text, GUID& category, TDeviceInstance& instance) {
  if (!text.startsWith(kDevicePrefix, Qt::CaseInsensitive)) return false;
  const QStringView rest = QStringView(text).mid(kDevicePrefix.size());
  const qsizetype colon = rest.indexOf(QLatin1Char(':'));
  if (colon < 0) return false;
  const QStringView kind = rest.left(colon);
  const QStringView body = rest.mid(colon + 1);
  constexpr qsizetype kGuidLength = 38;
  GUID g;
  if (kind.compare(QLatin1String("dmo"), Qt::CaseInsensitive) == 0) {
    // Exactly two braced GUIDs: the DMO's class id, then its category.
    if (body.size() != 2 * kGuidLength || !GuidFromString(body.left(kGuidLength), g) ||
        !GuidFromString(body.mid(kGuidLength), category) || body.front() != QLatin1Char('{'))
      return false;
    instance = {TDeviceKind::Dmo, GuidToString(g)};
    return true;
  }
  TDeviceKind k;
  if (kind.compare(QLatin1String("sw"), Qt::CaseInsensitive) == 0) k = TDeviceKind::Software;
  else if (kind.compare(QLatin1String("cm"), Qt::CaseInsensitive) == 0) k = TDeviceKind::ClassManager;
  else return false;
  if (body.size() < kGuidLength + 2 || body.at(kGuidLength) != QLatin1Char('\\') || body.front() != QLatin1Char('{') ||
      !GuidFromString(body.left(kGuidLength), category))
    return false;
  instance = {k, body.mid(kGuidLength + 1).toString()};
  return true;
}

HRESULT CreateMonikerEnumerator(std::vector<ComPtr<IMoniker>> monikers, IEnumMoniker** out) {
  if (!out) return E_POINTER;
  auto list = std::make_shared<MonikerList>();
  list->items = std::move(monikers);
  return CreateComObject<TMonikerEnumerator>(IID_IEnumMoniker, reinterpret_cast<void**>(out),
                                             std::shared_ptr<const MonikerList>(std::move(list)), std::size_t(0));
}
