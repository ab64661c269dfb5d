#include "platform/com/RunningObjectTable.h"

#include <mutex>
#include <vector>

namespace {
class TItemMoniker final : public TMonikerBase {
 public:
  explicit TItemMoniker(QString name) : TMonikerBase(QStringLiteral("ItemMoniker")), FName(std::move(name)) {}
  QString DisplayName() const override { return FName; }

  HRESULT BindToObject(IBindCtx*, IMoniker*, REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    ComPtr<IRunningObjectTable> rot;
    HRESULT hr = GetRunningObjectTable(0, rot.ReleaseAndGetAddressOf());
    if (FAILED(hr)) return hr;
    ComPtr<IUnknown> object;
    hr = rot->GetObject(this, object.ReleaseAndGetAddressOf());
    if (FAILED(hr)) return hr;
    return object->QueryInterface(riid, ppv);
  }

 private:
  QString FName;
};

// Lives as long as the process; its reference count does not govern it.
class TRunningObjectTable final : public TComObject<TBCUnknown, IRunningObjectTable> {
 public:
  TRunningObjectTable() : TComObject(QStringLiteral("RunningObjectTable")) { NonDelegatingAddRef(); }

  HRESULT Register(DWORD, IUnknown* object, IMoniker* name, DWORD* cookie) override {
    if (cookie) *cookie = 0;
    if (!object || !name || !cookie) return E_INVALIDARG;
    const QString key = MonikerDisplayName(name).toCaseFolded();
    if (key.isEmpty()) return E_INVALIDARG;
    std::lock_guard g(FLock);
    bool taken = false;
    for (const auto& e : FEntries) taken = taken || e.key == key;
    *cookie = ++FLastCookie;
    FEntries.push_back({*cookie, key, ComPtr<IUnknown>(object)});
    return taken ? MK_S_MONIKERALREADYREGISTERED : S_OK;
  }

  HRESULT Revoke(DWORD cookie) override {
    ComPtr<IUnknown> released;  // released outside the lock
    std::lock_guard g(FLock);
    for (auto it = FEntries.begin(); it != FEntries.end(); ++it) {
      if (it->cookie != cookie) continue;
      released = std::move(it->object);
      FEntries.erase(it);
      return S_OK;
    }
    return E_INVALIDARG;
  }

  HRESULT IsRunning(IMoniker* name) override {
    ComPtr<IUnknown> object;
    return Find(name, object) ? S_OK : S_FALSE;
  }

  HRESULT GetObject(IMoniker* name, IUnknown** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    ComPtr<IUnknown> found;
    if (!Find(name, found)) return MK_E_UNAVAILABLE;
    *object = found.Detach();
    return S_OK;
  }

 private:
  struct Entry {
    DWORD cookie;
    QString key;
    ComPtr<IUnknown> object;
  };

  bool Find(IMoniker* name, ComPtr<IUnknown>& out) {
    if (!name) return false;
    const QString key = MonikerDisplayName(name).toCaseFolded();
    std::lock_guard g(FLock);
    for (const auto& e : FEntries) {
      if (e.key == key) {
        out = e.object;
        return true;
      }
    }
    return false;
  }

  std::mutex FLock;
  DWORD FLastCookie = 0;
  std::vector<Entry> FEntries;
};
}  // namespace

HRESULT GetRunningObjectTable(DWORD, IRunningObjectTable** out) {
  if (!out) return E_POINTER;
  static TRunningObjectTable* table = new TRunningObjectTable;
  return GetInterface(static_cast<IRunningObjectTable*>(table), reinterpret_cast<void**>(out));
}

HRESULT CreateItemMoniker(LPCOLESTR delimiter, LPCOLESTR item, IMoniker** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!item) return E_INVALIDARG;
  return CreateComObject<TItemMoniker>(IID_IMoniker, reinterpret_cast<void**>(out),
                                       FromOleStr(delimiter) + FromOleStr(item));
}
