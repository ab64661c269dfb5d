#pragma once
// Reference-counted object base with aggregation: an object answers through its owner (the
// aggregating object, or its own inner unknown), and keeps a non-delegating inner unknown.
#include <atomic>
#include "platform/com/Unknown.h"

class TBCUnknown {
 public:
  TBCUnknown(const char* objectName, IUnknown* outer);
  virtual ~TBCUnknown() = default;
  TBCUnknown(const TBCUnknown&) = delete;
  TBCUnknown& operator=(const TBCUnknown&) = delete;

  virtual HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv);
  virtual ULONG NonDelegatingAddRef();
  virtual ULONG NonDelegatingRelease();

  // The unknown that calls are delegated to: the outer object, or our own inner one.
  IUnknown* GetOwner() const { return FOwner; }
  // The identity of this object when it is not aggregated.
  IUnknown* GetNonDelegatingUnknown() { return &FInner; }
  const char* ObjectName() const { return FObjectName; }
  LONG RefCount() const { return FRef.load(); }

 protected:
  std::atomic<LONG> FRef{0};

 private:
  struct Inner final : IUnknown {
    explicit Inner(TBCUnknown* o) : owner(o) {}
    HRESULT QueryInterface(REFIID riid, void** ppv) override { return owner->NonDelegatingQueryInterface(riid, ppv); }
    ULONG AddRef() override { return owner->NonDelegatingAddRef(); }
    ULONG Release() override { return owner->NonDelegatingRelease(); }
    TBCUnknown* owner;
  };
  const char* FObjectName;
  Inner FInner;
  IUnknown* FOwner;
};

// Hands out p (already cast to the interface asked for) with a reference added.
template <class I>
inline HRESULT GetInterface(I* p, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = p;
  p->AddRef();
  return S_OK;
}

// IUnknown of an interface-implementing class, delegated to the owner.
#define ZUV_DECLARE_IUNKNOWN                                                                               \
  HRESULT QueryInterface(REFIID riid, void** ppv) override { return GetOwner()->QueryInterface(riid, ppv); } \
  ULONG AddRef() override { return GetOwner()->AddRef(); }                                                 \
  ULONG Release() override { return GetOwner()->Release(); }
