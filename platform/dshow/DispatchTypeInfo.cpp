/*
 * Answers late-bound calls from a fixed table: a caller turns a name into an id, then Invoke finds
 * that id and runs its getter on the instance passed in. Objects are reference counted and keep a
 * pointer to the table, not a copy.
 */
#include "platform/dshow/DispatchTypeInfo.h"
#include <QString>
#include <atomic>

namespace {
class TTableTypeInfo : public ITypeInfo {
 public:
  TTableTypeInfo(const TDispatchMember* members, std::size_t count) : FMembers(members), FCount(count) {}
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    if (riid == IUnknown::iid || riid == ITypeInfo::iid) {
      *ppv = static_cast<ITypeInfo*>(this);
      AddRef();
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++FRefs; }
  ULONG Release() override {
    const ULONG n = --FRefs;
    if (n == 0) delete this;
    // The local copy is returned because FRefs may be gone by now.
    return n;
  }
  HRESULT GetIDsOfNames(LPOLESTR* names, UINT count, DISPID* ids) override {
    if (!names || !ids) return E_POINTER;
    HRESULT hr = S_OK;
    for (UINT i = 0; i < count; ++i) {
      // Marks the name as unknown until a match is found; the loop goes on after a miss, so the
      // remaining ids are still filled in.
      ids[i] = -1;
      const QString name = names[i] ? QString::fromUtf16(reinterpret_cast<const char16_t*>(names[i])) : QString();
      for (std::size_t m = 0; m < FCount; ++m)
        if (name.compare(QString::fromUtf16(FMembers[m].name), Qt::CaseInsensitive) == 0) ids[i] = FMembers[m].id;
      if (ids[i] == -1) hr = DISP_E_UNKNOWNNAME;
    }
    return hr;
  }
  HRESULT Invoke(void* instance, DISPID id, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                 UINT*) override {
    for (std::size_t m = 0; m < FCount; ++m) {
      if (FMembers[m].id != id) continue;
      // Callers may set both bits, since some languages cannot tell a property read from a call
      // without arguments.
      if (!(flags & (DISPATCH_PROPERTYGET | DISPATCH_METHOD))) return DISP_E_MEMBERNOTFOUND;
      if (params && params->cArgs != 0) return DISP_E_BADPARAMCOUNT;
      // Gives the getter a place to write when the caller wants no result.
      VARIANT scratch;
      return FMembers[m].get(instance, result ? result : &scratch);
    }
    return DISP_E_MEMBERNOTFOUND;
  }

 private:
  const TDispatchMember* FMembers;
  std::size_t FCount;
  // Starts at the creator's reference.
  std::atomic<ULONG> FRefs{1};
};
}  // namespace

HRESULT CreateTableTypeInfo(const TDispatchMember* members, std::size_t count, ITypeInfo** out) {
  if (!out) return E_POINTER;
  *out = members && count ? new TTableTypeInfo(members, count) : nullptr;
  // A null or empty table ends here, with *out null.
  return *out ? S_OK : E_NOTIMPL;
}
