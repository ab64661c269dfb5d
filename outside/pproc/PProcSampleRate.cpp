// "PProcDLL.dll"'s sample-rate converter: libsamplerate's own entry points.
#include <samplerate.h>
#include "outside/pproc/PProcModules.h"
#include "platform/win32/Library.h"

void RegisterPProcSampleRate() {
  RegisterVirtualModule(QStringLiteral("PProcDLL.dll"), {{"src_new", ExportAddress(&src_new)},
                                                         {"src_process", ExportAddress(&src_process)},
                                                         {"src_delete", ExportAddress(&src_delete)}});
}
