#pragma once
// The effect options as one frame sees them: the options pages change the values while the
// streaming thread runs, so every frame takes one copy and works on it.
#include <cstdint>

#define ZUV_SNAPSHOT_ABool bool
#define ZUV_SNAPSHOT_AInt std::int32_t
struct TVideoFilterSnapshot {
#define OPTION(group, type, Name, def) ZUV_SNAPSHOT_##type Name = def;
#include "foundation/options/VideoFilterOptions.inc"
#undef OPTION
  bool UseVideoPlugIn = true;
  bool UseDScalerFilter = false;
};
#undef ZUV_SNAPSHOT_ABool
#undef ZUV_SNAPSHOT_AInt

// The program-wide values now.
TVideoFilterSnapshot TakeVideoFilterSnapshot();
