// Any bytes as an MP4 file (see DemuxerFuzzRun.h).
#include "demux/mp4/MovDemuxer.h"
#include "fuzz/DemuxerFuzzRun.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return RunDemuxerOnBytes(OpenMovDemuxer, data, size, false);
}
