#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>
#include "platform/com/ComPtr.h"
#include "platform/dshow/renderers/FrameLendingAllocator.h"

namespace {

struct TLending {
  ComPtr<IMemAllocator> ref;
  TFrameLendingAllocator* a;
  explicit TLending(LONG buffers, LONG size = 64) {
    ref.Attach(TFrameLendingAllocator::CreateInstance());
    a = dynamic_cast<TFrameLendingAllocator*>(ref.Get());
    ALLOCATOR_PROPERTIES want{buffers, size, 1, 0}, got{};
    EXPECT_EQ(ref->SetProperties(&want, &got), S_OK);
    EXPECT_EQ(ref->Commit(), S_OK);
  }
  ~TLending() { ref->Decommit(); }
  // A sample holding `fill` in every byte.
  ComPtr<IMediaSample> Filled(BYTE fill) {
    ComPtr<IMediaSample> s;
    EXPECT_EQ(ref->GetBuffer(s.GetAddressOf(), nullptr, nullptr, 0), S_OK);
    BYTE* p = nullptr;
    s->GetPointer(&p);
    std::memset(p, fill, std::size_t(s->GetSize()));
    s->SetActualDataLength(s->GetSize());
    return s;
  }
};

bool allBytes(const TRawVideoFrame& f, BYTE v) {
  for (BYTE b : f.bytes)
    if (b != v) return false;
  return !f.bytes.empty();
}

// The renderer keeps a picture by holding the buffer it came in: the next picture written into
// the same sample goes elsewhere, and the kept one stays as it was.
TEST(FrameLendingAllocator, AKeptPictureIsTheSamplesOwnBytesAndStaysWhenTheSampleIsWrittenAgain) {
  TLending l(1);
  TVideoFrameFormat format;
  format.width = 8;
  ComPtr<IMediaSample> s = l.Filled(1);
  BYTE* first = nullptr;
  s->GetPointer(&first);
  std::shared_ptr<TRawVideoFrame> kept = l.a->Lend(s.Get(), format);
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->bytes.data(), first) << "no copy";
  EXPECT_EQ(kept->format.width, 8);
  EXPECT_EQ(l.a->Lend(s.Get(), format), kept) << "a sample shown again is the same frame";
  s.Reset();

  ComPtr<IMediaSample> again = l.Filled(2);
  BYTE* second = nullptr;
  again->GetPointer(&second);
  EXPECT_NE(second, first);
  EXPECT_TRUE(allBytes(*kept, 1));
  std::shared_ptr<TRawVideoFrame> next = l.a->Lend(again.Get(), format);
  ASSERT_NE(next, nullptr);
  EXPECT_TRUE(allBytes(*next, 2));
  again.Reset();

  // Frames nobody holds any more are written again: buffers do not grow with the pictures.
  kept.reset();
  next.reset();
  BYTE* steady = nullptr;
  for (int i = 0; i < 6; ++i) {
    ComPtr<IMediaSample> t = l.Filled(BYTE(3 + i));
    BYTE* p = nullptr;
    t->GetPointer(&p);
    if (i == 0) steady = p;
    EXPECT_EQ(p, steady) << i;
    l.a->Lend(t.Get(), format);
  }
}

// A picture let go on another thread (the frame log's writer, the window) has been read there to
// its end before its bytes are written again: letting go of the frame is what hands it back.
TEST(FrameLendingAllocator, AFrameLetGoOnAnotherThreadIsWrittenAgainOnlyAfterItsLastRead) {
  TLending l(1);
  ComPtr<IMediaSample> s = l.Filled(1);
  BYTE* first = nullptr;
  s->GetPointer(&first);
  std::shared_ptr<TRawVideoFrame> kept = l.a->Lend(s.Get(), TVideoFrameFormat{});
  s.Reset();
  bool intact = false;
  std::thread holder([&intact, kept = std::move(kept)]() mutable {
    intact = allBytes(*kept, 1);
    kept.reset();
  });
  // Nothing but the allocator tells this thread that the holder is through.
  BYTE* p = nullptr;
  for (int i = 0; i < 20000 && p != first; ++i) {
    ComPtr<IMediaSample> t = l.Filled(2);
    t->GetPointer(&p);
    // Shown while it comes back, the sample takes a frame that is back.
    std::shared_ptr<TRawVideoFrame> shown = l.a->Lend(t.Get(), TVideoFrameFormat{});
    t.Reset();
    shown.reset();
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  holder.join();
  EXPECT_EQ(p, first) << "the frame let go is written again";
  EXPECT_TRUE(intact);
}

TEST(FrameLendingAllocator, ASampleOfAnotherAllocatorIsNotLent) {
  TLending mine(1), other(1);
  ComPtr<IMediaSample> s = other.Filled(5);
  EXPECT_EQ(mine.a->Lend(s.Get(), TVideoFrameFormat{}), nullptr);
}

// Holders see the picture's own length, as they would with a copy.
TEST(FrameLendingAllocator, ALentFrameHasTheSamplesDataLength) {
  TLending l(2, 100);
  ComPtr<IMediaSample> s = l.Filled(7);
  s->SetActualDataLength(60);
  std::shared_ptr<TRawVideoFrame> f = l.a->Lend(s.Get(), TVideoFrameFormat{});
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->bytes.size(), 60u);
  s.Reset();
  ComPtr<IMediaSample> t = l.Filled(8);
  EXPECT_EQ(t->GetSize(), 100);
}

}  // namespace
