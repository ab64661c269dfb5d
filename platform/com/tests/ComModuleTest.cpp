#include "platform/com/ComModule.h"
#include "platform/com/ClassesRootValues.h"
#include "platform/com/tests/TestObjects.h"
#include "platform/win32/Library.h"
#include "platform/win32/registry/RegistryApi.h"

namespace {
const QString kServer = QStringLiteral(ZUV_COM_TEST_SERVER);

TEST(ComModule, FactoryFromLoadedModuleCreatesObjects) {
  HMODULE module = LoadLibraryW(kServer);
  ASSERT_NE(module, nullptr) << kServer.toStdString();
  auto canUnload = reinterpret_cast<TDllCanUnloadNow>(GetProcAddress(module, kDllCanUnloadNow));
  ASSERT_TRUE(canUnload);

  ComPtr<IClassFactory> factory;
  ASSERT_EQ(GetClassObjectFromModule(module, CLSID_ModuleTestObject, IID_PPV_ARGS(factory.ReleaseAndGetAddressOf())), S_OK);
  ComPtr<ITestValue> value;
  ASSERT_EQ(factory->CreateInstance(nullptr, ITestValue::iid, reinterpret_cast<void**>(value.ReleaseAndGetAddressOf())), S_OK);
  EXPECT_EQ(value->GetValue(), 4711);
  factory.Reset();
  EXPECT_EQ(canUnload(), S_FALSE);
  ASSERT_EQ(GetClassObjectFromModule(module, CLSID_ModuleTestObject, IID_PPV_ARGS(factory.ReleaseAndGetAddressOf())), S_OK);
  // The module's class cannot be aggregated.
  auto outer = MakeComObject<ITestValue, TPlainObject>();
  ComPtr<IUnknown> inner;
  EXPECT_EQ(factory->CreateInstance(outer.Get(), IID_IUnknown, reinterpret_cast<void**>(inner.ReleaseAndGetAddressOf())),
            CLASS_E_NOAGGREGATION);
  value.Reset();
  factory.Reset();
  EXPECT_EQ(canUnload(), S_OK);

  // Another class id is not served; a nil module or one without the export gives E_FAIL.
  EXPECT_EQ(GetClassObjectFromModule(module, CLSID_Unregistered, IID_PPV_ARGS(factory.ReleaseAndGetAddressOf())),
            CLASS_E_CLASSNOTAVAILABLE);
  EXPECT_EQ(GetClassObjectFromModule(nullptr, CLSID_ModuleTestObject, IID_PPV_ARGS(factory.ReleaseAndGetAddressOf())), E_FAIL);
  EXPECT_TRUE(FreeLibrary(module));
}

ComPtr<ITestValue> gRegistrar;

// Diverts one class id for the whole process, as a recording of a module's registration does.
HRESULT registrarHook(REFCLSID clsid, IUnknown* outer, DWORD ctx, REFIID riid, void** ppv) {
  if (clsid == CLSID_TestRegistrar && gRegistrar) return gRegistrar->QueryInterface(riid, ppv);
  return CoCreateInstanceUnhooked(clsid, outer, ctx, riid, ppv);
}

TEST(ComModule, ModuleCreationGoesThroughTheProgramsTable) {
  HMODULE module = LoadLibraryW(kServer);
  ASSERT_NE(module, nullptr);
  auto registerServer = reinterpret_cast<TDllRegisterServer>(GetProcAddress(module, kDllRegisterServer));
  ASSERT_TRUE(registerServer);
  EXPECT_EQ(registerServer(), REGDB_E_CLASSNOTREG);

  gRegistrar = MakeComObject<ITestValue, TPlainObject>();
  SetCoCreateInstanceHook(&registrarHook);
  EXPECT_EQ(registerServer(), S_OK);
  SetCoCreateInstanceHook(nullptr);
  EXPECT_EQ(gRegistrar->GetValue(), 4711);
  gRegistrar.Reset();
  EXPECT_TRUE(FreeLibrary(module));
}

TEST(ComModule, ClassRegisteredByFileIsLoadedOnDemand) {
  TempRegistry registry;
  ASSERT_TRUE(registry.valid());
  ComPtr<ITestValue> value;
  ASSERT_EQ(CoCreateInstance(CLSID_ModuleTestObject, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(value.ReleaseAndGetAddressOf())),
            REGDB_E_CLASSNOTREG);

  HKEY key = nullptr;
  const QString path = QStringLiteral("CLSID\\") + GuidToString(CLSID_ModuleTestObject) + QStringLiteral("\\InprocServer32");
  ASSERT_EQ(RegCreateKeyEx(HKEY_CLASSES_ROOT, path, 0, QString(), 0, KEY_ALL_ACCESS, nullptr, &key, nullptr), LONG(ERROR_SUCCESS));
  const QByteArray data = RegistryDataFromString(kServer);
  ASSERT_EQ(RegSetValueEx(key, QString(), 0, REG_SZ, reinterpret_cast<const BYTE*>(data.constData()), DWORD(data.size())),
            LONG(ERROR_SUCCESS));
  RegCloseKey(key);

  ASSERT_EQ(CoCreateInstance(CLSID_ModuleTestObject, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(value.ReleaseAndGetAddressOf())), S_OK);
  EXPECT_EQ(value->GetValue(), 4711);
  // In use: stays loaded.
  CoFreeUnusedLibraries();
  EXPECT_NE(GetModuleHandleW(kServer), nullptr);
  EXPECT_EQ(value->GetValue(), 4711);
  value.Reset();
  CoFreeUnusedLibraries();
  EXPECT_EQ(GetModuleHandleW(kServer), nullptr);
}
}  // namespace
