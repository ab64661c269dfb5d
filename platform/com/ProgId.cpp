#include "platform/com/ProgId.h"

#include "platform/com/ClassesRootValues.h"

HRESULT CLSIDFromProgID(const QString& progId, CLSID* out) {
  if (!out) return E_POINTER;
  *out = GUID{};
  // A name with a path separator would reach another key.
  if (progId.isEmpty() || progId.contains(u'\\')) return CO_E_CLASSSTRING;
  const QString text = ReadClassesRootString(progId + QStringLiteral("\\CLSID"), QString()).trimmed();
  GUID clsid{};
  if (text.isEmpty() || !GuidFromString(text, clsid)) return CO_E_CLASSSTRING;
  *out = clsid;
  return S_OK;
}

HRESULT CLSIDFromProgID(LPCOLESTR progId, CLSID* out) { return CLSIDFromProgID(FromOleStr(progId), out); }
