// Any bytes as an AVI file (see DemuxerFuzzRun.h).
#include "demux/avi/AviDemuxer.h"
#include "fuzz/DemuxerFuzzRun.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return RunDemuxerOnBytes([](Tdemuxer* d) { return OpenAviDemuxer(d, false) == 1; }, data, size);
}
