#pragma once
// Read-only stream that reads another stream (owned) ahead on its own thread into two
// rotating buffers. One reader at a time.
#include "platform/vcl/Stream.h"
#include "platform/win32/WinTypes.h"
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

class TCachedStream : public TStream {
 public:
  TCachedStream(TStream* Stream, std::int32_t CacheSize, HWND hWnd);
  ~TCachedStream() override;
  TCachedStream(const TCachedStream&) = delete;
  TCachedStream& operator=(const TCachedStream&) = delete;

  // Bytes already in buffer 1 (or in the first half of buffer 2) are copied without the lock.
  std::int32_t Read(void* Buffer, std::int32_t Count) override {
    const std::int64_t off = FPosition - FCacheStreamPos.load(std::memory_order_relaxed);
    if (Count > 0 && off >= 0) {
      if (off + Count <= FCacheFilledPos1.load(std::memory_order_acquire)) {
        std::memcpy(Buffer, FCacheBuf1 + off, std::size_t(Count));
        FPosition += Count;
        return Count;
      }
      const std::int64_t off2 = off - FCacheSize;
      if (off2 >= 0 && off2 + Count < FCacheSize / 2 &&
          off2 + Count <= FCacheFilledPos2.load(std::memory_order_acquire)) {
        std::memcpy(Buffer, FCacheBuf2 + off2, std::size_t(Count));
        FPosition += Count;
        return Count;
      }
    }
    return ReadWaiting(static_cast<std::uint8_t*>(Buffer), Count);
  }
  std::int32_t Write(const void* Buffer, std::int32_t Count) override;
  std::int64_t Seek(std::int64_t Offset, TSeekOrigin Origin) override;
  std::int64_t GetSize() override;

  std::int32_t CacheSize() const { return FCacheSize; }

  // Where "Streamming Cache is error!!" goes (a message box in the program; tests record it).
  using TCacheErrorHandler = void (*)(const QString& text, const QString& caption);
  static void SetCacheErrorHandler(TCacheErrorHandler handler);

  static constexpr std::int32_t CacheUnit = 32768;

 protected:
  // False in network streams of the demuxer layer: reads outside the cache wait instead.
  bool FUsingDirectRead = true;
  // For seeks of streams that cannot move their source: the oldest position still cached, the
  // position, and a move to a target within what is cached or still to come (the end flag
  // cleared).
  std::int64_t OldestCachedPos() const { return FCacheStreamPos.load(); }
  std::int64_t Position() const { return FPosition; }
  void MoveWithinCache(std::int64_t target);

 private:
  void ThreadExecute();
  bool FillStep();
  std::int32_t ReadWaiting(std::uint8_t* dst, std::int32_t Count);
  std::int32_t DirectRead(std::uint8_t* dst, std::int32_t Count);
  void RestartCacheAt(std::int64_t pos);  // under FLock
  void RefreshSize();
  void WaitForData(std::int32_t ms, std::int32_t filled1, std::int32_t filled2);
  bool AtEnd() const { return FEof.load() || FThreadFailed.load(); }

  TStream* FStream;
  std::int32_t FCacheSize;
  std::uint8_t* FCacheBuf1 = nullptr;
  std::uint8_t* FCacheBuf2 = nullptr;
  // Changed only by the reading side (under FLock); the thread only appends to the fill counts.
  std::atomic<std::int64_t> FCacheStreamPos{0};
  std::atomic<std::int32_t> FCacheFilledPos1{0};
  std::atomic<std::int32_t> FCacheFilledPos2{0};
  std::int64_t FPosition = 0;
  std::thread FThreadHan;
  std::atomic<bool> FThreadRunning{false};
  std::atomic<bool> FEof{false};
  std::atomic<bool> FThreadFailed{false};
  std::mutex FLock;
  std::condition_variable FDataArrived;  // thread -> reader
  std::condition_variable FRoomMade;     // reader -> thread
  std::int64_t FSize = 0;
  std::uint32_t FOldClock = 0;
  HWND FHandle;
};
