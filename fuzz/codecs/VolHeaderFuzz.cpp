// Any bytes after a layer start code: the parse fails or gives a size it read.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include "codecs/bitstream/Mpeg4VolHeader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TMpeg4VolInfo info{};
  if (ParseMPEG4VOLHeader(info, data, std::int32_t(size)) && (info.width <= 0 || info.height <= 0)) std::abort();
  return 0;
}
