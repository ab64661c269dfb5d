#pragma once
// The running-object table of this process (objects are not visible to other processes) and
// item monikers, the names objects are registered under.
#include "platform/com/Moniker.h"

HRESULT GetRunningObjectTable(DWORD reserved, IRunningObjectTable** out);
// Display name delimiter + item, e.g. "!FilterGraph 0000abcd pid 00001234". Binding looks the
// name up in the running-object table.
HRESULT CreateItemMoniker(LPCOLESTR delimiter, LPCOLESTR item, IMoniker** out);
