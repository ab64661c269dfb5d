// The AVI source's header walk over arbitrary bytes: headers, the index from the stored
// indexes and from the chunk scan (which must end on any bytes), key-frame times and the
// header-list check.
#include <cstddef>
#include <cstdint>
#include "platform/vcl/MemoryStream.h"
#include "sources/avi/AviFileUtils.h"
#include "sources/avi/AviHeaderWalk.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TMemoryStream s;
  s.Write(data, std::int32_t(size));
  for (const bool amv : {false, true}) {
    s.Seek(0, soBeginning);
    TAVIHeaderWalk w;
    w.Process(s, amv);
    std::vector<TAVIPlayableStream> streams = w.PlayableStreams();
    w.BuildIndex(s, streams);
    w.ScanIndex(s, streams, [] { return false; }, nullptr);
  }
  std::vector<std::int64_t> times;
  GetAVIKeyFrameTimes(&s, &times);
  s.Seek(12, soBeginning);
  CheckAVIHeaderList(s, std::int64_t(size));
  return 0;
}
