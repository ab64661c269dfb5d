#pragma once
// The process-wide class table behind CoCreateInstance and CoGetClassObject.
//
// Every class is an in-process server. A class id resolves to the newest factory registered for
// it; failing that, to the module named by the class's "InprocServer32" key in HKEY_CLASSES_ROOT,
// loaded through the module loader and asked with DllGetClassObject.
#include "platform/com/ClassFactory.h"

constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;
constexpr DWORD CLSCTX_INPROC_HANDLER = 0x2;
constexpr DWORD CLSCTX_LOCAL_SERVER = 0x4;
constexpr DWORD CLSCTX_INPROC_SERVER16 = 0x8;
constexpr DWORD CLSCTX_REMOTE_SERVER = 0x10;
constexpr DWORD CLSCTX_INPROC = CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER;
constexpr DWORD CLSCTX_SERVER = CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER;
constexpr DWORD CLSCTX_ALL = CLSCTX_INPROC | CLSCTX_SERVER;

// Adds a factory (a reference is kept); returns a non-zero cookie for RevokeClassFactory, or 0
// for a nil factory. A newer registration of the same class id hides an older one until revoked.
DWORD RegisterClassFactory(REFCLSID clsid, IClassFactory* factory);
DWORD RegisterClassFactory(REFCLSID clsid, TComCreateFunction create);
// E_INVALIDARG for an unknown cookie.
HRESULT RevokeClassFactory(DWORD cookie);

// REGDB_E_CLASSNOTREG when no factory serves the class in the given context (only in-process
// contexts are served), E_INVALIDARG for a context of 0, E_POINTER without ppv.
HRESULT CoGetClassObject(REFCLSID clsid, DWORD clsContext, void* serverInfo, REFIID riid, void** ppv);
// The factory's CreateInstance result; aggregation errors come from the factory.
HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD clsContext, REFIID riid, void** ppv);

// A replacement of CoCreateInstance for the whole process (nullptr removes it); returns the one
// it replaces. Code that redirects object creation installs it, and reaches the table through
// CoCreateInstanceUnhooked.
using TCoCreateInstanceFunc = HRESULT (*)(REFCLSID, IUnknown*, DWORD, REFIID, void**);
TCoCreateInstanceFunc SetCoCreateInstanceHook(TCoCreateInstanceFunc hook);
HRESULT CoCreateInstanceUnhooked(REFCLSID clsid, IUnknown* outer, DWORD clsContext, REFIID riid, void** ppv);

// A replacement for the calling thread only, consulted before the process-wide one; other
// threads are never affected. Returns the one it replaces. A thread hook that passes a request
// on calls CoCreateInstanceBelowThreadHook (the process-wide hook, else the table).
TCoCreateInstanceFunc SetThreadCoCreateInstanceHook(TCoCreateInstanceFunc hook);
TCoCreateInstanceFunc ThreadCoCreateInstanceHook();
HRESULT CoCreateInstanceBelowThreadHook(REFCLSID clsid, IUnknown* outer, DWORD clsContext, REFIID riid, void** ppv);

// Sets the calling thread's hook for one scope and restores the previous one.
class TCoCreateInstanceDiversion {
 public:
  explicit TCoCreateInstanceDiversion(TCoCreateInstanceFunc hook) : FPrevious(SetThreadCoCreateInstanceHook(hook)) {}
  ~TCoCreateInstanceDiversion() { SetThreadCoCreateInstanceHook(FPrevious); }
  TCoCreateInstanceDiversion(const TCoCreateInstanceDiversion&) = delete;
  TCoCreateInstanceDiversion& operator=(const TCoCreateInstanceDiversion&) = delete;

 private:
  TCoCreateInstanceFunc FPrevious;
};
