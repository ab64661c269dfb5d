/*
 * Builds the per-frame copy of the effect options by expanding the option list into one relaxed
 * load per value, then adds two switches.
 */
#include "video/transform/VideoFilterSnapshot.h"

#include "foundation/options/OptionVariables.h"

TVideoFilterSnapshot TakeVideoFilterSnapshot() {
  TVideoFilterSnapshot s;
#define OPTION(group, type, Name, def) s.Name = ::Name.load(std::memory_order_relaxed);
#include "foundation/options/VideoFilterOptions.inc"
#undef OPTION
  s.UseVideoPlugIn = ::UseVideoPlugIn.load(std::memory_order_relaxed);
  s.UseDScalerFilter = ::UseDScalerFilter.load(std::memory_order_relaxed);
  return s;
}
