#include "platform/com/Variant.h"

#include <limits>
#include <optional>

namespace {
bool isInteger(VARTYPE vt) {
  return vt == VT_I2 || vt == VT_I4 || vt == VT_UI1 || vt == VT_UI2 || vt == VT_UI4 || vt == VT_INT || vt == VT_UINT;
}

std::optional<std::int64_t> integerOf(const VARIANT& v) {
  switch (v.vt) {
    case VT_I2: return v.iVal;
    case VT_I4: return v.lVal;
    case VT_INT: return v.intVal;
    case VT_UI1: return v.bVal;
    case VT_UI2: return v.uiVal;
    case VT_UI4: return v.ulVal;
    case VT_UINT: return v.uintVal;
    case VT_BOOL: return v.boolVal ? -1 : 0;
    case VT_BSTR: {
      bool ok = false;
      const qlonglong n = v.bstrVal.trimmed().toLongLong(&ok);
      if (ok) return n;
      return std::nullopt;
    }
    default: return std::nullopt;
  }
}

bool fits(std::int64_t n, std::int64_t lo, std::int64_t hi) { return n >= lo && n <= hi; }

// Stores n as kind vt; false when it is out of that kind's range.
bool storeInteger(VARIANT& v, VARTYPE vt, std::int64_t n) {
  using L = std::numeric_limits<std::int32_t>;
  switch (vt) {
    case VT_I2: if (!fits(n, -32768, 32767)) return false; v.iVal = SHORT(n); break;
    case VT_I4: if (!fits(n, L::min(), L::max())) return false; v.lVal = LONG(n); break;
    case VT_INT: if (!fits(n, L::min(), L::max())) return false; v.intVal = INT(n); break;
    case VT_UI1: if (!fits(n, 0, 255)) return false; v.bVal = BYTE(n); break;
    case VT_UI2: if (!fits(n, 0, 65535)) return false; v.uiVal = USHORT(n); break;
    case VT_UI4: if (!fits(n, 0, 0xFFFFFFFFll)) return false; v.ulVal = ULONG(n); break;
    case VT_UINT: if (!fits(n, 0, 0xFFFFFFFFll)) return false; v.uintVal = UINT(n); break;
    default: return false;
  }
  v.vt = vt;
  return true;
}
}  // namespace

void VariantInit(VARIANT* v) {
  if (v) *v = VARIANT{};
}

HRESULT VariantClear(VARIANT* v) {
  if (!v) return E_INVALIDARG;
  *v = VARIANT{};
  return S_OK;
}

HRESULT VariantCopy(VARIANT* dest, const VARIANT* src) {
  if (!dest || !src) return E_INVALIDARG;
  if (dest != src) *dest = *src;
  return S_OK;
}

HRESULT VariantChangeType(VARIANT* dest, const VARIANT* src, USHORT, VARTYPE vt) {
  if (!dest || !src) return E_INVALIDARG;
  if (src->vt == vt) return VariantCopy(dest, src);
  VARIANT out;
  if (vt == VT_EMPTY) {
    // stays empty
  } else if (vt == VT_BSTR) {
    if (src->vt == VT_BOOL) out.bstrVal = src->boolVal ? QStringLiteral("True") : QStringLiteral("False");
    else if (auto n = integerOf(*src); n && isInteger(src->vt)) out.bstrVal = QString::number(*n);
    else return DISP_E_TYPEMISMATCH;
    out.vt = VT_BSTR;
  } else if (vt == VT_BOOL) {
    if (src->vt == VT_BSTR) {
      const QString t = src->bstrVal.trimmed();
      if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) out.boolVal = VARIANT_TRUE;
      else if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) out.boolVal = VARIANT_FALSE;
      else if (auto n = integerOf(*src)) out.boolVal = *n ? VARIANT_TRUE : VARIANT_FALSE;
      else return DISP_E_TYPEMISMATCH;
    } else if (auto n = integerOf(*src)) {
      out.boolVal = *n ? VARIANT_TRUE : VARIANT_FALSE;
    } else {
      return DISP_E_TYPEMISMATCH;
    }
    out.vt = VT_BOOL;
  } else if (isInteger(vt)) {
    auto n = integerOf(*src);
    if (!n) return DISP_E_TYPEMISMATCH;
    if (!storeInteger(out, vt, *n)) return DISP_E_OVERFLOW;
  } else {
    return DISP_E_TYPEMISMATCH;
  }
  *dest = std::move(out);
  return S_OK;
}

VARIANT VariantFromString(const QString& s) {
  VARIANT v;
  v.vt = VT_BSTR;
  v.bstrVal = s;
  return v;
}

VARIANT VariantFromBool(bool b) {
  VARIANT v;
  v.vt = VT_BOOL;
  v.boolVal = b ? VARIANT_TRUE : VARIANT_FALSE;
  return v;
}

VARIANT VariantFromInt(LONG i) {
  VARIANT v;
  v.vt = VT_I4;
  v.lVal = i;
  return v;
}

VARIANT VariantFromBytes(std::vector<BYTE> bytes) {
  VARIANT v;
  v.vt = VT_ARRAY | VT_UI1;
  v.byteArray = std::move(bytes);
  return v;
}
