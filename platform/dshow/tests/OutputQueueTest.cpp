#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <thread>
#include "TestFilters.h"
#include "platform/com/ComPtr.h"
#include "platform/dshow/BCOutputQueue.h"

using namespace dstest;

namespace {
// A downstream input pin that records what reaches it, on which thread, and can hold Receive.
class RecordingInput final : public IPin, public IMemInputPin {
 public:
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (riid == IID_IUnknown || riid == IPin::iid) {
      *ppv = static_cast<IPin*>(this);
    } else if (riid == IMemInputPin::iid) {
      *ppv = static_cast<IMemInputPin*>(this);
    } else {
      *ppv = nullptr;
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ULONG(++ref); }
  ULONG Release() override { return ULONG(--ref); }  // lives on the test's stack

  HRESULT Connect(IPin*, const AM_MEDIA_TYPE*) override { return E_NOTIMPL; }
  HRESULT ReceiveConnection(IPin*, const AM_MEDIA_TYPE*) override { return E_NOTIMPL; }
  HRESULT Disconnect() override { return E_NOTIMPL; }
  HRESULT ConnectedTo(IPin**) override { return E_NOTIMPL; }
  HRESULT ConnectionMediaType(AM_MEDIA_TYPE*) override { return E_NOTIMPL; }
  HRESULT QueryPinInfo(PIN_INFO*) override { return E_NOTIMPL; }
  HRESULT QueryDirection(PIN_DIRECTION* d) override { *d = PINDIR_INPUT; return S_OK; }
  HRESULT QueryId(LPWSTR*) override { return E_NOTIMPL; }
  HRESULT QueryAccept(const AM_MEDIA_TYPE*) override { return S_OK; }
  HRESULT EnumMediaTypes(IEnumMediaTypes**) override { return E_NOTIMPL; }
  HRESULT QueryInternalConnections(IPin**, ULONG*) override { return E_NOTIMPL; }
  HRESULT EndOfStream() override { log("eos"); return S_OK; }
  HRESULT BeginFlush() override { log("begin-flush"); return S_OK; }
  HRESULT EndFlush() override { log("end-flush"); return S_OK; }
  HRESULT NewSegment(REFERENCE_TIME s, REFERENCE_TIME, double) override {
    log("segment " + std::to_string(s));
    return S_OK;
  }

  HRESULT GetAllocator(IMemAllocator**) override { return E_NOTIMPL; }
  HRESULT NotifyAllocator(IMemAllocator*, BOOL) override { return S_OK; }
  HRESULT GetAllocatorRequirements(ALLOCATOR_PROPERTIES*) override { return E_NOTIMPL; }
  HRESULT ReceiveCanBlock() override { return S_OK; }
  HRESULT Receive(IMediaSample* s) override {
    LONG n = 0;
    return ReceiveMultiple(&s, 1, &n);
  }
  HRESULT ReceiveMultiple(IMediaSample** s, LONG n, LONG* done) override {
    std::unique_lock<std::mutex> l(m);
    inReceive = true;
    cv.notify_all();
    cv.wait(l, [&] { return open; });
    inReceive = false;
    batches.push_back(n);
    for (LONG i = 0; i < n; ++i) {
      BYTE* p = nullptr;
      s[i]->GetPointer(&p);
      events.push_back("sample " + std::to_string(p[0]));
    }
    threads.push_back(std::this_thread::get_id());
    *done = n;
    cv.notify_all();
    return answer;
  }
  void log(const std::string& e) {
    std::lock_guard<std::mutex> g(m);
    events.push_back(e);
    threads.push_back(std::this_thread::get_id());
    cv.notify_all();
  }
  void SetOpen(bool o) {
    std::lock_guard<std::mutex> g(m);
    open = o;
    cv.notify_all();
  }
  bool WaitForEvents(std::size_t n) { return WaitFor(m, cv, [&] { return events.size() >= n; }); }
  // A bounded wait for what must not happen: true when it happened.
  bool EventCameWithin(const std::string& e, std::chrono::milliseconds bound) {
    std::unique_lock<std::mutex> l(m);
    return cv.wait_for(l, bound, [&] { return std::find(events.begin(), events.end(), e) != events.end(); });
  }
  void SetAnswer(HRESULT hr) {
    std::lock_guard<std::mutex> g(m);
    answer = hr;
  }
  bool WaitInReceive() { return WaitFor(m, cv, [&] { return inReceive; }); }
  std::vector<std::string> Events() {
    std::lock_guard<std::mutex> g(m);
    return events;
  }

  std::atomic<LONG> ref{1};
  std::mutex m;
  std::condition_variable cv;
  bool open = true;
  bool inReceive = false;
  HRESULT answer = S_OK;
  std::vector<std::string> events;
  std::vector<LONG> batches;
  std::vector<std::thread::id> threads;
};

struct QueueFixture : ::testing::Test {
  QueueFixture() {
    alloc.Attach(TBCMemAllocator::CreateInstance());
    ALLOCATOR_PROPERTIES req{8, 16, 1, 0}, got{};
    alloc->SetProperties(&req, &got);
    alloc->Commit();
  }
  ~QueueFixture() override { alloc->Decommit(); }
  IMediaSample* sample(int index) {
    IMediaSample* s = nullptr;
    alloc->GetBuffer(&s, nullptr, nullptr, 0);
    BYTE* p = nullptr;
    s->GetPointer(&p);
    p[0] = BYTE(index);
    return s;
  }
  // Hands a sample to the queue and drops the caller's reference, as a pin's Deliver does.
  HRESULT deliver(TBCOutputQueue& q, int index) {
    IMediaSample* s = sample(index);
    HRESULT hr = q.Receive(s);
    s->Release();
    return hr;
  }
  LONG outstanding() { return static_cast<TBCBaseAllocator*>(alloc.Get())->OutstandingCount(); }

  ComPtr<IMemAllocator> alloc;
  RecordingInput pin;
};
}  // namespace

TEST_F(QueueFixture, WorkerPassesSamplesOneByOneAndEndOfStreamAfterThem) {
  HRESULT hr = S_OK;
  {
    TBCOutputQueue q(&pin, &hr, false, true, 1, false, 10, 0, false);
    ASSERT_EQ(hr, S_OK);
    pin.SetOpen(false);  // samples pile up behind the first
    for (int i = 0; i < 4; ++i) EXPECT_EQ(deliver(q, i), S_OK);
    ASSERT_TRUE(pin.WaitInReceive());
    q.EOS();
    EXPECT_FALSE(q.IsIdle());
    pin.SetOpen(true);
    ASSERT_TRUE(pin.WaitForEvents(5));
    EXPECT_EQ(pin.Events(), (std::vector<std::string>{"sample 0", "sample 1", "sample 2", "sample 3", "eos"}));
    EXPECT_EQ(pin.batches, (std::vector<LONG>{1, 1, 1, 1}));
    for (auto id : pin.threads) EXPECT_NE(id, std::this_thread::get_id());
  }
  EXPECT_EQ(outstanding(), 0);
}

TEST_F(QueueFixture, ControlGoesStraightDownstreamWhenNothingWaits) {
  HRESULT hr = S_OK;
  TBCOutputQueue q(&pin, &hr, false, true, 1, false, 10, 0, false);
  EXPECT_TRUE(q.IsIdle());
  q.NewSegment(5, 10, 1.0);
  q.EOS();
  auto ev = pin.Events();
  ASSERT_EQ(ev.size(), 2u);  // already there: no worker involved
  EXPECT_EQ(ev[0], "segment 5");
  EXPECT_EQ(pin.threads[1], std::this_thread::get_id());
}

TEST_F(QueueFixture, EndOfStreamWaitsForASampleOnItsWay) {
  // The list is empty but the worker is still delivering: end of stream must not overtake it.
  HRESULT hr = S_OK;
  TBCOutputQueue q(&pin, &hr, false, true, 1, false, 10, 0, false);
  pin.SetOpen(false);
  EXPECT_EQ(deliver(q, 7), S_OK);
  ASSERT_TRUE(pin.WaitInReceive());
  EXPECT_EQ(q.GetCount(), 0);
  EXPECT_TRUE(q.IsIdle());  // the list is empty, although the worker is inside Receive
  q.EOS();
  pin.SetOpen(true);
  ASSERT_TRUE(pin.WaitForEvents(2));
  EXPECT_EQ(pin.Events(), (std::vector<std::string>{"sample 7", "eos"}));
}

TEST_F(QueueFixture, DownstreamRefusalSticksUntilTheFlushEnds) {
  HRESULT hr = S_OK;
  TBCOutputQueue q(&pin, &hr, false, true, 1, false, 10, 0, false);
  pin.answer = S_FALSE;
  EXPECT_EQ(deliver(q, 1), S_OK);
  ASSERT_TRUE(pin.WaitForEvents(1));
  // The worker stores the answer just after Receive returns: offer samples until it refuses.
  HRESULT refused = S_OK;
  for (int i = 0; i < 10000000 && refused == S_OK; ++i) {
    refused = deliver(q, 2);
    if (refused == S_OK) std::this_thread::yield();
  }
  EXPECT_EQ(refused, S_FALSE);
  EXPECT_EQ(deliver(q, 3), S_FALSE);
  pin.answer = S_OK;
  q.BeginFlush();
  q.EndFlush();
  EXPECT_EQ(deliver(q, 4), S_OK);
  auto ev = pin.Events();
  EXPECT_NE(std::find(ev.begin(), ev.end(), "begin-flush"), ev.end());
  EXPECT_NE(std::find(ev.begin(), ev.end(), "end-flush"), ev.end());
}

TEST_F(QueueFixture, FlushAndDestructionDropWaitingSamples) {
  HRESULT hr = S_OK;
  {
    TBCOutputQueue q(&pin, &hr, false, true, 1, false, 10, 0, false);
    pin.SetOpen(false);
    for (int i = 0; i < 3; ++i) deliver(q, i);
    ASSERT_TRUE(pin.WaitInReceive());
    EXPECT_EQ(q.GetCount(), 2);
    q.BeginFlush();
    pin.SetOpen(true);
    q.EndFlush();
    EXPECT_EQ(q.GetCount(), 0);
    pin.SetOpen(false);
    for (int i = 0; i < 3; ++i) deliver(q, 10 + i);
    ASSERT_TRUE(pin.WaitInReceive());
    pin.SetOpen(true);  // the destructor drops what still waits
  }
  EXPECT_EQ(outstanding(), 0);
  auto ev = pin.Events();
  EXPECT_EQ(std::count(ev.begin(), ev.end(), "sample 1"), 0);  // dropped by the flush
}

// The worker has taken the last sample and is inside Receive when the flush begins (or the queue
// is reset): the flush ends downstream only after that sample, and the answer the sample gets
// (a flushing or stopped pin refuses it) does not outlast the flush or the reset.
TEST_F(QueueFixture, ASampleOnItsWayIsThroughBeforeTheFlushOrResetEnds) {
  for (const bool flush : {true, false}) {
    SCOPED_TRACE(flush ? "flush" : "reset");
    HRESULT hr = S_OK;
    RecordingInput input;
    TBCOutputQueue q(&input, &hr, false, true, 1, false, 10, 0, false);
    input.SetOpen(false);
    EXPECT_EQ(deliver(q, 7), S_OK);
    ASSERT_TRUE(input.WaitInReceive());
    ASSERT_EQ(q.GetCount(), 0);
    input.SetAnswer(flush ? S_FALSE : VFW_E_WRONG_STATE);
    if (flush) q.BeginFlush();
    std::thread ender([&] {
      if (flush) q.EndFlush();
      else q.Reset();
      input.log("ended");
    });
    // Ended too early, the end arrives while the sample is still inside Receive.
    EXPECT_FALSE(input.EventCameWithin("ended", std::chrono::milliseconds(200)));
    input.SetOpen(true);
    ender.join();
    std::vector<std::string> want{"sample 7", "ended"};
    if (flush) want = {"begin-flush", "sample 7", "end-flush", "ended"};
    EXPECT_EQ(input.Events(), want);
    input.SetAnswer(S_OK);
    EXPECT_EQ(deliver(q, 8), S_OK) << "the old answer stuck";
  }
}
