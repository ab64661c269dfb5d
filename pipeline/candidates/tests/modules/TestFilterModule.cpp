// A filter DLL as the candidate tests load it: one filter class behind DllGetClassObject.
#include <atomic>
#include "platform/com/ClassFactory.h"
#include "platform/com/ComModule.h"
#include "platform/dshow/FilterInterfaces.h"

// The DLL list tests repeat this id as kModuleFilter; the two must stay equal.
inline constexpr GUID CLSID_ModuleFilter = "{6E0C2B71-48F3-4D0B-A7A1-2F3E5D000010}"_guid;

namespace {
std::atomic<int> factoriesMade{0};

// Just enough of a filter to be created and asked for its class id. State changes succeed without
// effect, GetState reports stopped throughout, and pin and info queries return E_NOTIMPL.
class TModuleFilter : public TComObject<TBCUnknown, IBaseFilter> {
 public:
  TModuleFilter() : TComObject(QStringLiteral("ModuleFilter")) {}
  HRESULT GetClassID(CLSID* c) override {
    *c = CLSID_ModuleFilter;
    return S_OK;
  }
  HRESULT Stop() override { return S_OK; }
  HRESULT Pause() override { return S_OK; }
  HRESULT Run(REFERENCE_TIME) override { return S_OK; }
  HRESULT GetState(DWORD, FILTER_STATE* s) override {
    *s = State_Stopped;
    return S_OK;
  }
  HRESULT SetSyncSource(IReferenceClock*) override { return S_OK; }
  HRESULT GetSyncSource(IReferenceClock** c) override {
    *c = nullptr;
    return S_OK;
  }
  HRESULT EnumPins(IEnumPins**) override { return E_NOTIMPL; }
  HRESULT FindPin(LPCWSTR, IPin**) override { return E_NOTIMPL; }
  HRESULT QueryFilterInfo(FILTER_INFO*) override { return E_NOTIMPL; }
  HRESULT JoinFilterGraph(IFilterGraph*, LPCWSTR) override { return S_OK; }
  HRESULT QueryVendorInfo(LPWSTR*) override { return E_NOTIMPL; }
};
}  // namespace

// Clears the out pointer before checking the class, so a refused class id leaves null behind.
ZUV_COM_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (clsid != CLSID_ModuleFilter) return CLASS_E_CLASSNOTAVAILABLE;
  // Counted before QueryInterface, so a request for an accepted class counts even if the interface
  // is then refused.
  ++factoriesMade;
  return MakeClassFactory<TModuleFilter>()->QueryInterface(riid, ppv);
}

// S_FALSE reports the module as still in use, so a host that asks first keeps it loaded, and
// factoriesMade with it.
ZUV_COM_EXPORT HRESULT DllCanUnloadNow() { return S_FALSE; }

// How often a factory was handed out: the tests see whether a second load reused this module.
ZUV_COM_EXPORT int TestFactoriesMade() { return factoriesMade; }
