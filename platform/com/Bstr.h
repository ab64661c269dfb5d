#pragma once
// BSTR: a length-prefixed, zero-terminated UTF-16 string owned by whoever receives it.
#include <QString>
#include "platform/com/ComApi.h"

using BSTR = OLECHAR*;

BSTR SysAllocString(LPCOLESTR text);  // nullptr for nullptr
BSTR SysAllocStringLen(const OLECHAR* text, UINT length);  // text may be nullptr (zero-filled)
BSTR SysAllocString(const QString& text);
void SysFreeString(BSTR s);  // accepts nullptr
UINT SysStringLen(BSTR s);   // characters, 0 for nullptr
QString BstrToQString(BSTR s);
