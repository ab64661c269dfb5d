// Any bytes as an ASF file (see DemuxerFuzzRun.h).
#include "demux/asf/AsfDemuxer.h"
#include "fuzz/DemuxerFuzzRun.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return RunDemuxerOnBytes([](Tdemuxer* d) { return OpenAsfDemuxer(d) == 1; }, data, size);
}
