#pragma once
// Which 512-byte blocks of a downloaded resource are in the cache: a bit each, in pages made
// as data arrives, so an announced size costs nothing until bytes come. One writer (the
// downloader) and any number of readers.
#include <atomic>
#include <cstdint>
#include <memory>

class TUrlBlockMap {
 public:
  static constexpr std::int64_t BlockSize = 512;
  // The largest resource a map is made for; a larger announced size is no real resource.
  static constexpr std::int64_t MaxResource = std::int64_t(1) << 46;

  explicit TUrlBlockMap(std::int64_t blocks);
  ~TUrlBlockMap();
  TUrlBlockMap(const TUrlBlockMap&) = delete;
  TUrlBlockMap& operator=(const TUrlBlockMap&) = delete;

  std::int64_t Blocks() const { return FBlocks; }
  bool Present(std::int64_t block) const;
  // Marks [from, to); the blocks newly marked.
  std::int64_t Mark(std::int64_t from, std::int64_t to);
  // Clears [from, to); the blocks that were marked.
  std::int64_t Clear(std::int64_t from, std::int64_t to);
  // Blocks marked.
  std::int64_t Count() const { return FCount.load(std::memory_order_relaxed); }
  // Of the first `groups` runs of 8 blocks (4 KiB), how many hold a marked block.
  std::int64_t GroupsWithData(std::int64_t groups) const;

 private:
  static constexpr std::int64_t kPageBytes = 65536;  // 256 MiB of the resource a page
  static constexpr std::int64_t kPageBlocks = kPageBytes * 8;
  std::atomic<std::uint8_t>* page(std::int64_t block) const;
  std::atomic<std::uint8_t>* makePage(std::int64_t block);

  std::int64_t FBlocks;
  std::unique_ptr<std::atomic<std::atomic<std::uint8_t>*>[]> FPages;
  std::atomic<std::int64_t> FCount{0};
};
