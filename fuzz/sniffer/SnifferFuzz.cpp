// Any bytes: the sniffer gives one of its codes, a FourCC only for AVI, never reads past the
// data, and answers the same through a small read buffer as over plain memory.
#include "demux/sniffer/ContainerSniffer.h"
#include "foundation/streams/BufferedStreamReader.h"
#include "platform/vcl/MemoryStream.h"
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TPointerStream plain(data, std::int64_t(size));
  QString fourcc;
  const std::int32_t code = DetectMediaFormat(&plain, fourcc);
  switch (code) {
    case 0: case 10: case 20: case 30: case 40: case 41: case 50:
    case 60: case 70: case 71: case 72: case 73: case 80:
      break;
    default:
      std::abort();
  }
  if (code == 60 ? fourcc.size() != 4 : !fourcc.isEmpty()) std::abort();
  if (plain.GetPosition() > std::int64_t(size)) std::abort();

  TBufferedStreamReader buffered(new TPointerStream(data, std::int64_t(size)), 7);
  QString fourcc2;
  if (DetectMediaFormat(&buffered, fourcc2) != code || fourcc2 != fourcc) std::abort();
  return 0;
}
