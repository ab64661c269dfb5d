#pragma once
// IClassFactory and a factory over a creation function. Header-only, so that plug-in modules
// can hand out factories from DllGetClassObject without the program's COM library.
#include <type_traits>
#include <utility>
#include "platform/com/ComObject.h"

struct IClassFactory : IUnknown {
  static constexpr GUID iid = "{00000001-0000-0000-C000-000000000046}"_guid;
  virtual HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv) = 0;
  virtual HRESULT LockServer(BOOL lock) = 0;
};
inline constexpr const IID& IID_IClassFactory = IClassFactory::iid;

// Creates one object of a class: outer is the aggregating object or nullptr.
using TComCreateFunction = HRESULT (*)(IUnknown* outer, REFIID riid, void** ppv);

// Creation of T by the rules for aggregation: a T constructible from (IUnknown* outer) can be
// aggregated, and then only IUnknown may be asked for; any other T refuses an outer object.
template <class T>
HRESULT CreateInstanceOf(IUnknown* outer, REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if constexpr (std::is_constructible_v<T, IUnknown*>) {
    if (outer && riid != IID_IUnknown) return CLASS_E_NOAGGREGATION;
    return CreateComObject<T>(riid, ppv, outer);
  } else {
    if (outer) return CLASS_E_NOAGGREGATION;
    return CreateComObject<T>(riid, ppv);
  }
}

class TClassFactory : public TComObject<TBCUnknown, IClassFactory> {
 public:
  explicit TClassFactory(TComCreateFunction create) : TComObject(QStringLiteral("ClassFactory")), FCreate(create) {}

  HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    return FCreate ? FCreate(outer, riid, ppv) : E_UNEXPECTED;
  }
  HRESULT LockServer(BOOL) override { return S_OK; }

 private:
  TComCreateFunction FCreate;
};

// A new factory for T (or for a creation function), holding the caller's only reference.
template <class T>
ComPtr<IClassFactory> MakeClassFactory() {
  return MakeComObject<IClassFactory, TClassFactory>(&CreateInstanceOf<T>);
}
inline ComPtr<IClassFactory> MakeClassFactory(TComCreateFunction create) {
  return MakeComObject<IClassFactory, TClassFactory>(create);
}
