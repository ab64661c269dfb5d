#include "outside/pproc/PProcModules.h"

void RegisterPProcModules() {
  VirtualModuleExports mplay;
  AddMplayScalerExports(mplay);
  AddMplayMpegAudioExports(mplay);
  RegisterVirtualModule(QStringLiteral("libmplay.dll"), mplay);
  RegisterPProcSampleRate();
  VirtualModuleExports faac;
  AddFaacExports(faac);
  RegisterVirtualModule(QStringLiteral("libfaac.dll"), faac);
}
