// The address lists over arbitrary bytes: every entry read has a section, and nothing crashes.
#include <cstddef>
#include <cstdint>
#include "playlist/window/URLListFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QList<TURLListSection> sections = ReadURLList(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
  for (const TURLListSection& s : sections)
    if (s.Name.isNull()) __builtin_trap();
  return 0;
}
