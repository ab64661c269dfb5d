#include "foundation/streams/CachedStream.h"
#include "foundation/streams/StreamClock.h"
#include "foundation/streams/StreamPositions.h"
#include <QDebug>
#include <algorithm>
#include <chrono>
#include <new>

namespace {
constexpr std::int32_t FillPiece = 32768;  // the lock is held for one piece at a time

void defaultCacheErrorHandler(const QString& text, const QString& caption) {
  qWarning().noquote() << caption << text;
}
std::atomic<TCachedStream::TCacheErrorHandler> cacheErrorHandler{defaultCacheErrorHandler};
}  // namespace

void TCachedStream::SetCacheErrorHandler(TCacheErrorHandler handler) {
  cacheErrorHandler.store(handler ? handler : defaultCacheErrorHandler);
}

TCachedStream::TCachedStream(TStream* Stream, std::int32_t CacheSize, HWND hWnd)
    : FStream(Stream), FCacheSize(CacheSize / CacheUnit * CacheUnit), FHandle(hWnd) {
  try {
    FSize = FStream->GetSize();
    // The thread reads on from where the wrapped stream stands; that must be cache position 0.
    FStream->Seek(0, soBeginning);
    if (FCacheSize > 0) {
      FCacheBuf1 = new (std::nothrow) std::uint8_t[std::size_t(FCacheSize)];
      FCacheBuf2 = new (std::nothrow) std::uint8_t[std::size_t(FCacheSize)];
    }
    if (!FCacheBuf1 || !FCacheBuf2) throw EOutOfMemory(QStringLiteral("Out of memory!"));
  } catch (...) {
    delete[] FCacheBuf1;
    delete[] FCacheBuf2;
    delete FStream;
    throw;
  }
  FOldClock = StreamTickCount();
  FThreadRunning = true;
  FThreadHan = std::thread([this] { ThreadExecute(); });
}

TCachedStream::~TCachedStream() {
  {
    std::lock_guard lock(FLock);
    FThreadRunning = false;
  }
  FRoomMade.notify_all();
  if (FThreadHan.joinable()) FThreadHan.join();
  delete[] FCacheBuf1;
  delete[] FCacheBuf2;
  delete FStream;
}

std::int32_t TCachedStream::Write(const void*, std::int32_t) { return 0; }

// One step of the read-ahead; false when there was nothing to do.
bool TCachedStream::FillStep() {
  auto fill = [this](std::uint8_t* buf, std::atomic<std::int32_t>& filled) {
    const std::int32_t have = filled.load(std::memory_order_relaxed);
    const std::int32_t want = std::min(FCacheSize - have, FillPiece);
    const std::int32_t got = std::clamp(FStream->Read(buf + have, want), 0, want);
    filled.store(have + got, std::memory_order_release);
    if (got == 0) FEof = true;
  };
  if (FEof) return false;
  if (FCacheFilledPos1.load(std::memory_order_relaxed) < FCacheSize) {
    fill(FCacheBuf1, FCacheFilledPos1);
  } else if (FCacheFilledPos2.load(std::memory_order_relaxed) < FCacheSize) {
    fill(FCacheBuf2, FCacheFilledPos2);
  } else {
    return false;
  }
  return true;
}

void TCachedStream::ThreadExecute() {
  std::unique_lock lock(FLock);
  while (FThreadRunning) {
    bool worked;
    try {
      worked = FillStep();
    } catch (...) {
      // A reader must not wait for bytes that will never come.
      FThreadFailed = true;
      FDataArrived.notify_all();
      return;
    }
    FDataArrived.notify_all();
    if (worked) {
      // Let the reader in between pieces.
      lock.unlock();
      std::this_thread::yield();
      lock.lock();
    } else {
      // Full or at the end: sleep until the reader makes room or seeks (the lock is free meanwhile).
      FRoomMade.wait_for(lock, std::chrono::milliseconds(10));
    }
  }
}

void TCachedStream::RefreshSize() {
  if (!StreamSizeRefreshDue(FOldClock)) return;
  std::lock_guard lock(FLock);
  FSize = FStream->GetSize();
}

std::int64_t TCachedStream::GetSize() {
  RefreshSize();
  return FSize;
}

void TCachedStream::RestartCacheAt(std::int64_t pos) {
  FCacheStreamPos.store(pos, std::memory_order_relaxed);
  FStream->Seek(pos, soBeginning);
  FCacheFilledPos1.store(0, std::memory_order_relaxed);
  FCacheFilledPos2.store(0, std::memory_order_relaxed);
}

std::int64_t TCachedStream::Seek(std::int64_t Offset, TSeekOrigin Origin) {
  RefreshSize();
  const std::int64_t target = std::clamp<std::int64_t>(SeekTarget(Offset, Origin, FPosition, FSize), 0, FSize);
  const std::int64_t start = FCacheStreamPos.load(std::memory_order_relaxed);
  const std::int64_t end = start + FCacheFilledPos1.load() + FCacheFilledPos2.load();
  bool wake = false;
  if (target < start || target > end) {
    std::lock_guard lock(FLock);
    RestartCacheAt(target);
    wake = true;
  }
  FPosition = target;
  if (FEof) {
    // Under the lock, so a fill step that is under way cannot set it again behind the seek.
    std::lock_guard lock(FLock);
    FEof = false;
    wake = true;
  }
  // Only when there is new work: position queries must not cost the thread a wake-up.
  if (wake) FRoomMade.notify_all();
  return target;
}

void TCachedStream::MoveWithinCache(std::int64_t target) {
  FPosition = target;
  std::lock_guard lock(FLock);
  FEof = false;
  FRoomMade.notify_all();
}

void TCachedStream::WaitForData(std::int32_t ms, std::int32_t filled1, std::int32_t filled2) {
  std::unique_lock lock(FLock);
  FDataArrived.wait_for(lock, std::chrono::milliseconds(ms), [&] {
    return AtEnd() || FCacheFilledPos1.load() != filled1 || FCacheFilledPos2.load() != filled2;
  });
}

std::int32_t TCachedStream::DirectRead(std::uint8_t* dst, std::int32_t Count) {
  std::lock_guard lock(FLock);
  RestartCacheAt(FPosition);
  const std::int32_t got = std::clamp(FStream->Read(dst, Count), 0, Count);
  if (got <= FCacheSize) {
    std::memcpy(FCacheBuf1, dst, std::size_t(got));
    FCacheFilledPos1.store(got, std::memory_order_release);
    FPosition += got;
  } else {
    // More than a buffer came: the cache restarts where the wrapped stream now stands,
    // so the read-ahead stays in line with the buffers.
    FPosition += got;
    FCacheStreamPos.store(FPosition, std::memory_order_relaxed);
  }
  FRoomMade.notify_all();
  return got;
}

std::int32_t TCachedStream::ReadWaiting(std::uint8_t* dst, std::int32_t Count) {
  std::int32_t result = 0;
  if (Count <= 0) return 0;
  // Copies what buffer buf holds from off on; true when the request is complete.
  auto copyFrom = [&](const std::uint8_t* buf, std::int64_t off, std::int32_t filled) {
    const std::int32_t n = std::int32_t(std::min<std::int64_t>(filled - off, Count - result));
    std::memcpy(dst + result, buf + off, std::size_t(n));
    result += n;
    FPosition += n;
    return result == Count;
  };
  for (;;) {
    const std::int64_t start = FCacheStreamPos.load(std::memory_order_relaxed);
    const std::int32_t filled1 = FCacheFilledPos1.load(std::memory_order_acquire);
    const std::int32_t filled2 = FCacheFilledPos2.load(std::memory_order_acquire);
    if (start + filled1 + filled2 < FPosition) {
      if (AtEnd()) return result;
      if (FUsingDirectRead) {
        // The reader is past all cached bytes: read ahead from here instead.
        std::lock_guard lock(FLock);
        RestartCacheAt(FPosition);
        FRoomMade.notify_all();
      } else {
        WaitForData(10, filled1, filled2);
      }
      continue;
    }
    if (FPosition < start) {
      if (FUsingDirectRead) return result + DirectRead(dst + result, Count - result);
      cacheErrorHandler.load()(QStringLiteral("Streamming Cache is error!!"), QStringLiteral("Error"));
      return result;
    }
    const std::int64_t off = FPosition - start;
    if (off < FCacheSize) {
      if (off < filled1) {
        if (copyFrom(FCacheBuf1, off, filled1)) return result;
      } else {
        if (AtEnd()) return result;
        WaitForData(1, filled1, filled2);
      }
      continue;
    }
    const std::int64_t off2 = off - FCacheSize;
    if (off2 >= FCacheSize) {
      if (FUsingDirectRead) return result + DirectRead(dst + result, Count - result);
      WaitForData(10, filled1, filled2);
      if (AtEnd()) return result;
      continue;
    }
    bool complete = false;
    if (off2 < filled2) {
      complete = copyFrom(FCacheBuf2, off2, filled2);
    } else {
      if (AtEnd()) return result;
      WaitForData(1, filled1, filled2);
    }
    // Past the middle of buffer 2: buffer 1's bytes are dropped and its memory follows buffer 2.
    if (FPosition - start - FCacheSize >= FCacheSize / 2) {
      std::lock_guard lock(FLock);
      FCacheStreamPos.store(start + FCacheSize, std::memory_order_relaxed);
      std::swap(FCacheBuf1, FCacheBuf2);
      FCacheFilledPos1.store(FCacheFilledPos2.load(std::memory_order_relaxed), std::memory_order_relaxed);
      FCacheFilledPos2.store(0, std::memory_order_relaxed);
      FRoomMade.notify_all();
    }
    if (complete) return result;
  }
}
