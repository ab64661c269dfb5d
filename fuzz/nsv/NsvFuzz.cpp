// Any bytes as a NSV file (see DemuxerFuzzRun.h).
#include "demux/nsv/NsvDemuxer.h"
#include "fuzz/DemuxerFuzzRun.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return RunDemuxerOnBytes([](Tdemuxer* d) { return OpenNsvDemuxer(d) == 1; }, data, size);
}
