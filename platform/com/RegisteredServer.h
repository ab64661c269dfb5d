#pragma once
// The module file registered for a class: the default value of HKEY_CLASSES_ROOT
// "CLSID\{clsid}\InprocServer32"; empty when the class has none.
#include <QString>
#include "platform/win32/Guid.h"

QString RegisteredServerPath(REFCLSID clsid);
