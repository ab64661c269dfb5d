#include "pipeline/dshowutil/BagValues.h"

namespace {
bool ReadAs(IPropertyBag* bag, const QString& name, VARTYPE vt, VARIANT& v) {
  if (!bag) return false;
  std::u16string n = name.toStdU16String();
  v.vt = vt;
  return SUCCEEDED(bag->Read(reinterpret_cast<LPCOLESTR>(n.c_str()), &v, nullptr)) && v.vt == vt;
}
}  // namespace

bool ReadBagText(IPropertyBag* bag, const QString& name, QString& text) {
  VARIANT v;
  if (!ReadAs(bag, name, VT_BSTR, v)) return false;
  text = v.bstrVal;
  return true;
}

bool ReadBagBytes(IPropertyBag* bag, const QString& name, std::vector<BYTE>& bytes) {
  VARIANT v;
  if (!ReadAs(bag, name, VT_ARRAY | VT_UI1, v)) return false;
  bytes = std::move(v.byteArray);
  return true;
}
