/*
 * Makes the memory allocator and the system clock creatable by class id, through one template that
 * follows the COM aggregation rules.
 */
#include "platform/dshow/DShowClasses.h"

#include <mutex>
#include "platform/com/ClassTable.h"
#include "platform/dshow/BCAllocator.h"
#include "platform/dshow/BCSystemClock.h"
#include "platform/dshow/MediaGuids.h"

namespace {
template <class T>
HRESULT createAggregatable(IUnknown* outer, REFIID riid, void** ppv, const char* name) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  // An outer object must first get the inner object's own IUnknown, since other interfaces
  // delegate to the outer one.
  if (outer && riid != IID_IUnknown) return CLASS_E_NOAGGREGATION;
  HRESULT hr = S_OK;
  T* obj = new T(name, outer, &hr);
  // Holds the object across the query; the release below destroys it if construction or the query
  // failed.
  obj->NonDelegatingAddRef();
  if (SUCCEEDED(hr)) hr = obj->NonDelegatingQueryInterface(riid, ppv);
  obj->NonDelegatingRelease();
  return hr;
}
HRESULT createAllocator(IUnknown* outer, REFIID riid, void** ppv) {
  return createAggregatable<TBCMemAllocator>(outer, riid, ppv, "TBCMemAllocator");
}
HRESULT createClock(IUnknown* outer, REFIID riid, void** ppv) {
  return createAggregatable<TBCSystemClock>(outer, riid, ppv, "TBCSystemClock");
}
}  // namespace

void RegisterDShowBaseClasses() {
  // Repeated or simultaneous calls register once.
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterClassFactory(CLSID_MemoryAllocator, &createAllocator);
    RegisterClassFactory(CLSID_SystemClock, &createClock);
  });
}
