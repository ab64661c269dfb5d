// "PProcDLL.dll"'s sample-rate converter: libsamplerate's own entry points.
#include <samplerate.h>
#include "outside/pproc/PProcModules.h"
#include "platform/win32/Library.h"

// The functions are exported without wrappers, so callers must use libsamplerate's own signatures
// and structures, and get its error codes.
void AddPProcSampleRateExports(VirtualModuleExports& exports) {
  exports["src_new"] = ExportAddress(&src_new);
  exports["src_process"] = ExportAddress(&src_process);
  exports["src_delete"] = ExportAddress(&src_delete);
  exports["src_reset"] = ExportAddress(&src_reset);
}
