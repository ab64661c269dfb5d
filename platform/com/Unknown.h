#pragma once
// IUnknown: every interface declares its id as `static constexpr GUID iid`, so that
// ComPtr<T>::As and IID_PPV_ARGS find it without a separate table. An interface derived from
// another interface than IUnknown also names its parent as `using BaseInterface = IParent;`, so
// that an object's QueryInterface table (ComObject.h) answers the parent's id as well.
#include "platform/win32/Guid.h"

struct IUnknown {
  static constexpr GUID iid = "{00000000-0000-0000-C000-000000000046}"_guid;
  virtual HRESULT QueryInterface(REFIID riid, void** ppv) = 0;
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;

 protected:
  virtual ~IUnknown() = default;
};

inline constexpr const IID& IID_IUnknown = IUnknown::iid;

template <class T>
constexpr const IID& UuidOf() { return T::iid; }

// QueryInterface(IID_PPV_ARGS(&p)) with p a T**.
template <class T>
inline void** IidPpvArgsHelper(T** pp) { return reinterpret_cast<void**>(pp); }
#define IID_PPV_ARGS(pp) UuidOf<std::remove_pointer_t<std::remove_pointer_t<decltype(pp)>>>(), IidPpvArgsHelper(pp)
