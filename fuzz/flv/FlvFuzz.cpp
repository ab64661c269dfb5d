// Any bytes as an FLV file (see DemuxerFuzzRun.h).
#include "demux/flv/FlvDemuxer.h"
#include "fuzz/DemuxerFuzzRun.h"


extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return RunDemuxerOnBytes([](Tdemuxer* d) { return OpenFlvDemuxer(d) == 1; }, data, size);
}
