#pragma once
// The chunk scanner of a 'movi' list, as the index thread runs it: chunk after chunk through a
// window of at most 2 MiB, stepping into 'rec ' lists, resynchronising on the next plausible
// chunk id after damage, and waiting for data while a file is still being written.
#include <atomic>
#include <cstdint>
#include <functional>
#include "platform/vcl/Stream.h"

// The first video chunk decides which bytes mark a key frame.
class TAviKeyFrameSignature {
 public:
  // first: the chunk's first four data bytes, little-endian.
  bool IsKeyFrame(std::uint32_t size, std::uint32_t first);
  int Type() const { return FType; }

 private:
  int FType = -1;
};

struct TAviIndexScan {
  std::function<bool()> stopping;  // the thread is told to end
  // A chunk of a stream (number from its id): its header's position, data size and first bytes.
  std::function<void(int number, std::int64_t position, std::uint32_t size, std::uint32_t first)> chunk;
  std::atomic<bool>* growing = nullptr;  // growing-file mode: missing data is waited for
};

class TAviChunkScanner {
 public:
  TAviChunkScanner(TStream& s, bool amv) : FStream(s), FAmv(amv) {}
  // Scans the list's chunks from start to end. A chunk at resumeAt was indexed before: the scan
  // starts there and does not report it again.
  void ScanForIndex(std::int64_t start, std::int64_t end, std::int64_t resumeAt, const TAviIndexScan& scan);
  // Where in buf, from offset from on, the next plausible chunk id lies; -1 when none before limit.
  static std::int64_t FindChunkId(const std::uint8_t* buf, std::size_t len, std::size_t from, std::size_t limit);
  // The position the scan has reached.
  std::int64_t Reached() const { return FReached; }

 private:
  TStream& FStream;
  bool FAmv;
  std::int64_t FReached = 0;
};
