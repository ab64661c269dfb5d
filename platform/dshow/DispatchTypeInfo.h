#pragma once
// Late-bound calls for the few dispatch interfaces the filters offer: a type description made
// from a table of read-only properties, which maps names to ids and calls a property by its id.
#include <cstddef>
#include "platform/com/Unknown.h"
#include "platform/com/Variant.h"
#include "platform/dshow/DShowTypes.h"

struct DISPPARAMS {
  VARIANT* rgvarg;
  DISPID* rgdispidNamedArgs;
  UINT cArgs;
  UINT cNamedArgs;
};

struct EXCEPINFO {
  WORD wCode, wReserved;
  void* bstrSource;
  void* bstrDescription;
  void* bstrHelpFile;
  DWORD dwHelpContext;
  void* pvReserved;
  void* pfnDeferredFillIn;
  HRESULT scode;
};

constexpr WORD DISPATCH_METHOD = 1;
constexpr WORD DISPATCH_PROPERTYGET = 2;
constexpr HRESULT DISP_E_MEMBERNOTFOUND = MakeHResult(0x80020003);
constexpr HRESULT DISP_E_BADPARAMCOUNT = MakeHResult(0x8002000E);

// The part of a type description automation uses here.
struct ITypeInfo : IUnknown {
  static constexpr GUID iid = "{00020401-0000-0000-C000-000000000046}"_guid;
  // DISP_E_UNKNOWNNAME (unknown ids set to -1) when a name is not a member.
  virtual HRESULT GetIDsOfNames(LPOLESTR* names, UINT count, DISPID* ids) = 0;
  // The property's value into result (which may be nil); the instance is the interface the
  // table was made for.
  virtual HRESULT Invoke(void* instance, DISPID id, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO* excep,
                         UINT* argErr) = 0;
};

struct TDispatchMember {
  const char16_t* name;
  DISPID id;
  HRESULT (*get)(void* instance, VARIANT* result);
};

// A new type description over the table (which must outlive it), one reference held.
HRESULT CreateTableTypeInfo(const TDispatchMember* members, std::size_t count, ITypeInfo** out);
