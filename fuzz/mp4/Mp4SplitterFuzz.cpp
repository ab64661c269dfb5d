// An MP4 file through the splitter's threads (see SplitterFuzzRun.h).
#include "demux/mp4/MovDemuxer.h"
#include "demux/splitter/SplitterFormats.h"
#include "fuzz/SplitterFuzzRun.h"
#include "pipeline/factory/BuiltInClassIds.h"

namespace {
// Turns the open call's result into the 1 or 0 that registration's integer form carries.
// Initialization registers it before the first input, and each input runs under the same class id.
std::int32_t openMov(Tdemuxer* d) { return OpenMovDemuxer(d) ? 1 : 0; }
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  RegisterSplitterOpenRoutine(CLSID_SplitterMOV, openMov);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return RunSplitterOnBytes(CLSID_SplitterMOV, data, size);
}
