#pragma once
// The system's own shared libraries opened at run time (by their versioned soname), so that the
// program starts without them and leaves their features off; their calls are bound by name.
#include <dlfcn.h>

// Binds a function pointer to a symbol of the library; false (and nullptr) when it is missing or
// there is no library.
template <class F>
bool ResolveNativeSymbol(void* lib, const char* name, F& fn) {
  fn = lib ? reinterpret_cast<F>(dlsym(lib, name)) : nullptr;
  return fn != nullptr;
}
