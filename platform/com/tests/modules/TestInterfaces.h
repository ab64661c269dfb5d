#pragma once
// Interfaces and class ids shared by the COM tests and their server module.
#include "platform/com/Unknown.h"

struct ITestValue : IUnknown {
  static constexpr GUID iid = "{6A1D0C4E-3B1F-4C55-9E2B-7D1E5A0F0001}"_guid;
  virtual LONG GetValue() = 0;
  virtual void SetValue(LONG v) = 0;
};

struct ITestName : IUnknown {
  static constexpr GUID iid = "{6A1D0C4E-3B1F-4C55-9E2B-7D1E5A0F0002}"_guid;
  virtual const char* GetName() = 0;
};

// Served by the test module.
inline constexpr GUID CLSID_ModuleTestObject = "{6A1D0C4E-3B1F-4C55-9E2B-7D1E5A0F1001}"_guid;
// Asked of the host by the module's DllRegisterServer, which stores 4711 in it.
inline constexpr GUID CLSID_TestRegistrar = "{6A1D0C4E-3B1F-4C55-9E2B-7D1E5A0F1002}"_guid;
