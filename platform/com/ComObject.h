#pragma once
// Base for reference-counted objects that may be aggregated.
//
// An object derives from TComObject<Base, Interfaces...>, Base being TBCUnknown or a class
// derived from it. Its IUnknown methods go to the owner: the outer unknown when the object was
// created inside an aggregate, else the object's own non-delegating unknown. Queries for the
// listed interfaces (and the interfaces they inherit, see Unknown.h) are answered by the object;
// IUnknown itself is always answered with the non-delegating unknown, so that every interface of
// an object gives one and the same IUnknown pointer. List only the most derived interfaces (an
// interface and its parent both listed would be two bases of one kind).
//
// Header-only: plug-in modules use it without linking the program's COM library.
#include <QString>
#include <atomic>
#include <new>
#include <type_traits>
#include <utility>
#include "platform/com/ComPtr.h"
#include "platform/com/Unknown.h"

struct INonDelegatingUnknown {
  virtual HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) = 0;
  virtual ULONG NonDelegatingAddRef() = 0;
  virtual ULONG NonDelegatingRelease() = 0;

 protected:
  virtual ~INonDelegatingUnknown() = default;
};

// Hands out an interface pointer with a reference added.
inline HRESULT GetInterface(IUnknown* unk, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = unk;
  if (!unk) return E_NOINTERFACE;
  unk->AddRef();
  return S_OK;
}

namespace zuv::detail {
template <class I>
concept HasBaseInterface = requires { typename I::BaseInterface; };

// Answers I and, walking BaseInterface, every interface I inherits (IUnknown excluded).
template <class I>
bool queryOne(I* p, REFIID riid, void** ppv) {
  if (riid == I::iid) {
    GetInterface(p, ppv);
    return true;
  }
  if constexpr (HasBaseInterface<I>) {
    using B = typename I::BaseInterface;
    if constexpr (!std::is_same_v<B, IUnknown>) return queryOne<B>(static_cast<B*>(p), riid, ppv);
  }
  return false;
}
}  // namespace zuv::detail

// QueryInterface over a list of interfaces of `self`; true when one of them answered.
template <class... Is, class T>
bool QueryInterfaceAmong(T* self, REFIID riid, void** ppv) {
  return (zuv::detail::queryOne<Is>(static_cast<Is*>(self), riid, ppv) || ...);
}

class TBCUnknown : public INonDelegatingUnknown {
 public:
  explicit TBCUnknown(const QString& name = QString(), IUnknown* outer = nullptr)
      : FName(name), FOwner(outer ? outer : &FNonDelegating) {
    FNonDelegating.FObject = this;
  }
  TBCUnknown(const TBCUnknown&) = delete;
  TBCUnknown& operator=(const TBCUnknown&) = delete;
  ~TBCUnknown() override = default;

  // The unknown that IUnknown calls go to (the aggregate's outer object, or our own).
  IUnknown* GetOwner() const { return FOwner; }
  // The non-delegating unknown: what an aggregating object holds of its inner object.
  IUnknown* GetNonDelegatingUnknown() { return &FNonDelegating; }
  const QString& Name() const { return FName; }
  LONG RefCount() const { return FRefCount.load(); }

  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (riid == IID_IUnknown) return GetInterface(&FNonDelegating, ppv);
    return E_NOINTERFACE;
  }
  ULONG NonDelegatingAddRef() override { return ULONG(++FRefCount); }
  ULONG NonDelegatingRelease() override {
    LONG n = --FRefCount;
    if (n == 0) {
      // Keeps a destructor that takes and drops a reference from deleting twice.
      FRefCount = 1;
      delete this;
    }
    return ULONG(n < 0 ? 0 : n);
  }

 private:
  struct NonDelegatingFace final : IUnknown {
    TBCUnknown* FObject = nullptr;
    HRESULT QueryInterface(REFIID riid, void** ppv) override { return FObject->NonDelegatingQueryInterface(riid, ppv); }
    ULONG AddRef() override { return FObject->NonDelegatingAddRef(); }
    ULONG Release() override { return FObject->NonDelegatingRelease(); }
  };

  QString FName;
  std::atomic<LONG> FRefCount{0};
  NonDelegatingFace FNonDelegating;
  IUnknown* FOwner;
};

// Implements the IUnknown methods of Interfaces... through the owner and answers them in
// NonDelegatingQueryInterface; other ids go on to Base.
template <class Base, class... Interfaces>
class TComObject : public Base, public Interfaces... {
 public:
  template <class... A>
  explicit TComObject(A&&... args) : Base(std::forward<A>(args)...) {}

  HRESULT QueryInterface(REFIID riid, void** ppv) override { return this->GetOwner()->QueryInterface(riid, ppv); }
  ULONG AddRef() override { return this->GetOwner()->AddRef(); }
  ULONG Release() override { return this->GetOwner()->Release(); }

  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    if (QueryInterfaceAmong<Interfaces...>(this, riid, ppv)) return S_OK;
    return Base::NonDelegatingQueryInterface(riid, ppv);
  }
};

// Creates T (constructed from args) and hands out riid, or deletes it again on failure.
template <class T, class... A>
HRESULT CreateComObject(REFIID riid, void** ppv, A&&... args) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  T* obj = new (std::nothrow) T(std::forward<A>(args)...);
  if (!obj) return E_OUTOFMEMORY;
  obj->NonDelegatingAddRef();
  HRESULT hr = obj->NonDelegatingQueryInterface(riid, ppv);
  obj->NonDelegatingRelease();
  return hr;
}

// Makes a plain object's interface pointer with the object's only reference.
template <class I, class T, class... A>
ComPtr<I> MakeComObject(A&&... args) {
  ComPtr<I> p;
  CreateComObject<T>(I::iid, reinterpret_cast<void**>(p.ReleaseAndGetAddressOf()), std::forward<A>(args)...);
  return p;
}
