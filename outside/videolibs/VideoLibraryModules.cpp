/*
 * Registers the video libraries once per process, through a function-local static, and carries on
 * with the others when libmpeg2 cannot be bound.
 */
#include "outside/videolibs/VideoLibraryModules.h"

#include "outside/videolibs/IntelCodecModule.h"
#include "outside/videolibs/Mpeg2Shim.h"
#include "platform/win32/Library.h"

void RegisterVideoLibraryModules() {
  static const bool done = [] {
    RegisterMpeg2Module();
    RegisterSystemLibraryModule(QStringLiteral("xviddll.dll"), {"libxvidcore.so.4"}, {"xvid_global", "xvid_decore"});
    RegisterIntelCodecModule();
    return true;
  }();
  (void)done;
}
