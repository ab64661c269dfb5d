// A class server module as a plug-in would build it: one class, the four exports. The COM calls
// it makes (CoCreateInstance) resolve to the host program's, as a plug-in's do.
#include <atomic>
#include "platform/com/ClassFactory.h"
#include "platform/com/ClassTable.h"
#include "platform/com/ComModule.h"
#include "platform/com/tests/modules/TestInterfaces.h"

namespace {
std::atomic<int> liveObjects{0};

class TModuleObject : public TComObject<TBCUnknown, ITestValue> {
 public:
  TModuleObject() : TComObject(QStringLiteral("ModuleObject")) { ++liveObjects; }
  ~TModuleObject() override { --liveObjects; }
  LONG GetValue() override { return FValue; }
  void SetValue(LONG v) override { FValue = v; }

 private:
  LONG FValue = 4711;
};

// The module must stay loaded while a factory of it lives, too.
class TModuleFactory : public TClassFactory {
 public:
  TModuleFactory() : TClassFactory(&CreateInstanceOf<TModuleObject>) { ++liveObjects; }
  ~TModuleFactory() override { --liveObjects; }
};
}  // namespace

ZUV_COM_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (clsid != CLSID_ModuleTestObject) return CLASS_E_CLASSNOTAVAILABLE;
  return MakeComObject<IClassFactory, TModuleFactory>()->QueryInterface(riid, ppv);
}

ZUV_COM_EXPORT HRESULT DllCanUnloadNow() { return liveObjects == 0 ? S_OK : S_FALSE; }
ZUV_COM_EXPORT HRESULT DllRegisterServer() {
  ComPtr<ITestValue> registrar;
  HRESULT hr = CoCreateInstance(CLSID_TestRegistrar, nullptr, CLSCTX_INPROC_SERVER,
                                IID_PPV_ARGS(registrar.ReleaseAndGetAddressOf()));
  if (FAILED(hr)) return hr;
  registrar->SetValue(4711);
  return S_OK;
}

ZUV_COM_EXPORT HRESULT DllUnregisterServer() { return S_OK; }
