#include "outside/pproc/PProcModules.h"

void RegisterPProcModules() {
  RegisterMplayScaler();
  RegisterPProcSampleRate();
}
