/*
 * Checks the memory allocator's life cycle and the samples it hands out. Properties are set while
 * decommitted, Commit makes buffers available, GetBuffer lends them as samples, and releasing a
 * sample returns its buffer. Most tests use one buffer, so a second request has to wait, time out
 * or fail, which makes the blocking rules visible. The last test follows one sample's times, flags
 * and media type through reuse.
 */
#include <gtest/gtest.h>

#include <future>
#include "platform/com/ComPtr.h"
#include "platform/dshow/BCAllocator.h"
#include "platform/dshow/MediaGuids.h"

namespace {
// Attach takes over the reference that CreateInstance returns without adding another. The
// allocator comes back configured but not committed, so each test decides when GetBuffer may
// succeed.
ComPtr<IMemAllocator> makeAllocator(LONG count, LONG size, LONG align = 1, LONG prefix = 0) {
  ComPtr<IMemAllocator> a;
  a.Attach(TBCMemAllocator::CreateInstance());
  ALLOCATOR_PROPERTIES req{count, size, align, prefix}, got{};
  EXPECT_EQ(a->SetProperties(&req, &got), S_OK);
  return a;
}
}  // namespace

TEST(DShowAllocator, PropertiesAreRoundedToTheAlignment) {
  ComPtr<IMemAllocator> a;
  a.Attach(TBCMemAllocator::CreateInstance());
  ALLOCATOR_PROPERTIES req{3, 100, 16, 4}, got{};
  ASSERT_EQ(a->SetProperties(&req, &got), S_OK);
  EXPECT_EQ(got.cBuffers, 3);
  // Buffer and prefix are rounded together: 100 + 4 = 104 rises to at least 112, which leaves 108
  // or more for the data.
  EXPECT_EQ((got.cbBuffer + got.cbPrefix) % 16, 0);
  EXPECT_GE(got.cbBuffer, 100);
  req.cbAlign = 3;
  // 3 is not a power of two. The refused request must leave the earlier properties in force, as
  // the 16-byte check after Commit shows.
  EXPECT_EQ(a->SetProperties(&req, &got), VFW_E_BADALIGN);

  ASSERT_EQ(a->Commit(), S_OK);
  ComPtr<IMediaSample> s;
  ASSERT_EQ(a->GetBuffer(s.GetAddressOf(), nullptr, nullptr, 0), S_OK);
  BYTE* p = nullptr;
  s->GetPointer(&p);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % 16, 0u);
  // A valid alignment is put back so that the refusal below can only come from the commit.
  req.cbAlign = 16;
  EXPECT_EQ(a->SetProperties(&req, &got), VFW_E_ALREADY_COMMITTED);
  s.Reset();
  a->Decommit();
}

TEST(DShowAllocator, GetBufferNeedsCommitAndHonoursNoWait) {
  auto a = makeAllocator(1, 16);
  ComPtr<IMediaSample> s;
  EXPECT_EQ(a->GetBuffer(s.GetAddressOf(), nullptr, nullptr, 0), VFW_E_NOT_COMMITTED);
  ASSERT_EQ(a->Commit(), S_OK);
  ASSERT_EQ(a->GetBuffer(s.GetAddressOf(), nullptr, nullptr, 0), S_OK);
  ComPtr<IMediaSample> t;
  // s holds the only buffer, so without the flag this call would block the test for good.
  EXPECT_EQ(a->GetBuffer(t.GetAddressOf(), nullptr, nullptr, AM_GBF_NOWAIT), VFW_E_TIMEOUT);
}

TEST(DShowAllocator, BlockedGetBufferWakesOnReleaseAndOnDecommit) {
  auto a = makeAllocator(1, 16);
  ASSERT_EQ(a->Commit(), S_OK);
  IMediaSample* held = nullptr;
  ASSERT_EQ(a->GetBuffer(&held, nullptr, nullptr, 0), S_OK);

  // GetBuffer blocks while held is out, so it needs a thread of its own.
  auto waiter = std::async(std::launch::async, [&] {
    IMediaSample* s = nullptr;
    HRESULT hr = a->GetBuffer(&s, nullptr, nullptr, 0);
    if (s) s->Release();
    return hr;
  });
  held->Release();  // the only buffer comes back: the waiter gets it
  EXPECT_EQ(waiter.get(), S_OK);

  // The first waiter released its sample before its result was read, so the buffer is free again
  // and this call cannot block.
  ASSERT_EQ(a->GetBuffer(&held, nullptr, nullptr, 0), S_OK);
  auto waiter2 = std::async(std::launch::async, [&] {
    IMediaSample* s = nullptr;
    return a->GetBuffer(&s, nullptr, nullptr, 0);
  });
  // Whether the waiter is already blocked or comes late, a decommit makes it fail.
  a->Decommit();
  EXPECT_EQ(waiter2.get(), VFW_E_NOT_COMMITTED);
  held->Release();
}

TEST(DShowAllocator, DecommitResizeCommitWhileASampleIsOut) {
  auto a = makeAllocator(2, 16);
  ASSERT_EQ(a->Commit(), S_OK);
  IMediaSample* out = nullptr;
  ASSERT_EQ(a->GetBuffer(&out, nullptr, nullptr, 0), S_OK);
  EXPECT_EQ(out->GetSize(), 16);
  // Decommit succeeds although a sample is still out, but the properties stay locked until that
  // sample comes back.
  ASSERT_EQ(a->Decommit(), S_OK);
  ALLOCATOR_PROPERTIES req{2, 64, 1, 0}, got{};
  EXPECT_EQ(a->SetProperties(&req, &got), VFW_E_BUFFERS_OUTSTANDING);
  out->Release();
  ASSERT_EQ(a->SetProperties(&req, &got), S_OK);
  ASSERT_EQ(a->Commit(), S_OK);
  ComPtr<IMediaSample> s;
  ASSERT_EQ(a->GetBuffer(s.GetAddressOf(), nullptr, nullptr, 0), S_OK);
  EXPECT_EQ(s->GetSize(), 64);
  BYTE* p = nullptr;
  s->GetPointer(&p);
  p[63] = 1;  // the whole new size is usable
}

TEST(DShowAllocator, SampleOutlivesItsAllocatorReference) {
  auto a = makeAllocator(1, 8);
  ASSERT_EQ(a->Commit(), S_OK);
  IMediaSample* s = nullptr;
  ASSERT_EQ(a->GetBuffer(&s, nullptr, nullptr, 0), S_OK);
  a->Decommit();
  a.Reset();  // the sample keeps the allocator alive
  BYTE* p = nullptr;
  s->GetPointer(&p);
  // Writing shows that the memory outlasts both the decommit and the release of the last outside
  // reference to the allocator.
  p[0] = 1;
  s->Release();
}

TEST(DShowSample, TimesFlagsAndType) {
  auto a = makeAllocator(1, 32);
  ASSERT_EQ(a->Commit(), S_OK);
  ComPtr<IMediaSample> s;
  ASSERT_EQ(a->GetBuffer(s.GetAddressOf(), nullptr, nullptr, 0), S_OK);

  REFERENCE_TIME t0 = 0, t1 = 0;
  EXPECT_EQ(s->GetTime(&t0, &t1), VFW_E_SAMPLE_TIME_NOT_SET);
  // These values need more than 32 bits, so a time cut to a LONG would not survive the round trip.
  // Stop is 400000 units, or 40 ms, after start.
  REFERENCE_TIME start = 5000000000LL, stop = 5000400000LL;
  s->SetTime(&start, nullptr);
  EXPECT_EQ(s->GetTime(&t0, &t1), VFW_S_NO_STOP_TIME);
  // Without a stop time the sample reports start + 1, so the interval is never empty.
  EXPECT_EQ(t1, start + 1);
  s->SetTime(&start, &stop);
  EXPECT_EQ(s->GetTime(&t0, &t1), S_OK);
  EXPECT_EQ(t1, stop);
  s->SetTime(nullptr, nullptr);
  EXPECT_EQ(s->GetTime(&t0, &t1), VFW_E_SAMPLE_TIME_NOT_SET);

  LONGLONG m0 = 0, m1 = 0;
  EXPECT_EQ(s->GetMediaTime(&m0, &m1), VFW_E_MEDIA_TIME_NOT_SET);
  LONGLONG ms = 10, me = 20;
  s->SetMediaTime(&ms, &me);
  EXPECT_EQ(s->GetMediaTime(&m0, &m1), S_OK);
  EXPECT_EQ(m1, 20);

  EXPECT_EQ(s->IsSyncPoint(), S_FALSE);
  s->SetSyncPoint(TRUE);
  s->SetPreroll(TRUE);
  s->SetDiscontinuity(TRUE);
  EXPECT_EQ(s->IsSyncPoint(), S_OK);
  EXPECT_EQ(s->IsPreroll(), S_OK);
  EXPECT_EQ(s->IsDiscontinuity(), S_OK);
  EXPECT_EQ(s->SetActualDataLength(33), VFW_E_BUFFER_OVERFLOW);
  EXPECT_EQ(s->SetActualDataLength(32), S_OK);

  AM_MEDIA_TYPE* mt = nullptr;
  EXPECT_EQ(s->GetMediaType(&mt), S_FALSE);
  TBCMediaType uyvy(MEDIATYPE_Video);
  uyvy.SetSubtype(&MEDIASUBTYPE_UYVY);
  s->SetMediaType(&uyvy);
  ASSERT_EQ(s->GetMediaType(&mt), S_OK);
  EXPECT_EQ(mt->subtype, MEDIASUBTYPE_UYVY);
  // GetMediaType hands out a copy that the caller must free. The type in the sample properties
  // below stays the sample's own and must not be freed.
  DeleteMediaType(mt);

  ComPtr<IMediaSample2> s2 = s.As<IMediaSample2>();
  ASSERT_TRUE(s2);
  AM_SAMPLE2_PROPERTIES props{};
  ASSERT_EQ(s2->GetProperties(sizeof props, reinterpret_cast<BYTE*>(&props)), S_OK);
  EXPECT_EQ(props.dwSampleFlags & (AM_SAMPLE_SPLICEPOINT | AM_SAMPLE_PREROLL | AM_SAMPLE_DATADISCONTINUITY |
                                   AM_SAMPLE_TYPECHANGED),
            AM_SAMPLE_SPLICEPOINT | AM_SAMPLE_PREROLL | AM_SAMPLE_DATADISCONTINUITY | AM_SAMPLE_TYPECHANGED);
  EXPECT_EQ(props.lActual, 32);
  ASSERT_NE(props.pMediaType, nullptr);
  EXPECT_EQ(props.pMediaType->subtype, MEDIASUBTYPE_UYVY);

  // Released and handed out again, a sample starts clean.
  s2.Reset();
  // Both references have to go before the next GetBuffer: with a single buffer in the allocator it
  // would otherwise wait forever.
  s.Reset();
  ASSERT_EQ(a->GetBuffer(s.GetAddressOf(), nullptr, nullptr, 0), S_OK);
  EXPECT_EQ(s->IsSyncPoint(), S_FALSE);
  EXPECT_EQ(s->GetMediaType(&mt), S_FALSE);
  EXPECT_EQ(s->GetTime(&t0, &t1), VFW_E_SAMPLE_TIME_NOT_SET);
}
