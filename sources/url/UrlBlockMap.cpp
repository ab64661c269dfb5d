/*
 * Keeps one bit per block in pages of atomic bytes, where a null page stands for a range with
 * nothing marked. Mark and Clear change the bits and then the total, while Present and
 * GroupsWithData read the same pages without a lock. Pages are freed only in the destructor, so a
 * page pointer a reader has fetched stays valid as long as the map does.
 */
#include "sources/url/UrlBlockMap.h"
#include <algorithm>

// FBlocks must stay declared before FPages, whose size is computed from it. The clamp turns a
// negative count into 0 and bounds the table at 262145 pointers.
TUrlBlockMap::TUrlBlockMap(std::int64_t blocks)
    : FBlocks(std::clamp<std::int64_t>(blocks, 0, MaxResource / BlockSize + 16)),
      FPages(new std::atomic<std::atomic<std::uint8_t>*>[std::size_t(FBlocks / kPageBlocks + 1)]) {
  for (std::int64_t i = 0; i <= FBlocks / kPageBlocks; ++i) FPages[std::size_t(i)].store(nullptr);
}

TUrlBlockMap::~TUrlBlockMap() {
  for (std::int64_t i = 0; i <= FBlocks / kPageBlocks; ++i) delete[] FPages[std::size_t(i)].load();
}

// Does no range check: the callers keep block within 0 and FBlocks. The acquire pairs with the
// release in makePage, so a reader that sees the pointer also sees the zeroed bytes.
std::atomic<std::uint8_t>* TUrlBlockMap::page(std::int64_t block) const {
  return FPages[std::size_t(block / kPageBlocks)].load(std::memory_order_acquire);
}

// The test and the store are separate steps, so two threads marking at once could each make a page
// and lose one; this holds only with a single writer.
std::atomic<std::uint8_t>* TUrlBlockMap::makePage(std::int64_t block) {
  std::atomic<std::uint8_t>* p = page(block);
  if (p) return p;
  p = new std::atomic<std::uint8_t>[std::size_t(kPageBytes)];
  for (std::int64_t i = 0; i < kPageBytes; ++i) p[i].store(0, std::memory_order_relaxed);
  FPages[std::size_t(block / kPageBlocks)].store(p, std::memory_order_release);
  return p;
}

bool TUrlBlockMap::Present(std::int64_t block) const {
  if (block < 0 || block >= FBlocks) return false;
  const std::atomic<std::uint8_t>* p = page(block);
  const std::int64_t bit = block % kPageBlocks;
  // Block 524298 is bit 10 of page 1, so byte 1, bit 2.
  return p && (p[bit / 8].load(std::memory_order_acquire) >> (bit % 8)) & 1;
}

std::int64_t TUrlBlockMap::Mark(std::int64_t from, std::int64_t to) {
  from = std::max<std::int64_t>(from, 0);
  to = std::min(to, FBlocks);
  std::int64_t added = 0;
  for (std::int64_t b = from; b < to; ++b) {
    std::atomic<std::uint8_t>* p = makePage(b);
    const std::int64_t bit = b % kPageBlocks;
    const auto mask = std::uint8_t(1u << (bit % 8));
    // fetch_or returns the old byte, so a block marked before is not counted again: [2, 6) and
    // then [0, 4) adds 4 and then 2.
    if (!(p[bit / 8].fetch_or(mask, std::memory_order_release) & mask)) ++added;
  }
  FCount.fetch_add(added, std::memory_order_relaxed);
  return added;
}

std::int64_t TUrlBlockMap::Clear(std::int64_t from, std::int64_t to) {
  from = std::max<std::int64_t>(from, 0);
  to = std::min(to, FBlocks);
  std::int64_t removed = 0;
  for (std::int64_t b = from; b < to;) {
    std::atomic<std::uint8_t>* p = page(b);
    const std::int64_t pageEnd = std::min(to, (b / kPageBlocks + 1) * kPageBlocks);
    if (!p) {
      b = pageEnd;  // nothing ever arrived here
      continue;
    }
    for (; b < pageEnd; ++b) {
      const std::int64_t bit = b % kPageBlocks;
      std::atomic<std::uint8_t>& cell = p[bit / 8];
      // Skips only when all 8 bits lie inside the range; the loop's own ++b makes the eighth step.
      if (bit % 8 == 0 && b + 8 <= pageEnd && cell.load(std::memory_order_relaxed) == 0) {
        b += 7;  // a whole empty byte
        continue;
      }
      const auto mask = std::uint8_t(1u << (bit % 8));
      if (cell.fetch_and(std::uint8_t(~mask), std::memory_order_release) & mask) ++removed;
    }
  }
  FCount.fetch_sub(removed, std::memory_order_relaxed);
  return removed;
}

std::int64_t TUrlBlockMap::GroupsWithData(std::int64_t groups) const {
  // Rounded up so that a short last group counts: 20 blocks make 3 groups.
  groups = std::min(groups, (FBlocks + 7) / 8);
  std::int64_t n = 0;
  for (std::int64_t g = 0; g < groups;) {
    const std::int64_t block = g * 8;
    const std::atomic<std::uint8_t>* p = page(block);
    // A byte holds exactly one group, so a page spans kPageBytes groups.
    const std::int64_t pageEnd = std::min(groups, (block / kPageBlocks + 1) * kPageBytes);
    if (!p) {
      g = pageEnd;
      continue;
    }
    for (; g < pageEnd; ++g)
      if (p[g % kPageBytes].load(std::memory_order_relaxed)) ++n;
  }
  return n;
}
