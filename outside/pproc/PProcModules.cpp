/*
 * Builds one export table per DLL name by passing it through that library's Add functions, then
 * registers the filled table under the name, so a new group of exports has to be added above the
 * matching RegisterVirtualModule call.
 */
#include "outside/pproc/PProcModules.h"

void RegisterPProcModules() {
  VirtualModuleExports mplay;
  AddMplayScalerExports(mplay);
  AddMplayMpegAudioExports(mplay);
  AddMplayPostProcExports(mplay);
  AddMplayFilterExports(mplay);
  RegisterVirtualModule(QStringLiteral("libmplay.dll"), mplay);
  VirtualModuleExports pproc;
  AddPProcSampleRateExports(pproc);
  AddPProcSpeechExports(pproc);
  AddPProcArchiveExports(pproc);
  AddPProcReverbExports(pproc);
  AddPProcRasterizerExports(pproc);
  AddPProcVp6Exports(pproc);
  AddPProcQuickTimeExports(pproc);
  AddPProcDeblockerExports(pproc);
  AddPProcTomsMoCompExports(pproc);
  AddPProcSharpenerExports(pproc);
  RegisterVirtualModule(QStringLiteral("PProcDLL.dll"), pproc);
  VirtualModuleExports faac;
  AddFaacExports(faac);
  RegisterVirtualModule(QStringLiteral("libfaac.dll"), faac);
}
