#include "platform/com/PropertyBag.h"

HRESULT ReadPropertyInto(const VARIANT& stored, VARIANT* value) {
  if (!value) return E_POINTER;
  if (value->vt == VT_EMPTY || value->vt == stored.vt) {
    *value = stored;
    return S_OK;
  }
  return VariantChangeType(value, &stored, 0, value->vt);
}

HRESULT TMemoryPropertyBag::Read(LPCOLESTR name, VARIANT* value, IErrorLog*) {
  if (!name || !value) return E_POINTER;
  VARIANT stored;
  if (!Get(FromOleStr(name), stored)) return E_INVALIDARG;
  return ReadPropertyInto(stored, value);
}

HRESULT TMemoryPropertyBag::Write(LPCOLESTR name, VARIANT* value) {
  if (!name || !value) return E_POINTER;
  Set(FromOleStr(name), *value);
  return S_OK;
}

void TMemoryPropertyBag::Set(const QString& name, const VARIANT& value) {
  std::lock_guard g(FLock);
  FValues[name.toCaseFolded()] = {name, value};
}

bool TMemoryPropertyBag::Get(const QString& name, VARIANT& value) const {
  std::lock_guard g(FLock);
  auto it = FValues.find(name.toCaseFolded());
  if (it == FValues.end()) return false;
  value = it->second.second;
  return true;
}
