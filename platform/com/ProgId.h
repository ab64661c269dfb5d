#pragma once
// Class ids by programmatic name: the default value of HKEY_CLASSES_ROOT "<ProgID>\CLSID".
#include "platform/com/ComApi.h"

constexpr HRESULT CO_E_CLASSSTRING = MakeHResult(0x800401F3);

// CO_E_CLASSSTRING when the name is not registered or its value is no class id; E_POINTER
// without out.
HRESULT CLSIDFromProgID(LPCOLESTR progId, CLSID* out);
HRESULT CLSIDFromProgID(const QString& progId, CLSID* out);
