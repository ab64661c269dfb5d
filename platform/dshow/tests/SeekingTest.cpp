/*
 * Checks seeking at three levels: the source's own position rules, the path from a renderer
 * through a transform to the source, and first-time creation of a transform's seeking object under
 * concurrent queries. A counting subclass shows which change hooks ran and which positions were
 * stored. One further test creates the allocator and the clock by class id. Positions are in 100
 * ns units, so 10000000 is one second.
 */
#include <gtest/gtest.h>

#include <thread>
#include "TestFilters.h"
#include "platform/com/ClassTable.h"
#include "platform/com/ComPtr.h"
#include "platform/dshow/BCSourceSeeking.h"
#include "platform/dshow/DShowClasses.h"

using namespace dstest;

namespace {
// Exposes the protected positions and counts the change hooks, so a test can tell a stored value
// from a notification. The hooks return S_OK, so they never turn a seek down.
class CountingSeeking final : public TBCSourceSeeking {
 public:
  explicit CountingSeeking(TBCCritSec* lock) : TBCSourceSeeking("Seeking", nullptr, nullptr, lock) {
    // Ten seconds, with the stop position at the end of the stream.
    FrtDuration = 100000000;
    FrtStop = FrtDuration;
  }
  int starts = 0, stops = 0, rates = 0;
  REFERENCE_TIME start() const { return FrtStart; }
  REFERENCE_TIME stop() const { return FrtStop; }

 protected:
  HRESULT ChangeStart() override { ++starts; return S_OK; }
  HRESULT ChangeStop() override { ++stops; return S_OK; }
  HRESULT ChangeRate() override { ++rates; return S_OK; }
};
}  // namespace

TEST(DShowSourceSeeking, SetPositionsFlagRules) {
  TBCCritSec lock;
  auto* s = Make(new CountingSeeking(&lock));
  // Two seconds and five seconds.
  LONGLONG cur = 20000000, stop = 50000000;
  // Stop only: ChangeStop, not ChangeStart.
  EXPECT_EQ(s->SetPositions(nullptr, 0, &stop, AM_SEEKING_AbsolutePositioning), S_OK);
  EXPECT_EQ(s->stops, 1);
  EXPECT_EQ(s->starts, 0);
  EXPECT_EQ(s->stop(), 50000000);
  // Absolute with the key-frame bit is fine.
  EXPECT_EQ(s->SetPositions(&cur, AM_SEEKING_AbsolutePositioning | AM_SEEKING_SeekToKeyFrame, nullptr, 0), S_OK);
  EXPECT_EQ(s->start(), 20000000);
  // Incremental current and extra stop bits are refused and change nothing.
  EXPECT_EQ(s->SetPositions(&cur, AM_SEEKING_IncrementalPositioning, nullptr, 0), E_INVALIDARG);
  EXPECT_EQ(s->SetPositions(nullptr, 0, &stop, AM_SEEKING_AbsolutePositioning | AM_SEEKING_SeekToKeyFrame),
            E_INVALIDARG);
  // Still the value from the accepted absolute seek, so the refused calls left no partial change
  // behind.
  EXPECT_EQ(s->start(), 20000000);
  // Relative to the current start: 20000000 - 10000000 = 10000000.
  LONGLONG back = -10000000;
  EXPECT_EQ(s->SetPositions(&back, AM_SEEKING_RelativePositioning, nullptr, 0), S_OK);
  EXPECT_EQ(s->start(), 10000000);
  // An incremental stop counts from the start position, not from the old stop: 10000000 + 5 =
  // 10000005, where the old stop would have given 50000005.
  LONGLONG inc = 5;
  EXPECT_EQ(s->SetPositions(nullptr, 0, &inc, AM_SEEKING_IncrementalPositioning), S_OK);
  EXPECT_EQ(s->stop(), 10000005);

  // One unsupported capability is enough for S_FALSE; this one matches GetCurrentPosition
  // answering E_NOTIMPL below.
  DWORD caps = AM_SEEKING_CanGetCurrentPos;
  EXPECT_EQ(s->CheckCapabilities(&caps), S_FALSE);
  caps = AM_SEEKING_CanSeekAbsolute | AM_SEEKING_CanGetDuration;
  EXPECT_EQ(s->CheckCapabilities(&caps), S_OK);
  LONGLONG out = 0;
  // A null target or source format stands for the current one, so the value passes through
  // unchanged.
  EXPECT_EQ(s->ConvertTimeFormat(&out, nullptr, 1234, nullptr), S_OK);
  EXPECT_EQ(out, 1234);
  EXPECT_EQ(s->ConvertTimeFormat(&out, &TIME_FORMAT_FRAME, 1, nullptr), E_INVALIDARG);
  EXPECT_EQ(s->SetTimeFormat(&TIME_FORMAT_BYTE), E_INVALIDARG);
  EXPECT_EQ(s->GetCurrentPosition(&out), E_NOTIMPL);
  EXPECT_EQ(s->SetRate(2.0), S_OK);
  EXPECT_EQ(s->rates, 1);
  s->Release();
}

TEST(DShowSourceSeeking, RendererSeekingReachesTheSourceThroughTheTransform) {
  TBCCritSec lock;
  auto* seeking = Make(new CountingSeeking(&lock));
  SourceOptions o;
  auto* graph = new FakeGraph;
  auto* src = Make(new TestSource(o));
  // A plain pointer assignment: the test keeps its own reference, and clears this pointer during
  // teardown before releasing the object.
  src->stream->seeking = seeking;
  auto* tip = Make(new TestInPlace);
  auto* rend = Make(new TestRenderer);
  for (TBCBaseFilter* f : {static_cast<TBCBaseFilter*>(rend), static_cast<TBCBaseFilter*>(tip),
                           static_cast<TBCBaseFilter*>(src)})
    f->JoinFilterGraph(graph, u"f");
  // The transform's input is connected before its output, so the type is already settled upstream
  // when the renderer is joined on.
  ASSERT_EQ(src->stream->Connect(tip->GetPin(0), nullptr), S_OK);
  ASSERT_EQ(tip->GetPin(1)->Connect(rend->InputPin(), nullptr), S_OK);

  ComPtr<IMediaSeeking> ms;
  ASSERT_EQ(rend->QueryInterface(IMediaSeeking::iid, reinterpret_cast<void**>(ms.GetAddressOf())), S_OK);
  LONGLONG d = 0;
  // The renderer has no duration of its own; the 100000000 set in CountingSeeking shows that the
  // query went upstream through both connections.
  EXPECT_EQ(ms->GetDuration(&d), S_OK);
  EXPECT_EQ(d, 100000000);
  LONGLONG start = 0, stop = 30000000;
  // One call carries both positions, and each hook must run exactly once; a second pass through
  // the chain would show as a count of 2.
  EXPECT_EQ(ms->SetPositions(&start, AM_SEEKING_AbsolutePositioning, &stop, AM_SEEKING_AbsolutePositioning), S_OK);
  EXPECT_EQ(seeking->starts, 1);
  EXPECT_EQ(seeking->stops, 1);
  ComPtr<IMediaPosition> mp;
  ASSERT_EQ(rend->QueryInterface(IMediaPosition::iid, reinterpret_cast<void**>(mp.GetAddressOf())), S_OK);
  REFTIME seconds = 0;
  // IMediaPosition works in seconds: 100000000 / 10000000 = 10.0.
  EXPECT_EQ(mp->get_Duration(&seconds), S_OK);
  EXPECT_DOUBLE_EQ(seconds, 10.0);

  // At the end of the stream the renderer reports the stop position as current.
  for (TBCBaseFilter* f : {static_cast<TBCBaseFilter*>(rend), static_cast<TBCBaseFilter*>(tip),
                           static_cast<TBCBaseFilter*>(src)})
    f->Pause();
  // Downstream filters change state first, so the renderer is ready before the source runs.
  for (TBCBaseFilter* f : {static_cast<TBCBaseFilter*>(rend), static_cast<TBCBaseFilter*>(tip),
                           static_cast<TBCBaseFilter*>(src)})
    f->Run(0);
  // The position is asked for only after completion, because before that the renderer need not
  // report the stop position.
  ASSERT_TRUE(graph->WaitForEvent(EC_COMPLETE));
  LONGLONG cur = 0;
  EXPECT_EQ(ms->GetCurrentPosition(&cur), S_OK);
  // The source refuses GetCurrentPosition, so this value comes from the renderer's side: the stop
  // position set above.
  EXPECT_EQ(cur, 30000000);

  // Dropped while the renderer still exists; left to their destructors, these pointers would be
  // released after the filters are gone.
  ms.Reset();
  mp.Reset();
  for (TBCBaseFilter* f : {static_cast<TBCBaseFilter*>(rend), static_cast<TBCBaseFilter*>(tip),
                           static_cast<TBCBaseFilter*>(src)}) {
    f->Stop();
    for (int i = 0; i < f->GetPinCount(); ++i) f->GetPin(i)->Disconnect();
    // Each filter leaves the graph before the graph itself is released, so none keeps a pointer to
    // it.
    f->JoinFilterGraph(nullptr, nullptr);
  }
  src->stream->seeking = nullptr;
  src->Release();
  tip->Release();
  rend->Release();
  graph->Release();
  seeking->Release();
}

TEST(DShowClasses, MemoryAllocatorAndClockAreCreatableByClassId) {
  // Has to come before CoCreateInstance, which finds these classes by their registered ids.
  RegisterDShowBaseClasses();
  ComPtr<IMemAllocator> a;
  ASSERT_EQ(CoCreateInstance(CLSID_MemoryAllocator, nullptr, CLSCTX_INPROC_SERVER, IMemAllocator::iid,
                             reinterpret_cast<void**>(a.GetAddressOf())),
            S_OK);
  ALLOCATOR_PROPERTIES req{1, 10, 1, 0}, got{};
  EXPECT_EQ(a->SetProperties(&req, &got), S_OK);
  ComPtr<IReferenceClock> c;
  ASSERT_EQ(CoCreateInstance(CLSID_SystemClock, nullptr, CLSCTX_INPROC_SERVER, IReferenceClock::iid,
                             reinterpret_cast<void**>(c.GetAddressOf())),
            S_OK);
  REFERENCE_TIME t = 0;
  // Tests for success rather than S_OK, since a reference clock may answer S_FALSE when the time
  // has not advanced since the last call.
  EXPECT_TRUE(SUCCEEDED(c->GetTime(&t)));
  EXPECT_GT(t, 0);
}

// The application and a renderer's end of stream may ask a transform for seeking at the same
// moment: both must get the one pass-through object.
TEST(DShowSourceSeeking, TransformAnswersConcurrentFirstSeekingQueriesWithOneObject) {
  // Only the first query on a transform can race to create the object, so each round starts with a
  // fresh one.
  for (int round = 0; round < 20; ++round) {
    auto* mid = Make(new TestInPlace);
    IPin* out = mid->OutputPin();
    constexpr int kThreads = 4;
    std::atomic<int> ready{0};
    IMediaSeeking* got[kThreads] = {};
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
      threads.emplace_back([&, i] {
        // Threads spin until all four have arrived, which makes their queries start as close
        // together as possible.
        ++ready;
        while (ready.load() < kThreads) std::this_thread::yield();
        // Each thread writes its own slot, and the slots are read after the joins, so the array
        // needs no lock.
        out->QueryInterface(IMediaSeeking::iid, reinterpret_cast<void**>(&got[i]));
      });
    for (auto& t : threads) t.join();
    for (auto* s : got) {
      ASSERT_NE(s, nullptr);
      EXPECT_EQ(s, got[0]);
      // Every successful query added a reference, so each of the four is released even though the
      // pointers are equal.
      s->Release();
    }
    mid->Release();
  }
}
