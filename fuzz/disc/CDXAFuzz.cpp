// Raw sectors as a disc image member: the detection of the stream's start and type, then reads
// across the payload.
#include <cstddef>
#include <cstdint>
#include <vector>
#include "platform/vcl/MemoryStream.h"
#include "sources/disc/CDXAReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto* member = new TMemoryStream;
  member->Write(data, std::int32_t(size));
  TCDXAStream s;
  if (!s.Load(QStringLiteral("member"), member)) return 0;
  std::int64_t available = 0;
  const std::int64_t length = s.Size(available);
  std::vector<std::uint8_t> buffer(5000);
  for (std::int64_t pos = 0; pos < length; pos += 4999) {
    DWORD got = 0;
    if (s.SetPointer(pos) == S_OK) s.Read(buffer.data(), DWORD(buffer.size()), FALSE, got);
  }
  return 0;
}
