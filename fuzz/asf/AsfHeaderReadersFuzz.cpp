// Any bytes through the seek-mode and lyrics readers of the ASF header.
#include "demux/asf/AsfHeaderReaders.h"
#include "platform/vcl/MemoryStream.h"
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TMemoryStream s;
  s.Write(data, std::int32_t(size));
  GetAsfSeekMode(&s);
  QStringList lines;
  ReadAsfLyrics(&s, QString(), lines);
  return 0;
}
