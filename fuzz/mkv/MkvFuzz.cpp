// Any bytes as a Matroska file (see DemuxerFuzzRun.h).
#include "demux/mkv/MkvDemuxer.h"
#include "fuzz/DemuxerFuzzRun.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return RunDemuxerOnBytes(OpenMkvDemuxer, data, size);
}
