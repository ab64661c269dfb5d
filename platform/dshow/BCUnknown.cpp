/*
 * Keeps an object's own reference count and IUnknown identity, and deletes it when the count
 * reaches zero; FOwner, the target of delegated calls, is the outer object or, without one, the
 * object's own FInner.
 */
#include "platform/dshow/BCUnknown.h"

TBCUnknown::TBCUnknown(const char* objectName, IUnknown* outer)
    : FObjectName(objectName ? objectName : ""), FInner(this), FOwner(outer ? outer : &FInner) {}

HRESULT TBCUnknown::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  if (riid == IID_IUnknown) return GetInterface(static_cast<IUnknown*>(&FInner), ppv);
  *ppv = nullptr;
  return E_NOINTERFACE;
}

ULONG TBCUnknown::NonDelegatingAddRef() { return ULONG(++FRef); }

ULONG TBCUnknown::NonDelegatingRelease() {
  LONG r = --FRef;
  if (r == 0) {
    // Guard against re-entry from the destructor's own AddRef/Release pairs.
    FRef = 1;
    delete this;
    return 0;
  }
  return ULONG(r);
}
