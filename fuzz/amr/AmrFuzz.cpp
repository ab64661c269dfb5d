// Any bytes as a AMR file (see DemuxerFuzzRun.h).
#include "demux/amr/AmrDemuxer.h"
#include "fuzz/DemuxerFuzzRun.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return RunDemuxerOnBytes([](Tdemuxer* d) { return OpenAmrDemuxer(d) == 1; }, data, size);
}
