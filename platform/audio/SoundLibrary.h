#pragma once
// Sound-server client libraries are opened at run time, so the program starts on machines
// without them. A library is opened once per process and stays loaded.
#include "platform/win32/NativeLibrary.h"

// The handle of the library (by its versioned soname), or null when it is not installed; its
// calls are bound with ResolveNativeSymbol.
void* OpenSoundLibrary(const char* soname);
