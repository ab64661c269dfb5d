// How well an ASF file seeks, from its top-level objects: a simple index, or a single codec
// whose data runs to the end of the file, lets it be sought.
#include "demux/asf/AsfGuids.h"
#include "demux/asf/AsfHeaderReaders.h"
#include "demux/common/StreamReaders.h"
#include "foundation/streams/MyWideFileStream.h"
#include "platform/vcl/HandleStream.h"
#include <memory>

namespace {
constexpr int kTopLevelObjects = 6;

bool readObjectHeader(TStream* s, std::int64_t at, std::uint8_t (&head)[24], std::uint64_t& size) {
  if (!StreamSeek(s, at) || StreamRead(s, head, 24) != 24) return false;
  size = ReadQwordLE(head + 16);
  return true;
}

// The entry count of the header's codec list, or -1; false on a short read.
bool codecEntries(TStream* s, std::int64_t headerEnd, std::int64_t& entries) {
  std::uint8_t count[6];
  if (StreamRead(s, count, 6) != 6) return false;
  const std::uint32_t objects = ReadDwordLE(count);
  std::int64_t at = 30;
  for (std::uint32_t i = 0; i < objects && at < headerEnd; ++i) {
    std::uint8_t head[24];
    std::uint64_t size = 0;
    if (!readObjectHeader(s, at, head, size)) return false;
    if (asf::IsGuid(head, asf::CodecList)) {
      std::uint8_t body[20];
      if (StreamRead(s, body, 20) != 20) return false;
      entries = ReadDwordLE(body + 16);
    }
    if (size < 24) return true;
    at += std::int64_t(size);
  }
  return true;
}
}  // namespace

int GetAsfSeekMode(TStream* s) {
  if (!s) return 0;
  const std::int64_t fileSize = s->GetSize();
  std::int64_t at = 0, entries = -1;
  int mode = 0;
  for (int n = 0; n < kTopLevelObjects; ++n) {
    std::uint8_t head[24];
    std::uint64_t size = 0;
    if (!readObjectHeader(s, at, head, size)) break;
    if (size > std::uint64_t(INT64_MAX - at)) break;
    if (n == 0) {
      if (!asf::IsGuid(head, asf::Header)) return 0;
      mode = 1;
      if (!codecEntries(s, std::int64_t(size), entries)) return mode;
    } else if ((entries == 1 && at + std::int64_t(size) == fileSize) || asf::IsGuid(head, asf::SimpleIndex)) {
      return 2;
    }
    if (size < 24) break;
    at += std::int64_t(size);
  }
  return mode;
}

int GetAsfFileSeekMode(const QString& fileName) {
  std::unique_ptr<TStream> s;
  try {
    s = std::make_unique<TMyWideFileStream>(fileName, fmOpenRead | fmShareDenyNone);
  } catch (...) {
    return -1;
  }
  return GetAsfSeekMode(s.get());
}
