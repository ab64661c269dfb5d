/*
 * Checks the fixed-size block pool that packet records come from. Alloc hands out zeroed blocks,
 * first in address order from the current chunk and, once blocks have been released, from those,
 * latest first; DeAlloc gives a block back, and a new chunk opens when needed, up to MaxChunks.
 * The tests use small pools of their own, apart from the last, which looks at the shared
 * PacketPool.
 */
#include "demux/common/Demuxer.h"
#include "demux/common/PacketPool.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <set>
#include <thread>
#include <vector>

namespace {

bool allZero(const void* p, std::size_t n) {
  auto* b = static_cast<const std::uint8_t*>(p);
  return std::all_of(b, b + n, [](std::uint8_t x) { return x == 0; });
}

TEST(MemPool, SizeIsRoundedUpToWholeWords) {
  // Sizes go up to the next multiple of 4: 45 becomes 48, while 48 stays.
  EXPECT_EQ(TMemPool(45, 4).DataSize(), 48);
  EXPECT_EQ(TMemPool(48, 4).DataSize(), 48);
  EXPECT_EQ(TMemPool(1, 4).DataSize(), 4);
}

TEST(MemPool, FirstChunkGivesConsecutiveBlocksThenASecondChunkOpens) {
  TMemPool pool(45, 5);
  const auto* chunk = static_cast<const std::uint8_t*>(pool.Chunk(0));
  ASSERT_NE(chunk, nullptr);
  EXPECT_EQ(pool.Chunk(1), nullptr);
  for (int i = 0; i < 5; ++i) {
    auto* p = static_cast<std::uint8_t*>(pool.Alloc());
    EXPECT_EQ(p, chunk + i * pool.BlockStride());
    EXPECT_TRUE(allZero(p, 48));
    // Fills the whole rounded size, so a block that overlapped the next would fail its zero check.
    std::memset(p, 0xAB, 48);
    if (i == 4) {
      EXPECT_EQ(p + pool.BlockStride(), chunk + 5 * pool.BlockStride());
    }
  }
  void* sixth = pool.Alloc();
  ASSERT_NE(pool.Chunk(1), nullptr);
  EXPECT_EQ(sixth, pool.Chunk(1));
}

TEST(MemPool, ReleasedBlocksComeBackZeroedMostRecentFirst) {
  TMemPool pool(45, 8);
  void* a = pool.Alloc();
  void* b = pool.Alloc();
  std::memset(a, 0x11, 48);
  std::memset(b, 0x22, 48);
  pool.DeAlloc(a);
  pool.DeAlloc(b);
  EXPECT_EQ(pool.FreeCount(), 2);
  void* first = pool.Alloc();
  EXPECT_EQ(first, b);
  EXPECT_TRUE(allZero(first, 48));
  void* second = pool.Alloc();
  EXPECT_EQ(second, a);
  EXPECT_TRUE(allZero(second, 48));
  EXPECT_EQ(pool.FreeCount(), 0);
}

// With one block per chunk, MaxChunks allocations use up the pool. A refused Alloc leaves it
// usable: one released block can be handed out again.
TEST(MemPool, ExhaustedPoolAnswersNilUntilABlockIsReleased) {
  TMemPool pool(16, 1);
  std::vector<void*> blocks;
  for (int i = 0; i < TMemPool::MaxChunks; ++i) {
    blocks.push_back(pool.Alloc());
    ASSERT_NE(blocks.back(), nullptr) << "allocation " << i + 1;
  }
  EXPECT_EQ(std::set<void*>(blocks.begin(), blocks.end()).size(), blocks.size());
  EXPECT_EQ(pool.Alloc(), nullptr);
  EXPECT_EQ(pool.Alloc(), nullptr);
  pool.DeAlloc(blocks[7]);
  EXPECT_EQ(pool.Alloc(), blocks[7]);
  EXPECT_EQ(pool.Alloc(), nullptr);
}

TEST(MemPool, DeAllocOfNilChangesNothing) {
  TMemPool pool(16, 4);
  void* a = pool.Alloc();
  pool.DeAlloc(nullptr);
  EXPECT_EQ(pool.FreeCount(), 0);
  EXPECT_EQ(pool.Alloc(), static_cast<std::uint8_t*>(a) + pool.BlockStride());
}

TEST(MemPool, BlocksStayAlignedForRecordFields) {
  TMemPool pool(45, 16);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(reinterpret_cast<std::uintptr_t>(pool.Alloc()) % 8, 0u);
}

// Blocks arrive zeroed and each thread writes its nonzero number, so a value other than 0 on
// arrival, or a changed one after the yield, means two threads hold the same block. Each thread
// counts in its own element of clashes, so the counting needs no lock.
TEST(MemPool, ThreadsNeverShareABlock) {
  TMemPool pool(32, 64);
  constexpr int kThreads = 4, kRounds = 20000;
  std::vector<std::thread> threads;
  std::vector<int> clashes(kThreads, 0);
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < kRounds; ++i) {
        auto* p = static_cast<std::uint32_t*>(pool.Alloc());
        if (!p) continue;
        if (p[0] != 0) ++clashes[t];
        p[0] = std::uint32_t(t + 1);
        std::this_thread::yield();
        if (p[0] != std::uint32_t(t + 1)) ++clashes[t];
        pool.DeAlloc(p);
      }
    });
  for (auto& th : threads) th.join();
  for (int c : clashes) EXPECT_EQ(c, 0);
}

TEST(MemPool, PacketPoolHoldsOnePacketRecordPerBlock) {
  EXPECT_GE(PacketPool.DataSize(), std::int32_t(sizeof(Tdemux_packet)));
  EXPECT_EQ(PacketPool.BlocksPerChunk(), 20480);
}

}  // namespace
