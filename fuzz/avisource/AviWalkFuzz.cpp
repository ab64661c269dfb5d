// The AVI source's header walk over arbitrary bytes: headers, the index from the stored
// indexes and from the chunk scan (which must end on any bytes), a reader's walk (which must
// reach the end of the data), key-frame times and the header-list check.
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
    // A reader of every stream, jumping damage through the index of the first.
    bool ended = false;
    TAviDataScan scan;
    scan.stopping = [&] { return ended; };
    scan.takeSeek = [](std::int64_t&) { return false; };
    scan.wanted = [](int) { return true; };
    scan.deliver = [](int, std::int64_t, std::vector<std::uint8_t>&) {};
    scan.nextIndexed = [&](std::int64_t after) -> std::int64_t {
      if (streams.empty()) return -1;
      for (const TAVIIndexEntry& e : streams.front().index)
        if (e.Position > after) return e.Position;
      return -1;
    };
    scan.ended = [&] { ended = true; };
    scan.fetchFrom = [](std::int64_t) {};
    scan.wait = [](int) {};
    scan.lastEnd = [&] { return w.FTotalLastEnd; };
    TAVIHeaderWalk reader;
    reader.FIsAmv = w.FIsAmv;
    reader.ScanData(s, scan);
  }
  std::vector<std::int64_t> times;
  GetAVIKeyFrameTimes(&s, &times);
  s.Seek(12, soBeginning);
  CheckAVIHeaderList(s, std::int64_t(size));
  return 0;
}
