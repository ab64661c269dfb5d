#pragma once
// Modules that serve COM classes: the exports looked up by name, and the modules the class table
// loads itself for classes registered by file.
#include <QString>
#include "platform/com/ClassFactory.h"

// Exports of a module that serves classes.
using TDllGetClassObject = HRESULT (*)(REFCLSID clsid, REFIID riid, void** ppv);
using TDllCanUnloadNow = HRESULT (*)();
using TDllRegisterServer = HRESULT (*)();
using TDllUnregisterServer = HRESULT (*)();
inline constexpr const char* kDllGetClassObject = "DllGetClassObject";
inline constexpr const char* kDllCanUnloadNow = "DllCanUnloadNow";
inline constexpr const char* kDllRegisterServer = "DllRegisterServer";
inline constexpr const char* kDllUnregisterServer = "DllUnregisterServer";

// Marks a module export: C linkage, visible to the loader.
#define ZUV_COM_EXPORT extern "C" __attribute__((visibility("default")))

// The module's DllGetClassObject result; E_FAIL for a nil module or a missing export.
HRESULT GetClassObjectFromModule(HMODULE module, REFCLSID clsid, REFIID riid, void** ppv);

// A class object of the module at path (a module path as the "InprocServer32" key holds it),
// loaded once and kept until CoFreeUnusedLibraries finds it unused. REGDB_E_CLASSNOTREG when
// the module does not load or does not serve the class.
HRESULT GetClassObjectFromServerFile(const QString& path, REFCLSID clsid, REFIID riid, void** ppv);

// Frees the modules loaded by GetClassObjectFromServerFile whose DllCanUnloadNow gives S_OK.
void CoFreeUnusedLibraries();
