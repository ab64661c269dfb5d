#pragma once
// A read-only view of a stream that keeps the blocks it read, so that the chain of readers a
// file passes through reads each part of it from the disk once.
#include <QByteArray>
#include <cstdint>
#include <vector>
#include "platform/vcl/Stream.h"

class TTagReadCache : public TStream {
 public:
  explicit TTagReadCache(TStream& source);
  std::int32_t Read(void* buffer, std::int32_t count) override;
  std::int32_t Write(const void*, std::int32_t) override { return 0; }
  std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
  std::int64_t GetSize() override { return FSize; }

 private:
  const QByteArray* block(std::int64_t index);
  TStream& FSource;
  std::int64_t FSize = 0, FPosition = 0;
  struct TBlock {
    std::int64_t Index = -1;
    QByteArray Bytes;
  };
  std::vector<TBlock> FBlocks;
  std::size_t FNext = 0;  // the block replaced next
};
