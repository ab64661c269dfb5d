// Any bytes as a raw DV file (see DemuxerFuzzRun.h).
#include "demux/dv/RawDvDemuxer.h"
#include "fuzz/DemuxerFuzzRun.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return RunDemuxerOnBytes([](Tdemuxer* d) { return OpenRawDvDemuxer(d) == 1; }, data, size);
}
