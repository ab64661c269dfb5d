#include <gtest/gtest.h>
#include <atomic>
#include <thread>
#include "AsyncTestSupport.h"
#include "sources/async/AsyncIo.h"

using namespace asynctest;

namespace {

struct Collected {
  HRESULT hr;
  void* context;
  DWORD_PTR user;
  DWORD actual;
};

Collected collect(TAsyncIo& io, DWORD timeout = 10000) {
  Collected c{E_FAIL, nullptr, 0, 0};
  c.hr = io.WaitForNext(timeout, &c.context, &c.user, &c.actual);
  return c;
}

TEST(AsyncIo, QueuedReadsCompleteInTheOrderQueued) {
  const auto data = Pattern(10000);
  TAsyncIo io(new ControlledStream(data));
  std::vector<std::vector<std::uint8_t>> buffers(6, std::vector<std::uint8_t>(700));
  const std::int64_t positions[6] = {5000, 0, 9000, 1234, 7, 3000};
  for (int i = 0; i < 6; ++i)
    ASSERT_EQ(io.Request(positions[i], 700, false, buffers[std::size_t(i)].data(), &buffers[std::size_t(i)], DWORD_PTR(100 + i)),
              S_OK);
  for (int i = 0; i < 6; ++i) {
    const Collected c = collect(io);
    ASSERT_EQ(c.hr, S_OK);
    EXPECT_EQ(c.user, DWORD_PTR(100 + i));
    EXPECT_EQ(c.context, &buffers[std::size_t(i)]);
    EXPECT_EQ(c.actual, 700u);
    EXPECT_EQ(buffers[std::size_t(i)], Slice(data, std::size_t(positions[i]), 700));
  }
  EXPECT_EQ(collect(io, 0).hr, VFW_E_TIMEOUT);
}

// The same read, queued and synchronous: a queued read that ends at the data's end is a success,
// one cut short inside the data a failure; synchronous reads report any short read as S_FALSE.
TEST(AsyncIo, ShortReadsAtAndBeforeTheEnd) {
  struct Case {
    std::int64_t pos;
    DWORD len;
    std::int64_t cutShortBy;
    HRESULT queued, sync;
    DWORD actual;
  };
  const Case cases[] = {
      {9500, 1000, 0, S_OK, S_FALSE, 500},   // ends at the end of the data
      {0, 1000, 0, S_OK, S_OK, 1000},        // whole
      {9000, 1000, 0, S_OK, S_OK, 1000},     // exactly up to the end
      {10000, 100, 0, S_OK, S_FALSE, 0},     // starts at the end: nothing left, nothing missing
      {10500, 100, 0, E_FAIL, S_FALSE, 0},   // past the end
      {1000, 1000, 10, E_FAIL, S_FALSE, 990} // the stream delivered less inside the data
  };
  const auto data = Pattern(10000);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "pos " << c.pos << " len " << c.len);
    auto* stream = new ControlledStream(data);
    stream->FCutShortBy = c.cutShortBy;
    TAsyncIo io(stream);
    std::vector<std::uint8_t> buf(c.len);
    ASSERT_EQ(io.Request(c.pos, c.len, true, buf.data(), nullptr, 1), S_OK);
    const Collected got = collect(io);
    EXPECT_EQ(got.hr, c.queued);
    EXPECT_EQ(got.actual, c.actual);
    EXPECT_EQ(Slice(buf, 0, c.actual), Slice(data, std::size_t(c.pos), c.actual));
    EXPECT_EQ(io.SyncRead(c.pos, c.len, buf.data()), c.sync);
    DWORD actual = 12345;
    EXPECT_EQ(io.SyncReadAligned(c.pos, c.len, buf.data(), &actual, nullptr), c.sync);
    EXPECT_EQ(actual, c.actual);
  }
}

TEST(AsyncIo, WaitForNextTimesOutAndRefusesWhileFlushing) {
  const auto data = Pattern(1000);
  TAsyncIo io(new ControlledStream(data));
  std::vector<std::uint8_t> buf(100);
  void* context = &buf;
  EXPECT_EQ(io.WaitForNext(0, &context, nullptr, nullptr), VFW_E_TIMEOUT);
  EXPECT_EQ(context, nullptr);

  ASSERT_EQ(io.BeginFlush(), S_OK);
  EXPECT_EQ(io.WaitForNext(0, nullptr, nullptr, nullptr), VFW_E_WRONG_STATE);
  EXPECT_EQ(io.WaitForNext(INFINITE, nullptr, nullptr, nullptr), VFW_E_WRONG_STATE);
  EXPECT_EQ(io.Request(0, 100, false, buf.data(), nullptr, 7), VFW_E_WRONG_STATE);
  ASSERT_EQ(io.EndFlush(), S_OK);

  EXPECT_EQ(io.WaitForNext(0, nullptr, nullptr, nullptr), VFW_E_TIMEOUT);
  ASSERT_EQ(io.Request(100, 100, false, buf.data(), nullptr, 8), S_OK);
  const Collected c = collect(io);
  EXPECT_EQ(c.hr, S_OK);
  EXPECT_EQ(c.user, 8u);
  EXPECT_EQ(buf, Slice(data, 100, 100));
}

// Requests still waiting come back failed with their requested length; the one being read
// finishes first, and BeginFlush returns only once it is on the done list.
TEST(AsyncIo, BeginFlushReturnsWaitingRequestsAndWaitsForTheOneBeingRead) {
  const auto data = Pattern(10000);
  auto* stream = new ControlledStream(data);
  TAsyncIo io(stream);
  stream->Close();
  std::vector<std::uint8_t> a(100), b(200), c(300);
  ASSERT_EQ(io.Request(0, 100, false, a.data(), &a, 1), S_OK);
  ASSERT_TRUE(stream->WaitForReads(1));  // the worker holds request 1
  ASSERT_EQ(io.Request(1000, 200, false, b.data(), &b, 2), S_OK);
  ASSERT_EQ(io.Request(2000, 300, false, c.data(), &c, 3), S_OK);

  std::atomic<bool> flushed{false};
  std::thread flusher([&] {
    io.BeginFlush();
    flushed = true;
  });
  // Once queueing is refused, the flush has begun and holds the waiting requests. Probes that
  // were still accepted are waiting requests too.
  std::vector<std::uint8_t> d(10);
  int probes = 0;
  while (io.Request(0, 10, false, d.data(), nullptr, 4) != VFW_E_WRONG_STATE) ++probes;
  EXPECT_FALSE(flushed.load());
  stream->Open();
  flusher.join();
  EXPECT_TRUE(flushed.load());

  const Collected first = collect(io, 0), second = collect(io, 0);
  EXPECT_EQ(first.hr, VFW_E_TIMEOUT);
  EXPECT_EQ(first.user, 2u);
  EXPECT_EQ(first.actual, 200u);
  EXPECT_EQ(second.hr, VFW_E_TIMEOUT);
  EXPECT_EQ(second.user, 3u);
  EXPECT_EQ(second.actual, 300u);
  for (int i = 0; i < probes; ++i) {
    const Collected probe = collect(io, 0);
    EXPECT_EQ(probe.hr, VFW_E_TIMEOUT);
    EXPECT_EQ(probe.user, 4u);
  }
  const Collected third = collect(io, 0);
  EXPECT_EQ(third.hr, S_OK);
  EXPECT_EQ(third.user, 1u);
  EXPECT_EQ(a, Slice(data, 0, 100));
  EXPECT_EQ(collect(io, 0).hr, VFW_E_WRONG_STATE);
  io.EndFlush();
  EXPECT_EQ(collect(io, 0).hr, VFW_E_TIMEOUT);
}

// A puller that keeps reads queued while another thread flushes over and over: every request
// comes back exactly once, read whole or cancelled, and the puller never waits forever.
TEST(AsyncIo, FlushesRacingWithAPullerLoseNoRequest) {
  const auto data = Pattern(64 * 1024);
  TAsyncIo io(new ControlledStream(data));
  std::atomic<bool> done{false};
  std::thread flusher([&] {
    while (!done) {
      io.BeginFlush();
      std::this_thread::yield();
      io.EndFlush();
      std::this_thread::yield();
    }
  });
  constexpr int kSlots = 8;
  std::vector<std::vector<std::uint8_t>> buffers(kSlots, std::vector<std::uint8_t>(1024));
  std::vector<int> returned(kSlots, 0), queued(kSlots, 0);
  int completed = 0, cancelled = 0;
  for (int round = 0; round < 300; ++round) {
    int outstanding = 0;
    for (int i = 0; i < kSlots; ++i) {
      const std::int64_t pos = std::int64_t((round * kSlots + i) % 63) * 1024;
      const HRESULT hr = io.Request(pos, 1024, false, buffers[std::size_t(i)].data(), nullptr, DWORD_PTR(i));
      ASSERT_TRUE(hr == S_OK || hr == VFW_E_WRONG_STATE) << hr;
      if (hr == S_OK) {
        ++outstanding;
        ++queued[std::size_t(i)];
      }
    }
    while (outstanding > 0) {
      Collected c = collect(io, INFINITE);
      ASSERT_NE(c.hr, VFW_E_WRONG_STATE) << "a request went missing in a flush";
      ASSERT_LT(c.user, DWORD_PTR(kSlots));
      ++returned[c.user];
      --outstanding;
      if (c.hr == S_OK) {
        ++completed;
        EXPECT_EQ(c.actual, 1024u);
      } else {
        EXPECT_EQ(c.hr, VFW_E_TIMEOUT);
        ++cancelled;
      }
    }
  }
  done = true;
  flusher.join();
  EXPECT_EQ(returned, queued);
  // On a loaded machine the flusher may have refused every request; one after it still works.
  ASSERT_EQ(io.Request(0, 1024, false, buffers[0].data(), nullptr, 0), S_OK);
  const Collected last = collect(io, INFINITE);
  EXPECT_EQ(last.hr, S_OK);
  EXPECT_EQ(last.actual, 1024u);
}

TEST(AsyncIo, AlignmentRules) {
  const auto data = Pattern(8192);
  TAsyncIo io(new ControlledStream(data, 512));
  LONG align = 0;
  EXPECT_EQ(io.Alignment(&align), S_OK);
  EXPECT_EQ(align, 512);
  alignas(512) static std::uint8_t buf[2048];
  struct Case {
    std::int64_t pos;
    DWORD len;
    std::size_t bufOffset;
    bool aligned;
  };
  const Case cases[] = {
      {0, 512, 0, true}, {1024, 1024, 0, true}, {100, 512, 0, false}, {512, 100, 0, false}, {512, 512, 3, false},
      // The 64-bit form tests the low 32 bits only.
      {std::int64_t(1) << 32, 512, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.pos << "/" << c.len << "/" << c.bufOffset);
    const HRESULT expected = c.aligned ? S_OK : VFW_E_BADALIGN;
    const HRESULT queued = io.Request(c.pos, c.len, true, buf + c.bufOffset, nullptr, 0);
    EXPECT_EQ(queued, expected);
    if (queued == S_OK) collect(io);
    DWORD actual = 0;
    const HRESULT sync = io.SyncReadAligned(c.pos, c.len, buf + c.bufOffset, &actual, nullptr);
    EXPECT_EQ(SUCCEEDED(sync) ? S_OK : sync, expected);
    // A read of any alignment still works, and lands the right bytes.
    const HRESULT any = io.SyncRead(c.pos, c.len, buf + c.bufOffset);
    EXPECT_TRUE(SUCCEEDED(any));
    if (c.pos < 8192) {
      EXPECT_EQ(any, S_OK);
      EXPECT_EQ(std::vector<std::uint8_t>(buf + c.bufOffset, buf + c.bufOffset + c.len),
                Slice(data, std::size_t(c.pos), c.len));
    }
    // Non-aligned queued reads are taken as they are.
    EXPECT_EQ(io.Request(c.pos, c.len, false, buf + c.bufOffset, nullptr, 0), S_OK);
    collect(io);
  }
}

TEST(AsyncIo, BreakInTheDataMarksTheSampleAsDiscontinuity) {
  auto* stream = new ControlledStream(Pattern(4096));
  stream->FForced = OLE_S_FIRST;
  TAsyncIo io(stream);
  SamplePool pool(1024);
  IMediaSample* sample = pool.Get(0, 1024);
  BYTE* p = nullptr;
  sample->GetPointer(&p);
  ASSERT_EQ(sample->IsDiscontinuity(), S_FALSE);
  ASSERT_EQ(io.Request(0, 1024, false, p, sample, 0), S_OK);
  const Collected c = collect(io);
  EXPECT_EQ(c.hr, S_OK);
  EXPECT_EQ(c.context, sample);
  EXPECT_EQ(sample->IsDiscontinuity(), S_OK);
  // Without a sample to mark the code passes on as a success.
  EXPECT_TRUE(SUCCEEDED(io.SyncRead(0, 100, p)));
  sample->Release();
}

TEST(AsyncIo, LengthAndBadArguments) {
  TAsyncIo empty(nullptr);
  std::int64_t total = -1, available = -1;
  EXPECT_EQ(empty.Length(&total, &available), S_OK);
  EXPECT_EQ(total, 0);
  std::uint8_t buf[16];
  EXPECT_EQ(empty.Request(0, 16, false, buf, nullptr, 0), E_UNEXPECTED);
  EXPECT_EQ(empty.SyncRead(0, 16, buf), E_UNEXPECTED);

  TAsyncIo io(new ControlledStream(Pattern(5000)));
  EXPECT_EQ(io.Length(&total, &available), S_OK);
  EXPECT_EQ(total, 5000);
  EXPECT_EQ(available, 5000);
  EXPECT_EQ(io.Request(-1, 16, false, buf, nullptr, 0), E_INVALIDARG);
  EXPECT_EQ(io.Request(0, 16, false, nullptr, nullptr, 0), E_POINTER);
  EXPECT_EQ(io.SyncRead(-5, 16, buf), E_INVALIDARG);
}

TEST(AsyncIo, DestroyFreesUncollectedAndWaitingRequests) {
  auto* stream = new ControlledStream(Pattern(5000));
  auto io = std::make_unique<TAsyncIo>(stream);
  std::vector<std::uint8_t> buf(100);
  for (int i = 0; i < 5; ++i) ASSERT_EQ(io->Request(i * 100, 100, false, buf.data(), nullptr, DWORD_PTR(i)), S_OK);
  io.reset();  // must neither hang nor leak (the sanitizer build checks the latter)
}

// ---- TAsyncFileStream ----

TEST(AsyncFileStream, ReadsAtAndPastTheEnd) {
  const auto data = Pattern(1000);
  TAsyncFileStream s(MemoryOf(data));
  struct Case {
    std::int64_t pos;
    DWORD len;
    HRESULT hr;
    DWORD got;
  };
  const Case cases[] = {{0, 100, S_OK, 100}, {950, 100, S_OK, 50}, {1000, 10, S_FALSE, 0},
                        {5000, 10, S_FALSE, 0}, {500, 0, S_OK, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pos);
    std::vector<std::uint8_t> buf(c.len + 1);
    DWORD got = 99;
    ASSERT_EQ(s.SetPointer(c.pos), S_OK);
    EXPECT_EQ(s.Read(buf.data(), c.len, FALSE, got), c.hr);
    EXPECT_EQ(got, c.got);
    EXPECT_EQ(Slice(buf, 0, got), Slice(data, std::size_t(c.pos), got));
  }
  EXPECT_EQ(s.SetPointer(-1), E_INVALIDARG);
  EXPECT_EQ(s.Alignment(), 1u);
  EXPECT_EQ(s.FllLength, 1000);
}

TEST(AsyncFileStream, HiddenHeadShiftsPositionsAndSize) {
  const auto data = Pattern(1000);
  TAsyncFileStream s(MemoryOf(data));
  s.FHeadSize = 181;
  std::int64_t available = 0;
  EXPECT_EQ(s.Size(available), 819);
  EXPECT_EQ(available, 819);
  std::uint8_t b[4];
  DWORD got = 0;
  s.SetPointer(0);
  ASSERT_EQ(s.Read(b, 4, FALSE, got), S_OK);
  EXPECT_EQ(std::vector<std::uint8_t>(b, b + 4), Slice(data, 181, 4));
}

class ThrowingStream : public TMemoryStream {
 public:
  std::int32_t Read(void*, std::int32_t) override { throw EReadError(QStringLiteral("broken")); }
};

TEST(AsyncFileStream, AFailingStreamReadsNothing) {
  auto* inner = new ThrowingStream;
  inner->SetSize(100);
  TAsyncIo io(new TAsyncFileStream(inner));
  std::uint8_t b[10];
  EXPECT_EQ(io.SyncRead(0, 10, b), S_FALSE);
  ASSERT_EQ(io.Request(0, 10, false, b, nullptr, 0), S_OK);
  EXPECT_EQ(collect(io).hr, E_FAIL);  // nothing read inside the data
  // The stream lock was given back: a second read does not block.
  EXPECT_EQ(io.SyncRead(0, 10, b), S_FALSE);
}

}  // namespace
