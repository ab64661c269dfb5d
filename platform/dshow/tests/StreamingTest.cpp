#include <gtest/gtest.h>

#include <dirent.h>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <thread>
#include "TestFilters.h"
#include "platform/com/ComPtr.h"
#include "platform/dshow/BCSystemClock.h"

using namespace dstest;

namespace {
int threadCount() {
  int n = 0;
  if (DIR* d = opendir("/proc/self/task")) {
    while (dirent* e = readdir(d)) n += e->d_name[0] != '.';
    closedir(d);
  }
  return n;
}

enum class Mid { None, InPlace, Copy };

// source -> [in-place | copy] -> renderer, connected pin to pin, in a graph that collects events.
struct Pipeline {
  explicit Pipeline(Mid kind, const SourceOptions& o = {}) {
    graph = new FakeGraph;
    src = Make(new TestSource(o));
    rend = Make(new TestRenderer);
    if (kind == Mid::InPlace) mid = tip = Make(new TestInPlace);
    if (kind == Mid::Copy) mid = Make(new TestCopy);
    for (TBCBaseFilter* f : filters()) EXPECT_EQ(f->JoinFilterGraph(graph, u"f"), S_OK);
    if (mid) {
      EXPECT_EQ(src->stream->Connect(mid->GetPin(0), nullptr), S_OK);
      EXPECT_EQ(mid->GetPin(1)->Connect(rend->InputPin(), nullptr), S_OK);
    } else {
      EXPECT_EQ(src->stream->Connect(rend->InputPin(), nullptr), S_OK);
    }
  }
  ~Pipeline() {
    Stop();
    for (TBCBaseFilter* f : filters()) {
      for (int i = 0; i < f->GetPinCount(); ++i) f->GetPin(i)->Disconnect();
      f->JoinFilterGraph(nullptr, nullptr);
      f->Release();
    }
    graph->Release();
  }
  // Downstream first, as a graph manager changes states.
  std::vector<TBCBaseFilter*> filters() {
    std::vector<TBCBaseFilter*> v{rend};
    if (mid) v.push_back(mid);
    v.push_back(src);
    return v;
  }
  HRESULT Pause() {
    HRESULT result = S_OK;
    for (TBCBaseFilter* f : filters()) {
      HRESULT hr = f->Pause();
      if (FAILED(hr)) return hr;
      if (hr == S_FALSE) result = S_FALSE;
    }
    return result;
  }
  void Run(REFERENCE_TIME t) {
    for (TBCBaseFilter* f : filters()) EXPECT_EQ(f->Run(t), S_OK);
  }
  void Stop() {
    for (TBCBaseFilter* f : filters()) EXPECT_EQ(f->Stop(), S_OK);
  }
  void SetClock(IReferenceClock* c) {
    for (TBCBaseFilter* f : filters()) f->SetSyncSource(c);
  }
  FILTER_STATE RendererState(DWORD ms, HRESULT* hr) {
    FILTER_STATE s{};
    *hr = rend->GetState(ms, &s);
    return s;
  }

  FakeGraph* graph;
  TestSource* src;
  TBCTransformFilter* mid = nullptr;
  TestInPlace* tip = nullptr;
  TestRenderer* rend;
};

class PipelineTest : public ::testing::TestWithParam<Mid> {};

void expectInOrder(const std::vector<Rendered>& r, int count, BYTE marker) {
  ASSERT_EQ(int(r.size()), count);
  for (int i = 0; i < count; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(r[std::size_t(i)].index, i);
    EXPECT_EQ(r[std::size_t(i)].start, i * kDuration);
    EXPECT_EQ(r[std::size_t(i)].stop, (i + 1) * kDuration);
    EXPECT_EQ(r[std::size_t(i)].sync, i % 3 == 0);
    EXPECT_EQ(r[std::size_t(i)].discontinuity, i == 0);
    EXPECT_EQ(r[std::size_t(i)].marker, marker);
  }
}
}  // namespace

TEST_P(PipelineTest, StreamsEverySampleInOrderAndRunsTwice) {
  const BYTE marker = GetParam() == Mid::InPlace ? 0xA5 : GetParam() == Mid::Copy ? 0x5A : 0;
  Pipeline p(GetParam());
  if (GetParam() == Mid::InPlace) {
    // Upstream and downstream share one allocator: nothing is copied.
    EXPECT_FALSE(p.tip->UsingDifferentAllocators());
  }
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    p.rend->Reset();
    p.graph->Clear();
    // The renderer has no sample yet: its pause is not complete.
    EXPECT_EQ(p.Pause(), S_FALSE);
    HRESULT hr = S_OK;
    EXPECT_EQ(p.RendererState(INFINITE, &hr), State_Paused);
    EXPECT_EQ(hr, S_OK);
    EXPECT_TRUE(p.rend->Snapshot().empty());  // paused: shown nothing yet
    p.Run(0);
    ASSERT_TRUE(p.graph->WaitForEvent(EC_COMPLETE));
    expectInOrder(p.rend->Snapshot(), 10, marker);
    EXPECT_EQ(p.graph->Count(EC_COMPLETE), 1);
    EXPECT_EQ(p.graph->events.front().p2, reinterpret_cast<LONG_PTR>(static_cast<IBaseFilter*>(p.rend)));
    p.Stop();
  }
}

INSTANTIATE_TEST_SUITE_P(DShow, PipelineTest, ::testing::Values(Mid::None, Mid::InPlace, Mid::Copy));

TEST(DShowStreaming, PauseStaysIntermediateUntilTheFirstSample) {
  Pipeline p(Mid::InPlace);
  p.src->stream->SetGate(0);  // the source may not produce anything yet
  EXPECT_EQ(p.Pause(), S_FALSE);
  ASSERT_TRUE(p.src->stream->WaitForCalls(0));
  HRESULT hr = S_OK;
  EXPECT_EQ(p.RendererState(0, &hr), State_Paused);
  EXPECT_EQ(hr, VFW_S_STATE_INTERMEDIATE);
  p.src->stream->SetGate(1 << 30);
  p.RendererState(INFINITE, &hr);
  EXPECT_EQ(hr, S_OK);
  // Pausing again once a sample is held completes at once.
  EXPECT_EQ(p.rend->Pause(), S_OK);
}

TEST(DShowStreaming, RendererWaitsForTheClock) {
  Pipeline p(Mid::InPlace);
  auto* clock = new ManualClock;
  p.SetClock(clock);
  const REFERENCE_TIME base = 10000000;
  EXPECT_EQ(p.Pause(), S_FALSE);
  HRESULT hr = S_OK;
  p.RendererState(INFINITE, &hr);
  p.Run(base);
  ASSERT_TRUE(clock->WaitForPendingAdvise(base));
  EXPECT_TRUE(p.rend->Snapshot().empty());
  clock->Advance(base);
  ASSERT_TRUE(p.rend->WaitForRendered(1));
  // The second sample is scheduled at its own time and waits for it.
  ASSERT_TRUE(clock->WaitForPendingAdvise(base + kDuration));
  EXPECT_EQ(p.rend->Snapshot().size(), 1u);
  clock->Advance(base + 100 * kDuration);
  ASSERT_TRUE(p.graph->WaitForEvent(EC_COMPLETE));
  expectInOrder(p.rend->Snapshot(), 10, 0xA5);
  p.Stop();
  p.SetClock(nullptr);
  clock->Release();
}

TEST(DShowStreaming, InBandTypeChangeReachesTheRenderer) {
  for (Mid kind : {Mid::None, Mid::InPlace}) {
    SourceOptions o;
    o.typeChangeAt = 4;
    Pipeline p(kind, o);
    p.Pause();
    p.Run(0);
    ASSERT_TRUE(p.graph->WaitForEvent(EC_COMPLETE));
    auto r = p.rend->Snapshot();
    ASSERT_EQ(r.size(), 10u);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(r[std::size_t(i)].subtype, i < 4 ? MEDIASUBTYPE_YUY2 : MEDIASUBTYPE_UYVY);
  }
}

TEST(DShowStreaming, LiveTypeChangeOfTheSourcePinReachesTheRenderer) {
  for (Mid kind : {Mid::None, Mid::InPlace}) {
    SCOPED_TRACE(int(kind));
    SourceOptions o;
    o.subtypes = {MEDIASUBTYPE_YUY2, MEDIASUBTYPE_UYVY};
    Pipeline p(kind, o);
    ASSERT_EQ(p.src->stream->CurrentMediaType().subtype, MEDIASUBTYPE_YUY2);
    p.src->stream->SetGate(3);
    p.Pause();
    p.Run(0);
    ASSERT_TRUE(p.rend->WaitForRendered(3));
    // The thread may or may not have taken its next buffer yet: either way that sample carries it.
    TBCMediaType uyvy = VideoType(MEDIASUBTYPE_UYVY);
    ASSERT_EQ(p.src->stream->GetConnected()->QueryAccept(&uyvy), S_OK);
    ASSERT_EQ(p.src->stream->SetMediaType(&uyvy), S_OK);
    p.src->stream->SetGate(1 << 30);
    ASSERT_TRUE(p.graph->WaitForEvent(EC_COMPLETE));
    auto r = p.rend->Snapshot();
    ASSERT_EQ(r.size(), 10u);
    for (std::size_t i = 0; i < r.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(r[i].carried, i == 3 ? MEDIASUBTYPE_UYVY : GUID_NULL);
      EXPECT_EQ(r[i].subtype, i < 3 ? MEDIASUBTYPE_YUY2 : MEDIASUBTYPE_UYVY);
    }
  }
}

TEST(DShowStreaming, RefusedInBandTypeAbortsTheStream) {
  SourceOptions o;
  o.typeChangeAt = 4;
  Pipeline p(Mid::None, o);
  p.rend->accepted = {MEDIASUBTYPE_YUY2};
  p.Pause();
  p.Run(0);
  ASSERT_TRUE(p.graph->WaitForEvent(EC_ERRORABORT));
  ASSERT_TRUE(p.graph->WaitForEvent(EC_COMPLETE));
  EXPECT_EQ(p.rend->Snapshot().size(), 4u);
}

TEST(DShowStreaming, FillBufferRetryAndDroppedFrames) {
  SourceOptions o;
  o.retryEvery = 2;  // every second call gives "call again"
  Pipeline p(Mid::InPlace, o);
  p.tip->dropEvery = 4;
  p.Pause();
  p.Run(0);
  ASSERT_TRUE(p.graph->WaitForEvent(EC_COMPLETE));
  auto r = p.rend->Snapshot();
  std::vector<int> indices;
  for (auto& x : r) indices.push_back(x.index);
  EXPECT_EQ(indices, (std::vector<int>{0, 1, 2, 4, 5, 6, 8, 9}));
  EXPECT_EQ(p.graph->Count(EC_QUALITY_CHANGE), 1);
}

namespace {
// An input pin that keeps what it receives until it is flushed.
class HoldingPin final : public TBCBaseInputPin {
 public:
  HoldingPin(TBCBaseFilter* f, TBCCritSec* l) : TBCBaseInputPin("Holding pin", f, l, nullptr, QStringLiteral("In")) {}
  HRESULT CheckMediaType(const AM_MEDIA_TYPE*) override { return S_OK; }
  HRESULT Receive(IMediaSample* s) override {
    HRESULT hr = TBCBaseInputPin::Receive(s);
    if (hr != S_OK) return hr;
    s->AddRef();
    {
      std::lock_guard<std::mutex> g(m);
      held.push_back(s);
    }
    cv.notify_all();
    return S_OK;
  }
  bool WaitForHeld(std::size_t n) { return WaitFor(m, cv, [&] { return held.size() >= n; }); }
  HRESULT BeginFlush() override {
    TBCBaseInputPin::BeginFlush();
    releaseAll();
    return S_OK;
  }
  HRESULT Inactive() override {
    releaseAll();
    return TBCBaseInputPin::Inactive();
  }
  void releaseAll() {
    std::lock_guard<std::mutex> g(m);
    for (auto* s : held) s->Release();
    held.clear();
  }
  std::mutex m;
  std::condition_variable cv;
  std::vector<IMediaSample*> held;
};

using HoldingSink = OnePinFilter<HoldingPin>;
}  // namespace

TEST(DShowStreaming, FlushAndStopWakeASourceBlockedInGetBuffer) {
  SourceOptions o;
  o.buffers = 2;
  o.count = 1000;
  auto* src = Make(new TestSource(o));
  auto* sink = Make(new HoldingSink);
  ASSERT_EQ(src->stream->Connect(sink->pin, nullptr), S_OK);
  ASSERT_EQ(sink->Pause(), S_OK);
  ASSERT_EQ(src->Pause(), S_OK);
  // Both buffers end up held downstream; the thread then waits in GetBuffer.
  ASSERT_TRUE(sink->pin->WaitForHeld(2));
  EXPECT_EQ(src->stream->PeekAllocator()->GetBuffer(nullptr, nullptr, nullptr, 0), E_POINTER);

  // The flush frees the buffers: the source gets one, fills it and is told to stop delivering.
  ASSERT_EQ(src->stream->DeliverBeginFlush(), S_OK);
  ASSERT_TRUE(src->stream->WaitForCalls(3));
  ASSERT_EQ(src->stream->DeliverEndFlush(), S_OK);

  // A restart of the thread delivers again, until both buffers are held once more; then Stop
  // must get through although the thread is blocked in GetBuffer.
  ASSERT_EQ(src->stream->Stop(), S_OK);
  ASSERT_EQ(src->stream->Run(), S_OK);
  ASSERT_TRUE(sink->pin->WaitForHeld(2));
  EXPECT_EQ(sink->Stop(), S_OK);
  EXPECT_EQ(src->Stop(), S_OK);
  EXPECT_FALSE(src->stream->ThreadExists());
  src->stream->Disconnect();
  sink->pin->Disconnect();
  src->Release();
  sink->Release();
}

TEST(DShowStreaming, StopEndsASourceThatAsksItsFilterWhileFilling) {
  SourceOptions o;
  o.count = 1000;
  o.askFilter = true;
  Pipeline p(Mid::None, o);
  p.src->stream->SetGate(2);
  p.Pause();
  p.Run(0);
  ASSERT_TRUE(p.rend->WaitForRendered(2));
  // The thread holds its third buffer and waits in FillBuffer.
  ASSERT_TRUE(p.src->stream->WaitForEntered(3));
  auto stopped = std::async(std::launch::async, [&] { return p.src->Stop(); });
  // Once the buffers are decommitted the stop is under way: FillBuffer now asks the filter.
  auto* alloc = dynamic_cast<TBCBaseAllocator*>(p.src->stream->PeekAllocator());
  ASSERT_NE(alloc, nullptr);
  for (int i = 0; i < 10000 && alloc->IsCommitted(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_FALSE(alloc->IsCommitted());
  p.src->stream->SetGate(1 << 30);
  if (stopped.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
    // Deadlocked: nothing can unwind this process.
    std::fprintf(stderr, "Stop did not return: the streaming thread is stuck on the state lock\n");
    std::_Exit(1);
  }
  EXPECT_EQ(stopped.get(), S_OK);
  EXPECT_FALSE(p.src->stream->ThreadExists());
  EXPECT_TRUE(p.src->IsStopped());
  // The filter was still active while its thread finished the sample.
  std::lock_guard<std::mutex> g(p.src->stream->m);
  EXPECT_EQ(p.src->stream->askedWhileActive, 3);
}

TEST(DShowStreaming, NoThreadIsLeftAfterRelease) {
  // The first thread of a process can start a helper of the runtime's own (a sanitizer's),
  // which stays: start one before counting.
  std::thread([] {}).join();
  const int before = threadCount();
  {
    Pipeline p(Mid::InPlace);
    HRESULT hr = S_OK;
    auto* clock = Make(new TBCSystemClock("TBCSystemClock", nullptr, &hr));
    p.SetClock(clock);
    p.Pause();
    p.RendererState(INFINITE, &hr);
    REFERENCE_TIME now = 0;
    clock->GetTime(&now);
    p.Run(now - 20 * kDuration);  // every sample is due at once
    ASSERT_TRUE(p.graph->WaitForEvent(EC_COMPLETE));
    EXPECT_EQ(p.rend->Snapshot().size(), 10u);
    p.Stop();
    p.SetClock(nullptr);
    clock->Release();
  }
  // A joined thread can stay listed for a moment while the kernel finishes its exit.
  int after = threadCount();
  for (int i = 0; i < 2000 && after > before; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    after = threadCount();
  }
  EXPECT_LE(after, before);  // "before" may still count a thread of an earlier test
}

TEST(DShowClock, AdvisesFireAndCanBeCancelled) {
  HRESULT hr = S_OK;
  auto* clock = Make(new TBCSystemClock("TBCSystemClock", nullptr, &hr));
  REFERENCE_TIME t0 = 0, t1 = 0;
  clock->GetTime(&t0);
  clock->GetTime(&t1);
  EXPECT_GE(t1, t0);

  TBCAMEvent once(true), periodic(false), never(true);
  DWORD_PTR c1 = 0, c2 = 0, c3 = 0;
  ASSERT_EQ(clock->AdviseTime(t1, 10000, once.Handle(), &c1), S_OK);
  ASSERT_EQ(clock->AdvisePeriodic(t1 + 10000, 10000, periodic.Handle(), &c2), S_OK);
  ASSERT_EQ(clock->AdviseTime(t1, 36000000000LL, never.Handle(), &c3), S_OK);  // an hour ahead
  EXPECT_EQ(clock->AdviseTime(0, 0, once.Handle(), &c1 + 0), E_INVALIDARG);
  EXPECT_TRUE(once.Wait(10000));
  EXPECT_TRUE(periodic.Wait(10000));
  EXPECT_TRUE(periodic.Wait(10000));  // fires again
  EXPECT_EQ(clock->Unadvise(c2), S_OK);
  EXPECT_EQ(clock->Unadvise(c3), S_OK);
  EXPECT_EQ(clock->Unadvise(c3), S_FALSE);
  EXPECT_FALSE(never.Wait(0));
  clock->Release();
}

// A transform's own flush of downstream (a new format, bigger buffers) made on its streaming
// thread never ends a flush that came from upstream: it is passed over while one is under way,
// and an upstream flush that comes while ours is made waits for it.
TEST(DShowStreaming, AFiltersOwnFlushNeverEndsAnUpstreamFlush) {
  Pipeline p(Mid::Copy);
  auto* rendererPin = static_cast<TBCBaseInputPin*>(p.rend->InputPin());
  IPin* midInput = p.mid->GetPin(0);
  bool flushed = false;
  ASSERT_EQ(midInput->BeginFlush(), S_OK);
  p.mid->FlushDownstream([&] { flushed = true; });
  EXPECT_FALSE(flushed);
  EXPECT_TRUE(rendererPin->IsFlushing());
  ASSERT_EQ(midInput->EndFlush(), S_OK);
  EXPECT_FALSE(rendererPin->IsFlushing());

  std::promise<void> inside, release;
  std::thread own([&] {
    p.mid->FlushDownstream([&] {
      flushed = true;
      inside.set_value();
      release.get_future().wait();
    });
  });
  inside.get_future().wait();
  std::atomic<bool> upstreamDone{false};
  std::thread upstream([&] {
    midInput->BeginFlush();
    upstreamDone = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(upstreamDone.load());
  release.set_value();
  own.join();
  upstream.join();
  EXPECT_TRUE(flushed);
  EXPECT_TRUE(rendererPin->IsFlushing());
  midInput->EndFlush();
}

// The end of an upstream flush takes the filter's streaming lock (its stream state is reset)
// while the streaming thread, holding that lock, makes a flush of its own (a new output
// format): neither waits for the other, and the upstream flush covers ours.
TEST(DShowStreaming, AnUpstreamFlushEndingMeetsAFiltersOwnFlushUnderItsStreamingLock) {
  // Left behind, not destroyed, should the two threads hang on each other.
  struct TShared {
    Pipeline p{Mid::Copy};
    std::recursive_mutex streaming;
    std::promise<void> holding, ending, ownDone, upstreamDone;
    bool flushed = false;
  };
  auto* s = new TShared;
  auto* copy = static_cast<TestCopy*>(s->p.mid);
  IPin* midInput = copy->GetPin(0);
  copy->onEndFlush = [s] {
    s->ending.set_value();
    std::lock_guard<std::recursive_mutex> l(s->streaming);
  };
  ASSERT_EQ(midInput->BeginFlush(), S_OK);
  std::future<void> ownEnded = s->ownDone.get_future(), upstreamEnded = s->upstreamDone.get_future();
  std::thread([s] {
    {
      std::lock_guard<std::recursive_mutex> l(s->streaming);
      s->holding.set_value();
      s->ending.get_future().wait();
      s->p.mid->FlushDownstream([s] { s->flushed = true; });
    }
    s->ownDone.set_value();
  }).detach();
  s->holding.get_future().wait();
  std::thread([s, midInput] {
    midInput->EndFlush();
    s->upstreamDone.set_value();
  }).detach();
  const bool ended = ownEnded.wait_for(std::chrono::seconds(30)) == std::future_status::ready &&
                     upstreamEnded.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
  ASSERT_TRUE(ended) << "the two flushes wait for each other";
  EXPECT_FALSE(s->flushed);
  EXPECT_FALSE(static_cast<TBCBaseInputPin*>(s->p.rend->InputPin())->IsFlushing());
  copy->onEndFlush = nullptr;
  delete s;
}
