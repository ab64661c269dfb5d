#pragma once
// The chunk scanner of a 'movi' list, as the index thread runs it: chunk after chunk through a
// window of at most 2 MiB, stepping into 'rec ' lists, resynchronising on the next plausible
// chunk id after damage, and waiting for data while a file is still being written.
#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>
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
  std::function<void(int ms)> wait;      // the pause before a look again (a sleep when not given)
};

inline constexpr int kUntilWoken = -1;

// What a reader thread does with the chunks it meets.
struct TAviDataScan {
  std::function<bool()> stopping;  // the thread is told to end
  // A seek waiting for this reader: true, with the chunk header to go on from.
  std::function<bool(std::int64_t& position)> takeSeek;
  std::function<bool(int number)> wanted;  // chunks of this stream are read
  // A chunk's data, read whole; position is its header's.
  std::function<void(int number, std::int64_t position, std::vector<std::uint8_t>& data)> deliver;
  // The first indexed chunk beyond a position, -1 when none: damage is jumped over through it.
  std::function<std::int64_t(std::int64_t position)> nextIndexed;
  std::function<void()> ended;  // the data is over (until a seek)
  std::function<void(std::int64_t position)> fetchFrom;  // a download goes on from there
  std::function<void(int ms)> wait;  // a pause that a seek or a stop cuts short (kUntilWoken: no limit)
  std::function<std::int64_t()> lastEnd;  // the end of the last 'movi' list of the file
  std::atomic<bool>* growing = nullptr;
};

class TAviChunkScanner {
 public:
  TAviChunkScanner(TStream& s, bool amv) : FStream(s), FAmv(amv) {}
  // Scans the list's chunks from start to end. A chunk at resumeAt was indexed before: the scan
  // starts there and does not report it again.
  void ScanForIndex(std::int64_t start, std::int64_t end, std::int64_t resumeAt, const TAviIndexScan& scan);
  // Reads the list's chunks for the pins from start on; past its end into the lists of later
  // RIFFs. Returns only when told to stop.
  void ScanForData(std::int64_t start, std::int64_t end, const TAviDataScan& scan);
  // Where in buf, from offset from on, the next plausible chunk id lies; -1 when none before limit.
  static std::int64_t FindChunkId(const std::uint8_t* buf, std::size_t len, std::size_t from, std::size_t limit);
  // The position the scan has reached.
  std::int64_t Reached() const { return FReached; }

 private:
  // The resync scan of the window [B, B + W) from offset O: the offset of the next plausible
  // chunk id, or -1 with limit the offset where the scan stopped.
  std::int64_t Resync(std::int64_t B, std::int64_t O, std::int64_t W, std::int64_t& limit);

  TStream& FStream;
  std::vector<std::uint8_t> FWindow;
  bool FAmv;
  std::int64_t FReached = 0;
};
