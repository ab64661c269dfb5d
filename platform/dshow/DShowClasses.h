#pragma once
// Class-table registration of the system objects this layer provides itself.
#include "platform/win32/WinTypes.h"

// Registers CLSID_MemoryAllocator and CLSID_SystemClock with the process class table, once.
void RegisterDShowBaseClasses();
