// Any bytes as a RealMedia file (see DemuxerFuzzRun.h).
#include "demux/rm/RealDemuxer.h"
#include "fuzz/DemuxerFuzzRun.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return RunDemuxerOnBytes([](Tdemuxer* d) { return OpenRealDemuxer(d) == 1; }, data, size);
}
