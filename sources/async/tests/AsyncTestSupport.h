/*
 * Supplies what the reader tests share: predictable bytes, memory streams that serve them, samples
 * whose times name byte ranges, and copies of results for comparison. ControlledStream can hold a
 * reading thread: Close shuts the gate, WaitForReads tells that a read has arrived, and Open lets
 * it go on. Samples have to be released before their SamplePool is destroyed.
 */
#pragma once
// Byte sources, samples and a pulling input pin for the asynchronous reader tests.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <vector>
#include "platform/dshow/BCAllocator.h"
#include "platform/dshow/BCBasePin.h"
#include "platform/vcl/MemoryStream.h"
#include "sources/async/AsyncIo.h"

namespace asynctest {

// Bytes whose value tells their position, so any misplaced read shows.
inline std::vector<std::uint8_t> Pattern(std::size_t n) {
  std::vector<std::uint8_t> v(n);
  // i * 7 alone repeats after 256 bytes. Adding i / 251 shifts the sequence, so position 256 gives
  // 1 where position 0 gives 0.
  for (std::size_t i = 0; i < n; ++i) v[i] = std::uint8_t((i * 7 + i / 251) & 0xFF);
  return v;
}

inline TMemoryStream* MemoryOf(const std::vector<std::uint8_t>& bytes) {
  auto* m = new TMemoryStream;
  if (!bytes.empty()) m->Write(bytes.data(), std::int32_t(bytes.size()));
  // Writing leaves the position at the end, so it is set back for the first reader. The caller
  // owns the stream.
  m->Seek(0, soBeginning);
  return m;
}

// A stream under test control: its alignment, a forced result, reads cut short, and a gate
// that holds reads until the test opens it.
class ControlledStream : public TAsyncStream {
 public:
  explicit ControlledStream(std::vector<std::uint8_t> bytes, DWORD alignment = 1)
      : FData(std::move(bytes)), FAlign(alignment) {}

  HRESULT SetPointer(std::int64_t llPos) override {
    FPos = llPos;
    return S_OK;
  }
  HRESULT Read(void* buf, DWORD count, BOOL, DWORD& got) override {
    {
      std::unique_lock<std::mutex> l(FMutex);
      // The read is counted before it waits at the gate, so WaitForReads sees it even while the
      // gate is closed.
      ++FReadsStarted;
      FChanged.notify_all();
      FChanged.wait(l, [&] { return FOpen; });
    }
    const std::int64_t size = std::int64_t(FData.size());
    std::int64_t n = FPos >= size ? 0 : std::min<std::int64_t>(count, size - FPos);
    // With a cut of 100, a read of 1000 bytes gives 900, while one of 50 is left whole.
    if (n > FCutShortBy) n -= FCutShortBy;
    if (n > 0) std::memcpy(buf, FData.data() + FPos, std::size_t(n));
    got = DWORD(n);
    // The forced result is returned after the bytes and their number have been handed over.
    if (FForced != S_OK) return FForced;
    return (n == 0 && count > 0) ? S_FALSE : S_OK;
  }
  std::int64_t Size(std::int64_t& available) override {
    available = std::int64_t(FData.size());
    return available;
  }
  DWORD Alignment() override { return FAlign; }
  // The caller's lock is separate from the gate's mutex, so Open can free a read whose caller
  // holds this lock.
  void Lock() override { FLock.Lock(); }
  void Unlock() override { FLock.Unlock(); }

  void Close() {
    std::lock_guard<std::mutex> l(FMutex);
    FOpen = false;
  }
  void Open() {
    std::lock_guard<std::mutex> l(FMutex);
    FOpen = true;
    FChanged.notify_all();
  }
  // n counts the reads since the stream was made, not since the last call. The wait gives up after
  // 10 seconds and returns false.
  bool WaitForReads(int n) {
    std::unique_lock<std::mutex> l(FMutex);
    return FChanged.wait_for(l, std::chrono::seconds(10), [&] { return FReadsStarted >= n; });
  }

  HRESULT FForced = S_OK;
  std::int64_t FCutShortBy = 0;

 private:
  std::vector<std::uint8_t> FData;
  DWORD FAlign;
  std::int64_t FPos = 0;
  TBCCritSec FLock;
  std::mutex FMutex;
  std::condition_variable FChanged;
  bool FOpen = true;
  int FReadsStarted = 0;
};

// A committed allocator of a few samples, released with the test.
class SamplePool {
 public:
  explicit SamplePool(LONG size, LONG count = 4, LONG align = 1) {
    FAlloc = TBCMemAllocator::CreateInstance();
    ALLOCATOR_PROPERTIES want{count, size, align, 0}, got{};
    EXPECT_EQ(FAlloc->SetProperties(&want, &got), S_OK);
    EXPECT_EQ(FAlloc->Commit(), S_OK);
  }
  ~SamplePool() {
    FAlloc->Decommit();
    FAlloc->Release();
  }
  // A sample whose times name the byte range [pos, pos + len).
  IMediaSample* Get(std::int64_t pos, std::int64_t len) {
    IMediaSample* s = nullptr;
    EXPECT_EQ(FAlloc->GetBuffer(&s, nullptr, nullptr, 0), S_OK);
    REFERENCE_TIME start = pos * 10000000, stop = (pos + len) * 10000000;
    s->SetTime(&start, &stop);
    return s;
  }
  IMemAllocator* Allocator() const { return FAlloc; }

 private:
  IMemAllocator* FAlloc;
};

inline std::vector<std::uint8_t> SampleBytes(IMediaSample* s) {
  BYTE* p = nullptr;
  s->GetPointer(&p);
  return std::vector<std::uint8_t>(p, p + s->GetActualDataLength());
}

inline std::vector<std::uint8_t> Slice(const std::vector<std::uint8_t>& v, std::size_t pos, std::size_t len) {
  // A start at or past the end gives an empty result, and a longer range is cut: 4096 bytes at
  // 8192 of 10000 give 1808.
  if (pos >= v.size()) return {};
  return std::vector<std::uint8_t>(v.begin() + std::ptrdiff_t(pos),
                                   v.begin() + std::ptrdiff_t(std::min(v.size(), pos + len)));
}

}  // namespace asynctest
