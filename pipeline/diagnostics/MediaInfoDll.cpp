/*
 * Binds the MediaInfo entry points once and hands out the same table afterwards.
 */
#include "pipeline/diagnostics/MediaInfoDll.h"
#include "platform/win32/NativeLibrary.h"

const TMediaInfoDll& MediaInfoDll() {
  // A static local: the binding runs once even when several threads make the first call.
  static const TMediaInfoDll dll = [] {
    TMediaInfoDll d;
    // Unloading it again is not worth the risk.
    void* lib = dlopen("libmediainfo.so.0", RTLD_NOW | RTLD_LOCAL);
    // This empty table is kept too, so a failed load is not retried.
    if (!lib) return d;
    ResolveNativeSymbol(lib, "MediaInfoA_New", d.New);
    ResolveNativeSymbol(lib, "MediaInfoA_Open", d.Open);
    ResolveNativeSymbol(lib, "MediaInfoA_Get", d.Get);
    ResolveNativeSymbol(lib, "MediaInfoA_GetI", d.GetI);
    ResolveNativeSymbol(lib, "MediaInfoA_Count_Get", d.Count);
    ResolveNativeSymbol(lib, "MediaInfoA_Close", d.Close);
    ResolveNativeSymbol(lib, "MediaInfoA_Delete", d.Delete);
    return d;
  }();
  return dll;
}
