// A disc's information files as the check before the navigator reads them: the first two bytes
// give the length of the manager file, the rest is one title set's file.
#include <QByteArray>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include "platform/dvdcheck/DvdIfoCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::size_t split = std::min<std::size_t>(size - 2, std::size_t(data[0]) << 8 | data[1]) * 4;
  const auto* bytes = reinterpret_cast<const char*>(data + 2);
  const std::size_t rest = size - 2;
  const std::size_t vmg = std::min(split, rest);
  CheckDvdInformationFiles(QByteArray(bytes, qsizetype(vmg)), {QByteArray(bytes + vmg, qsizetype(rest - vmg))});
  return 0;
}
