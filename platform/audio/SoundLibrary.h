#pragma once
// Sound-server client libraries are opened at run time, so the program starts on machines
// without them. A library is opened once per process and stays loaded.
#include <dlfcn.h>

// The handle of the library (by its versioned soname), or null when it is not installed.
void* OpenSoundLibrary(const char* soname);

// Resolves every symbol of a table of function pointers; false when one is missing.
template <class F>
bool ResolveSoundSymbol(void* lib, const char* name, F& fn) {
  fn = lib ? reinterpret_cast<F>(dlsym(lib, name)) : nullptr;
  return fn != nullptr;
}
