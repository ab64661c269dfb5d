// The export probe of plug-in folders over arbitrary file bytes: no read past the buffer, no
// hang, whatever the headers and tables claim.
#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include "platform/win32/ElfExports.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  ElfBytesExportSymbol(bytes, "winampDSPGetHeader2");
  ElfBytesExportSymbol(bytes, "zuvDSPGetHeader2");
  return 0;
}
