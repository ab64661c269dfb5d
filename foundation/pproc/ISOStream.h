#pragma once
// A read-only stream over one member of a disc image opened through the archive interface
// (cooked 2048-byte sectors, or raw 2352-byte sectors for the CDXA reader).
#include <QString>
#include "platform/vcl/Stream.h"

// Whether a member of a disc image is one the player plays (video CD tracks, AVI, MPEG).
bool IsISOMediaFile(const QString& path);

class TISOStream : public TStream {
 public:
  // LoadPProcDLL must have bound the archive interface; aIso stays the caller's.
  TISOStream(void* aIso, std::int32_t index, std::int32_t israwsize);
  std::int32_t Read(void* buffer, std::int32_t count) override;
  std::int32_t Write(const void*, std::int32_t) override { return 0; }
  std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
  std::int64_t GetSize() override { return std::min(FSize, FPhySize); }
  // The member's name from its directory record.
  QString Name() const { return FName; }

 private:
  void Clamp() { FPosition = FPosition < 0 ? 0 : FPosition > FSize ? FSize : FPosition; }
  void* FISO;
  std::int64_t FSize = 0;
  std::int64_t FPosition = 0;
  std::int32_t FIndex;
  std::int32_t Fisrawsize;
  std::int64_t FPhySize = 0;
  QString FName;
};
