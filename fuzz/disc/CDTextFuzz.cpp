// CD-Text as a drive may hand it over: the first byte is the disc's last track, the rest the
// header and packs.
#include <cstddef>
#include <cstdint>
#include "sources/disc/CDText.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  ReadCDTextTables(data + 1, size - 1, data[0] % 100);
  return 0;
}
