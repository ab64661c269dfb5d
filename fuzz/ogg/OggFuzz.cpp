// Any bytes as an Ogg file (see DemuxerFuzzRun.h).
#include "demux/ogg/OggDemuxer.h"
#include "fuzz/DemuxerFuzzRun.h"
#include "outside/audiolibs/AudioLibraryModules.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  RegisterAudioLibraryModules();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return RunDemuxerOnBytes([](Tdemuxer* d) { return OpenOggDemuxer(d) == 1; }, data, size);
}
