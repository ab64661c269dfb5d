// An AVI file through the splitter's threads (see SplitterFuzzRun.h).
#include "demux/avi/AviDemuxer.h"
#include "demux/splitter/SplitterFormats.h"
#include "fuzz/SplitterFuzzRun.h"
#include "pipeline/factory/BuiltInClassIds.h"

namespace {
// Adapts the two-argument AVI open call to the one-argument form that registration takes.
// Initialization registers it under the class id before the first input, and each input runs under
// that same id.
std::int32_t openAvi(Tdemuxer* d) { return OpenAviDemuxer(d, false); }
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  RegisterSplitterOpenRoutine(CLSID_SplitterAVI, openAvi);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return RunSplitterOnBytes(CLSID_SplitterAVI, data, size);
}
