#pragma once
// A small VARIANT: the kinds that property bags carry. A string is held as a QString and a byte
// array as a vector, so copying and clearing need no manual memory handling.
#include <QString>
#include <vector>
#include "platform/win32/WinTypes.h"

using VARTYPE = USHORT;
constexpr VARTYPE VT_EMPTY = 0;
constexpr VARTYPE VT_NULL = 1;
constexpr VARTYPE VT_I2 = 2;
constexpr VARTYPE VT_I4 = 3;
constexpr VARTYPE VT_BSTR = 8;
constexpr VARTYPE VT_BOOL = 11;
constexpr VARTYPE VT_UI1 = 17;
constexpr VARTYPE VT_UI2 = 18;
constexpr VARTYPE VT_UI4 = 19;
constexpr VARTYPE VT_INT = 22;
constexpr VARTYPE VT_UINT = 23;
constexpr VARTYPE VT_ARRAY = 0x2000;

using VARIANT_BOOL = SHORT;
constexpr VARIANT_BOOL VARIANT_TRUE = -1;
constexpr VARIANT_BOOL VARIANT_FALSE = 0;

struct VARIANT {
  VARTYPE vt = VT_EMPTY;
  union {
    LONG lVal = 0;  // VT_I4
    ULONG ulVal;    // VT_UI4
    INT intVal;     // VT_INT
    UINT uintVal;   // VT_UINT
    SHORT iVal;     // VT_I2
    USHORT uiVal;   // VT_UI2
    BYTE bVal;      // VT_UI1
    VARIANT_BOOL boolVal;  // VT_BOOL
  };
  QString bstrVal;              // VT_BSTR
  std::vector<BYTE> byteArray;  // VT_ARRAY | VT_UI1
};
using VARIANTARG = VARIANT;

void VariantInit(VARIANT* v);
HRESULT VariantClear(VARIANT* v);  // E_INVALIDARG for nullptr
HRESULT VariantCopy(VARIANT* dest, const VARIANT* src);
// Converts between the numeric kinds, Boolean and string; DISP_E_TYPEMISMATCH when the value has
// no form of the wanted kind (a string that is no number, a byte array).
HRESULT VariantChangeType(VARIANT* dest, const VARIANT* src, USHORT flags, VARTYPE vt);

VARIANT VariantFromString(const QString& s);
VARIANT VariantFromBool(bool b);
VARIANT VariantFromInt(LONG i);
VARIANT VariantFromBytes(std::vector<BYTE> bytes);
