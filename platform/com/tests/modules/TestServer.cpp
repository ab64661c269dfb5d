// A class server module as a plug-in would build it: one class, the four exports.
#include <atomic>
#include "platform/com/ClassFactory.h"
#include "platform/com/ComModule.h"
#include "platform/com/tests/modules/TestInterfaces.h"

namespace {
std::atomic<int> liveObjects{0};
std::atomic<int> registerCalls{0};

class TModuleObject : public TComObject<TBCUnknown, ITestValue> {
 public:
  TModuleObject() : TComObject(QStringLiteral("ModuleObject")) { ++liveObjects; }
  ~TModuleObject() override { --liveObjects; }
  LONG GetValue() override { return FValue; }
  void SetValue(LONG v) override { FValue = v; }

 private:
  LONG FValue = 4711;
};
}  // namespace

ZUV_COM_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (clsid != CLSID_ModuleTestObject) return CLASS_E_CLASSNOTAVAILABLE;
  return MakeClassFactory<TModuleObject>()->QueryInterface(riid, ppv);
}

ZUV_COM_EXPORT HRESULT DllCanUnloadNow() { return liveObjects == 0 ? S_OK : S_FALSE; }
ZUV_COM_EXPORT HRESULT DllRegisterServer() { return ++registerCalls, S_OK; }
ZUV_COM_EXPORT HRESULT DllUnregisterServer() { return --registerCalls, S_OK; }
ZUV_COM_EXPORT int TestServerRegisterCalls() { return registerCalls; }
