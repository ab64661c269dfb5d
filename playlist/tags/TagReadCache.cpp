/*
 * Serves small reads from 32 blocks of 16384 bytes, which are reused in turn, oldest load first.
 * Seek moves just FPosition; the source itself is positioned when a block is loaded or a large
 * read goes straight through, so its own position is left wherever the last such read ended.
 */
#include "playlist/tags/TagReadCache.h"
#include <algorithm>
#include <cstring>

namespace {
constexpr std::int64_t kBlock = 16384;
constexpr std::size_t kBlocks = 32;
constexpr std::int32_t kDirectRead = 65536;  // larger reads (pictures) bypass the blocks
}  // namespace

TTagReadCache::TTagReadCache(TStream& source) : FSource(source), FSize(std::max<std::int64_t>(source.GetSize(), 0)) {
  FBlocks.resize(kBlocks);
}

// The pointer holds until the next call, which may reload the same slot.
const QByteArray* TTagReadCache::block(std::int64_t index) {
  for (const TBlock& b : FBlocks)
    if (b.Index == index) return &b.Bytes;
  TBlock& b = FBlocks[FNext];
  FNext = (FNext + 1) % FBlocks.size();
  const std::int64_t at = index * kBlock;
  const std::int64_t size = std::min(kBlock, FSize - at);
  // Unmarked until loaded, so a failed load cannot be found later under the old index.
  b.Index = -1;
  b.Bytes.resize(qsizetype(std::max<std::int64_t>(size, 0)));
  if (size <= 0 || FSource.Seek(at, soBeginning) != at) return nullptr;
  std::int64_t done = 0;
  while (done < size) {
    const std::int32_t got = FSource.Read(b.Bytes.data() + done, std::int32_t(size - done));
    if (got <= 0) break;
    done += got;
  }
  // A short block keeps its real length, and Read stops at its end.
  b.Bytes.resize(qsizetype(done));
  b.Index = index;
  return &b.Bytes;
}

std::int32_t TTagReadCache::Read(void* buffer, std::int32_t count) {
  if (count <= 0 || FPosition >= FSize) return 0;
  count = std::int32_t(std::min<std::int64_t>(count, FSize - FPosition));
  if (count >= kDirectRead) {
    if (FSource.Seek(FPosition, soBeginning) != FPosition) return 0;
    const std::int32_t got = FSource.Read(buffer, count);
    if (got > 0) FPosition += got;
    return std::max(got, 0);
  }
  auto* out = static_cast<char*>(buffer);
  std::int32_t done = 0;
  while (done < count) {
    // 10 bytes at 16380 take 4 from block 0 and 6 from block 1.
    const QByteArray* b = block(FPosition / kBlock);
    const std::int64_t offset = FPosition % kBlock;
    if (!b || offset >= b->size()) break;
    const std::int32_t take = std::int32_t(std::min<std::int64_t>(count - done, b->size() - offset));
    std::memcpy(out + done, b->constData() + offset, std::size_t(take));
    done += take;
    FPosition += take;
  }
  return done;
}

std::int64_t TTagReadCache::Seek(std::int64_t offset, TSeekOrigin origin) {
  const std::int64_t base = origin == soBeginning ? 0 : origin == soCurrent ? FPosition : FSize;
  // A position past the end is allowed; Read then returns 0.
  FPosition = std::max<std::int64_t>(base + offset, 0);
  return FPosition;
}
