// Archive bytes from the fuzzer: listing and extracting every entry must never crash, hang or
// allocate without bound.
#include "foundation/strings/MyWideStrings.h"
#include "foundation/zip/UnZipManager.h"
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TPointerStream stream(data, std::int64_t(size));
  TUnZipManager zip;
  if (!zip.OpenZipStream(&stream)) return 0;
  TMyWideStrings names;
  zip.GetFileList(names, false);
  for (std::int32_t i = 0; i < zip.GetFileCount() && i < 64; ++i) zip.GetTempStreamByIndex(i);
  zip.IsFileExist(QStringLiteral(".ini"));
  zip.GetTempStreamByFileName(QStringLiteral("SKIN\\MAIN.BMP"));
  return 0;
}
