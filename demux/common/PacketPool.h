#pragma once
// Fixed-size blocks cut from a few large chunks, so that the high rate of packet records a
// playing file creates never reaches the general heap. Payload buffers are not pooled.
#include <cstddef>
#include <cstdint>
#include <mutex>

class TMemPool {
 public:
  static constexpr int MaxChunks = 31;

  // Size: usable bytes per block (rounded up to a multiple of 4); Length: blocks per chunk.
  TMemPool(std::int32_t Size, std::int32_t Length);
  ~TMemPool();
  TMemPool(const TMemPool&) = delete;
  TMemPool& operator=(const TMemPool&) = delete;

  // A block whose DataSize() bytes are zero, or nullptr when none can be had.
  void* Alloc();
  // Returns a block to the free list; nullptr is ignored. Each block goes back exactly once.
  void DeAlloc(void* p);

  std::int32_t DataSize() const { return FDataSize; }
  // Distance between neighbouring blocks of a chunk: the data, then the free-list link.
  std::size_t BlockStride() const { return FStride; }
  std::int32_t BlocksPerChunk() const { return FLength; }
  // Chunk i (0..MaxChunks-1), nullptr while unused.
  const void* Chunk(int i) const { return FMemory[i]; }
  std::int32_t FreeCount() const { return FnInters; }

 private:
  std::uint8_t*& linkOf(std::uint8_t* block) const;

  std::uint8_t* FBlock = nullptr;
  std::uint8_t* FpInters = nullptr;
  std::int32_t FnInters = 0;
  std::int32_t FIndex = 0;
  std::int32_t FLength;
  std::int32_t FDataSize;
  std::size_t FStride;
  std::mutex FLock;
  std::uint8_t* FMemory[MaxChunks] = {};
};

// The one pool every demuxer takes its Tdemux_packet records from (blocks of one record,
// 20480 blocks per chunk); it lives from start-up to exit.
extern TMemPool PacketPool;
