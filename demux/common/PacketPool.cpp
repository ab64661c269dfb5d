#include "demux/common/PacketPool.h"
#include "demux/common/Demuxer.h"
#include <cstdlib>
#include <cstring>
#include <new>

namespace {
// The link behind each block holds a pointer, and blocks keep 8-byte alignment so that
// records with Int64 and Double fields can live in them.
std::size_t strideFor(std::int32_t dataSize) {
  const std::size_t raw = std::size_t(dataSize) + sizeof(void*);
  return (raw + 7) & ~std::size_t(7);
}
}  // namespace

TMemPool::TMemPool(std::int32_t Size, std::int32_t Length)
    : FLength(Length < 1 ? 1 : Length), FDataSize(std::int32_t((std::int64_t(Size < 0 ? 0 : Size) + 3) & ~3LL)),
      FStride(strideFor(FDataSize)) {
  FBlock = static_cast<std::uint8_t*>(std::malloc(std::size_t(FLength) * FStride));
  if (!FBlock) throw std::bad_alloc();
  FMemory[0] = FBlock;
}

TMemPool::~TMemPool() {
  for (auto*& chunk : FMemory) {
    std::free(chunk);
    chunk = nullptr;
  }
}

std::uint8_t*& TMemPool::linkOf(std::uint8_t* block) const {
  return *reinterpret_cast<std::uint8_t**>(block + FStride - sizeof(void*));
}

void* TMemPool::Alloc() {
  std::lock_guard lock(FLock);
  if (FnInters >= 1) {
    std::uint8_t* p = FpInters;
    FpInters = linkOf(p);
    --FnInters;
    std::memset(p, 0, std::size_t(FDataSize));
    return p;
  }
  if (FIndex >= FLength || !FBlock) {
    int slot = 0;
    for (int i = 1; i < MaxChunks; ++i)
      if (!FMemory[i]) {
        slot = i;
        break;
      }
    // All chunks cut: the pool stays full until blocks come back.
    if (slot == 0) {
      FBlock = FMemory[MaxChunks - 1];
      return nullptr;
    }
    FBlock = static_cast<std::uint8_t*>(std::malloc(std::size_t(FLength) * FStride));
    if (!FBlock) return nullptr;
    FMemory[slot] = FBlock;
    FIndex = 0;
  }
  std::uint8_t* p = FBlock + std::size_t(FIndex) * FStride;
  ++FIndex;
  std::memset(p, 0, std::size_t(FDataSize));
  return p;
}

void TMemPool::DeAlloc(void* p) {
  if (!p) return;
  std::lock_guard lock(FLock);
  auto* block = static_cast<std::uint8_t*>(p);
  linkOf(block) = FpInters;
  FpInters = block;
  ++FnInters;
}

// Constructed before ordinary static objects, so that a demuxer made during another
// module's start-up already finds the pool.
__attribute__((init_priority(200))) TMemPool PacketPool(std::int32_t(sizeof(Tdemux_packet)), 20480);
