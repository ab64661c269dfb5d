#include "pipeline/diagnostics/MediaInfoDll.h"
#include <dlfcn.h>

namespace {
template <class F>
void bind(void* lib, F& entry, const char* name) {
  entry = reinterpret_cast<F>(dlsym(lib, name));
}
}  // namespace

const TMediaInfoDll& MediaInfoDll() {
  static const TMediaInfoDll dll = [] {
    TMediaInfoDll d;
    // Unloading it again is not worth the risk.
    void* lib = dlopen("libmediainfo.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!lib) return d;
    bind(lib, d.New, "MediaInfoA_New");
    bind(lib, d.Open, "MediaInfoA_Open");
    bind(lib, d.Get, "MediaInfoA_Get");
    bind(lib, d.GetI, "MediaInfoA_GetI");
    bind(lib, d.Count, "MediaInfoA_Count_Get");
    bind(lib, d.Close, "MediaInfoA_Close");
    bind(lib, d.Delete, "MediaInfoA_Delete");
    return d;
  }();
  return dll;
}
