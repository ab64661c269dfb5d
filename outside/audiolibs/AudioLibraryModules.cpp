#include "outside/audiolibs/AudioLibraryModules.h"

#include <dlfcn.h>
#include <initializer_list>
#include "platform/win32/Library.h"

namespace {
// The library by its soname, listed under the program's module name with the exports named;
// nothing when it is not installed or lacks one of them.
void registerLibrary(const QString& moduleName, const char* soname, std::initializer_list<const char*> names) {
  void* lib = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  if (!lib) return;
  VirtualModuleExports exports;
  for (const char* n : names) {
    void* sym = dlsym(lib, n);
    if (!sym) return;  // the handle stays open: unloading is not worth the risk
    exports[n] = sym;
  }
  RegisterVirtualModule(moduleName, exports);
}
}  // namespace

void RegisterAudioLibraryModules() {
  static const bool done = [] {
    registerLibrary(QStringLiteral("libmad.dll"), "libmad.so.0",
                    {"mad_synth_init", "mad_stream_init", "mad_stream_finish", "mad_frame_init", "mad_frame_finish",
                     "mad_synth_frame", "mad_frame_decode", "mad_stream_buffer"});
    registerLibrary(QStringLiteral("LibDTS.dll"), "libdca.so.0",
                    {"dca_init", "dca_syncinfo", "dca_frame", "dca_blocks_num", "dca_block", "dca_samples", "dca_free"});
    registerLibrary(QStringLiteral("libfaad2.dll"), "libfaad.so.2",
                    {"NeAACDecOpen", "NeAACDecClose", "NeAACDecInit2", "NeAACDecAudioSpecificConfig", "NeAACDecDecode",
                     "NeAACDecGetErrorMessage", "NeAACDecGetCurrentConfiguration", "NeAACDecSetConfiguration"});
    registerLibrary(QStringLiteral("liba52.dll"), "liba52-0.7.4.so",
                    {"a52_init", "a52_samples", "a52_syncinfo", "a52_frame", "a52_block", "a52_free"});
    return true;
  }();
  (void)done;
}
