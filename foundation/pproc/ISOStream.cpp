#include "foundation/pproc/ISOStream.h"

#include <cstring>
#include "foundation/pproc/PProcBindings.h"

bool IsISOMediaFile(const QString& path) {
  const QString p = path.toLower();
  for (const char* m : {"mpegav\\avseq", "mpeg2\\avseq", "mpegav\\music", "mpeg2\\music", ".avi", ".mpg"})
    if (p.contains(QLatin1String(m))) return true;
  return false;
}

TISOStream::TISOStream(void* aIso, std::int32_t index, std::int32_t israwsize)
    : FISO(aIso), FIndex(index), Fisrawsize(israwsize) {
  const TPProcBindings& b = PProcBindings();
  std::uint8_t record[1088] = {};
  if (b.GetFileRecord) b.GetFileRecord(aIso, record, index);
  std::int32_t size;
  std::memcpy(&size, record + 1048, 4);
  FSize = size;
  char16_t name[260];
  std::memcpy(name, record + 520, sizeof name);
  name[259] = 0;
  FName = QString::fromUtf16(name);
  // A damaged image may claim more than it holds: its last 256 KiB are not trusted.
  FPhySize = b.GetPhySile ? b.GetPhySile(aIso) - 0x40000 : 0;
  if (FPhySize < 0) FPhySize = 0;
  if (israwsize && b.GetBlockSize) FSize = b.GetBlockSize(aIso, index);
  if (FSize < 0) FSize = 0;
}

// The bytes the library delivered, not the count asked for: a short read is the end.
std::int32_t TISOStream::Read(void* buffer, std::int32_t count) {
  const TPProcBindings& b = PProcBindings();
  if (!b.ReadArchiveData || count <= 0) return 0;
  const std::int32_t got = b.ReadArchiveData(FISO, FIndex, FPosition, count, buffer, Fisrawsize);
  if (got <= 0) return 0;
  FPosition += got;
  Clamp();
  return got;
}

std::int64_t TISOStream::Seek(std::int64_t offset, TSeekOrigin origin) {
  if (origin == soBeginning) FPosition = offset;
  else if (origin == soCurrent) FPosition += offset;
  else FPosition = FSize + offset;
  Clamp();
  return FPosition;
}
