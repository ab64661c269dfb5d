// Any bytes as a plain RealAudio file (see DemuxerFuzzRun.h).
#include "demux/rm/RealAudioDemuxer.h"
#include "fuzz/DemuxerFuzzRun.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return RunDemuxerOnBytes([](Tdemuxer* d) { return OpenRealAudioDemuxer(d) == 1; }, data, size);
}
