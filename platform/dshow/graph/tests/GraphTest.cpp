/*
 * Runs the filter graph end to end with small test filters and checks connection, streaming,
 * seeking, clocks, events and cleanup. The fixture gives each GraphTest case a new graph and a
 * message window, and the tests drive the graph through its COM interfaces while reading what the
 * test renderer recorded. Streaming goes on in the background, so the tests pump messages until a
 * condition holds and only then compare. The last test needs no graph and exercises TGraphEvents
 * alone.
 */
#include <QDir>
#include <QThread>
#include <chrono>
#include <functional>
#include <thread>
#include "TestFilters.h"
#include "platform/com/ClassTable.h"
#include "platform/dshow/BCSystemClock.h"
#include "platform/dshow/graph/GraphClasses.h"
#include "platform/dshow/graph/GraphEvents.h"
#include "platform/dshow/graph/PinUtil.h"
#include "platform/win32/messages/WindowMessages.h"

namespace {
constexpr UINT kGraphMessage = 0x84C;

std::atomic<int> gGraphMessages{0};
// The lParam must equal the instance value SetUp registers, so other messages that reach the
// window aren't counted.
LRESULT notifyProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
  if (msg == kGraphMessage && l == 0x1234) ++gGraphMessages;
  return DefWindowProc(hwnd, msg, w, l);
}

// Linux lists one directory per thread of the process here, which makes the entry count the thread
// count.
int threadCount() { return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size()); }


// The returned pointer owns the filter. The optional raw pointer holds no reference and serves to
// reach the test class's own members while some reference keeps the filter alive.
template <class T>
ComPtr<IBaseFilter> makeFilter(T** raw = nullptr) {
  T* f = new T();
  ComPtr<IBaseFilter> p = QueryAs<IBaseFilter>(f->GetNonDelegatingUnknown());
  if (raw) *raw = f;
  return p;
}

// Gives null when the filter has no pin in that direction.
ComPtr<IPin> firstPin(IBaseFilter* f, PIN_DIRECTION dir) {
  auto pins = FilterPins(f, dir);
  return pins.empty() ? ComPtr<IPin>() : pins.front();
}

class GraphTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterGraphClasses();
    RegisterTestFilterClasses();
    ASSERT_EQ(RegisterTestFiltersInMapper(), S_OK);
    ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IGraphBuilder::iid,
                               reinterpret_cast<void**>(FGraph.ReleaseAndGetAddressOf())),
              S_OK);
    FControl = QueryAs<IMediaControl>(FGraph.Get());
    FSeeking = QueryAs<IMediaSeeking>(FGraph.Get());
    FEvents = QueryAs<IMediaEventEx>(FGraph.Get());
    ASSERT_TRUE(FControl && FSeeking && FEvents);
    FWindow = CreateMessageWindow(&notifyProc);
    ASSERT_NE(FWindow, nullptr);
    FEvents->SetNotifyWindow(OAHWND(FWindow), LONG(kGraphMessage), 0x1234);
    // The counter is global and outlives the fixture, so messages from an earlier test must not
    // carry over.
    gGraphMessages = 0;
  }
  void TearDown() override {
    // The graph is stopped and its interfaces released before the window goes, since the graph
    // posts to that window. The null checks cover a SetUp that failed halfway.
    if (FControl) FControl->Stop();
    FControl.Reset();
    FSeeking.Reset();
    FEvents.Reset();
    FGraph.Reset();
    if (FWindow) DestroyWindow(FWindow);
  }

  // Pumps this thread's messages until the condition holds (or a generous limit passes).
  static bool pumpUntil(const std::function<bool()>& done) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The condition is evaluated exactly once per turn, so callers may pass one with side effects,
    // such as adding up drained events.
    while (!done()) {
      if (std::chrono::steady_clock::now() > limit) return false;
      MSG msg;
      while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
  // Takes every waiting event; counts the EC_COMPLETEs.
  int drainCompletes() {
    int n = 0;
    LONG code;
    LONG_PTR p1, p2;
    // A zero timeout makes GetEvent return E_ABORT as soon as the queue is empty, which ends the
    // loop without blocking.
    while (FEvents->GetEvent(&code, &p1, &p2, 0) == S_OK) {
      if (code == EC_COMPLETE) ++n;
      FEvents->FreeEventParams(code, p1, p2);
    }
    return n;
  }
  // Waits for the run's EC_COMPLETE message and returns how many EC_COMPLETE events were queued.
  int waitComplete() {
    int completes = 0;
    // The result isn't checked: if the limit passes, the count is still 0 and the caller's
    // comparison with 1 reports it, unless an event turns up while settling.
    pumpUntil([&] {
      completes += drainCompletes();
      return completes > 0;
    });
    return completes + settleCompletes();
  }
  // EC_COMPLETEs that show up a little later (there should be none).
  int settleCompletes() {
    // A duplicate would come from another thread shortly after the first, so it gets a moment to
    // arrive before the queue is read again.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
    return drainCompletes();
  }

  ComPtr<IGraphBuilder> FGraph;
  ComPtr<IMediaControl> FControl;
  ComPtr<IMediaSeeking> FSeeking;
  ComPtr<IMediaEventEx> FEvents;
  HWND FWindow = nullptr;
};

// A sample with start -100 acts as the mark of a flush. Starts of 0, 1, -100, 0 therefore give
// just the last 0, and a list without a mark comes back whole.
std::vector<TRenderedSample> afterLastFlush(const std::vector<TRenderedSample>& all) {
  std::vector<TRenderedSample> out;
  for (const auto& s : all) {
    if (s.start == -100) out.clear();
    else out.push_back(s);
  }
  return out;
}

// Start times count from 0 in each segment, but sync points follow the position in the whole
// stream. With first 120, sample k = 0 must start at 0 and be a sync point because 120 % 5 is 0; k
// = 1 must not be one.
void expectStream(const std::vector<TRenderedSample>& got, int first, int count) {
  // Stops this helper on a wrong size, so that the loop can't index past the end.
  ASSERT_EQ(int(got.size()), count);
  for (int k = 0; k < count; ++k) {
    EXPECT_EQ(got[k].start, REFERENCE_TIME(k) * TTestStream::kPeriod) << k;
    EXPECT_EQ(got[k].sync, (first + k) % 5 == 0) << k;
  }
}
}  // namespace

// Only the source is added by hand; Render has to find the transform and the renderer among the
// filters SetUp registered in the mapper.
TEST_F(GraphTest, IntelligentConnectBuildsChainAndStreamsInOrder) {
  TTestSource* src = nullptr;
  auto source = makeFilter<TTestSource>(&src);
  ASSERT_EQ(FGraph->AddFilter(source.Get(), u"Source"), S_OK);
  ASSERT_EQ(FGraph->Render(firstPin(source.Get(), PINDIR_OUTPUT).Get()), S_OK);

  // Newest first: the renderer came last, through the transform.
  ComPtr<IEnumFilters> e;
  ASSERT_EQ(FGraph->EnumFilters(e.ReleaseAndGetAddressOf()), S_OK);
  std::vector<CLSID> order;
  IBaseFilter* f = nullptr;
  while (e->Next(1, &f, nullptr) == S_OK) {
    CLSID id;
    f->GetClassID(&id);
    order.push_back(id);
    // Next hands over a reference with each filter; without this release the filters would outlive
    // the graph.
    f->Release();
  }
  EXPECT_EQ(order, (std::vector<CLSID>{CLSID_TestRenderer, CLSID_TestTransform, CLSID_TestSource}));

  ComPtr<IBaseFilter> rendererFilter;
  ASSERT_EQ(FGraph->FindFilterByName(u"Test Renderer", rendererFilter.ReleaseAndGetAddressOf()), S_OK);
  // The filter lives in this process and is a plain C++ object, so the cast reaches the recorded
  // samples. It stays valid as long as rendererFilter or the graph holds the filter.
  auto* renderer = dynamic_cast<TTestRenderer*>(rendererFilter.Get());
  ASSERT_NE(renderer, nullptr);

  // S_FALSE: the renderer completes its pause when the first sample arrives.
  ASSERT_TRUE(SUCCEEDED(FControl->Run()));
  EXPECT_EQ(waitComplete(), 1);
  // A lower bound only, because every queued event posts a message, not just EC_COMPLETE.
  EXPECT_GE(gGraphMessages.load(), 1);
  expectStream(renderer->Samples(), 0, src->Stream()->FCount);
}

// A run from stop starts the clock once the renderer holds its first sample: a late first sample
// is not late against the clock, and stream time 0 is when it came.
TEST_F(GraphTest, RunStartsTheClockWhenTheRendererIsCued) {
  TTestSource* src = nullptr;
  auto source = makeFilter<TTestSource>(&src);
  // The delay is 300 ms, or 3,000,000 units of 100 ns. A clock started at Run would put the
  // position near that value when the first sample arrives, well above the 1,000,000 (100 ms)
  // allowed below.
  src->Stream()->FFirstDelayMs = 300;
  FGraph->AddFilter(source.Get(), u"Source");
  ASSERT_EQ(FGraph->Render(firstPin(source.Get(), PINDIR_OUTPUT).Get()), S_OK);
  ComPtr<IBaseFilter> rf;
  FGraph->FindFilterByName(u"Test Renderer", rf.ReleaseAndGetAddressOf());
  auto* renderer = dynamic_cast<TTestRenderer*>(rf.Get());
  ASSERT_NE(renderer, nullptr);
  ASSERT_TRUE(SUCCEEDED(FControl->Run()));
  ASSERT_TRUE(pumpUntil([&] { return !renderer->Samples().empty(); }));
  LONGLONG pos = -1;
  ASSERT_EQ(FSeeking->GetCurrentPosition(&pos), S_OK);
  EXPECT_LT(pos, 1000000) << "the clock ran while the first sample was on its way";
  EXPECT_EQ(waitComplete(), 1);
}

// Takes one graph through pause, run, a seek while running, the end, stop, rewind and a second
// full run.
TEST_F(GraphTest, PauseRunSeekStopAndRunAgain) {
  TTestSource* src = nullptr;
  auto source = makeFilter<TTestSource>(&src);
  src->Stream()->FCount = 200;
  FGraph->AddFilter(source.Get(), u"Source");
  ASSERT_EQ(FGraph->Render(firstPin(source.Get(), PINDIR_OUTPUT).Get()), S_OK);
  ComPtr<IBaseFilter> rf;
  FGraph->FindFilterByName(u"Test Renderer", rf.ReleaseAndGetAddressOf());
  auto* renderer = dynamic_cast<TTestRenderer*>(rf.Get());

  HRESULT hr = FControl->Pause();
  // S_FALSE means the pause is still under way; GetState then waits up to five seconds for it to
  // finish.
  EXPECT_TRUE(hr == S_OK || hr == S_FALSE);
  OAFilterState fs;
  EXPECT_EQ(FControl->GetState(5000, &fs), S_OK);
  EXPECT_EQ(fs, State_Paused);
  // No clock was set by this test, so one found here was chosen by the graph. GetSyncSource
  // returns it with a reference, hence the release.
  IReferenceClock* clock = nullptr;
  ASSERT_EQ(QueryAs<IMediaFilter>(FGraph.Get())->GetSyncSource(&clock), S_OK);
  ASSERT_NE(clock, nullptr);
  clock->Release();

  ASSERT_TRUE(SUCCEEDED(FControl->Run()));
  // Some samples have to play first, so that the seek interrupts a moving stream and not one that
  // has just started.
  ASSERT_TRUE(pumpUntil([&] { return renderer->Samples().size() >= 5; }));

  // Taken before the seek, it is the lowest position the source may be told while seeking, as time
  // goes on in between.
  LONGLONG before = 0;
  FSeeking->GetCurrentPosition(&before);
  LONGLONG target = 150 * TTestStream::kPeriod;
  ASSERT_EQ(FSeeking->SetPositions(&target, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning), S_OK);
  EXPECT_GE(renderer->Flushes(), 1);
  // While it seeks, a source asking where playback was is told the running position.
  EXPECT_GE(src->Stream()->FGraphPositionAtSeek, before);
  // The new segment: after the flush the samples start again at stream time 0, i.e. at the
  // target (sample 150), and the graph's position counts from there.
  LONGLONG pos = 0;
  FSeeking->GetCurrentPosition(&pos);
  EXPECT_GE(pos, target);
  // Samples 150 to 199 are left after the seek, which is why 50 are expected below.
  EXPECT_EQ(waitComplete(), 1);
  expectStream(afterLastFlush(renderer->Samples()), 150, 50);

  // Stopped, rewound and run again: the whole stream once more, one more EC_COMPLETE.
  ASSERT_EQ(FControl->Stop(), S_OK);
  LONGLONG zero = 0;
  ASSERT_EQ(FSeeking->SetPositions(&zero, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning), S_OK);
  // The first run's samples must go, or the second run's 200 would be compared together with them.
  renderer->ClearSamples();
  ASSERT_TRUE(SUCCEEDED(FControl->Run()));
  EXPECT_EQ(waitComplete(), 1);
  expectStream(afterLastFlush(renderer->Samples()), 0, 200);
}

// A seek the source refuses while running leaves the playback where it was: the position goes
// on from there and every sample still plays in time.
TEST_F(GraphTest, ARefusedSeekLeavesThePositionWhereItWas) {
  TTestSource* src = nullptr;
  auto source = makeFilter<TTestSource>(&src);
  src->Stream()->FCount = 200;
  src->Stream()->FRefuseSeeks = true;
  FGraph->AddFilter(source.Get(), u"Source");
  ASSERT_EQ(FGraph->Render(firstPin(source.Get(), PINDIR_OUTPUT).Get()), S_OK);
  ComPtr<IBaseFilter> rf;
  FGraph->FindFilterByName(u"Test Renderer", rf.ReleaseAndGetAddressOf());
  auto* renderer = dynamic_cast<TTestRenderer*>(rf.Get());
  ASSERT_TRUE(SUCCEEDED(FControl->Run()));
  // Playback has to be well past sample 10, the target below. If the refused seek still moved the
  // position there, the value read afterwards would be smaller than the one before.
  ASSERT_TRUE(pumpUntil([&] { return renderer->Samples().size() >= 50; }));
  LONGLONG before = 0;
  FSeeking->GetCurrentPosition(&before);
  LONGLONG target = 10 * TTestStream::kPeriod;
  EXPECT_EQ(FSeeking->SetPositions(&target, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning), E_FAIL);
  LONGLONG after = 0;
  FSeeking->GetCurrentPosition(&after);
  EXPECT_GE(after, before);
  EXPECT_EQ(waitComplete(), 1);
  // All samples are compared here, without cutting at a flush: a flush mark in the list would
  // itself upset the count of 200.
  EXPECT_EQ(renderer->Flushes(), 0);
  expectStream(renderer->Samples(), 0, 200);
}

// A seek to a key frame lands where the source found one: the position counts from there, so
// that it matches the samples, whether or not the caller asked for the time back.
TEST_F(GraphTest, AKeyFrameSeekCountsFromTheFrameReached) {
  TTestSource* src = nullptr;
  auto source = makeFilter<TTestSource>(&src);
  src->Stream()->FCount = 200;
  // Key frames lie at 0, 40, 80, 120 and 160, so a seek to 150 lands on 120 and leaves 200 - 120 =
  // 80 samples to play.
  src->Stream()->FKeyEvery = 40;
  FGraph->AddFilter(source.Get(), u"Source");
  ASSERT_EQ(FGraph->Render(firstPin(source.Get(), PINDIR_OUTPUT).Get()), S_OK);
  ComPtr<IBaseFilter> rf;
  FGraph->FindFilterByName(u"Test Renderer", rf.ReleaseAndGetAddressOf());
  auto* renderer = dynamic_cast<TTestRenderer*>(rf.Get());
  ASSERT_NE(renderer, nullptr);
  HRESULT hr = FControl->Pause();
  ASSERT_TRUE(hr == S_OK || hr == S_FALSE);
  OAFilterState fs;
  // The pause must be complete, because a position that stands still can be compared exactly
  // below.
  ASSERT_EQ(FControl->GetState(5000, &fs), S_OK);
  LONGLONG target = 150 * TTestStream::kPeriod;
  // The caller doesn't ask for the time reached, so the graph has to find out by itself where the
  // source landed.
  ASSERT_EQ(FSeeking->SetPositions(&target, AM_SEEKING_AbsolutePositioning | AM_SEEKING_SeekToKeyFrame, nullptr,
                                   AM_SEEKING_NoPositioning),
            S_OK);
  LONGLONG pos = 0;
  FSeeking->GetCurrentPosition(&pos);
  EXPECT_EQ(pos, 120 * TTestStream::kPeriod);
  ASSERT_TRUE(SUCCEEDED(FControl->Run()));
  EXPECT_EQ(waitComplete(), 1);
  expectStream(afterLastFlush(renderer->Samples()), 120, 80);
}

// Two independent streams of 50 and 120 samples share one graph. The shorter one ends first, and
// its EC_COMPLETE must not reach the application on its own.
TEST_F(GraphTest, CompleteOnlyAfterEveryRendererAndOncePerRun) {
  TTestSource *a = nullptr, *b = nullptr;
  auto sa = makeFilter<TTestSource>(&a);
  auto sb = makeFilter<TTestSource>(&b);
  b->Stream()->FCount = 120;
  TTestRenderer *ra = nullptr, *rb = nullptr;
  auto fa = makeFilter<TTestRenderer>(&ra);
  auto fb = makeFilter<TTestRenderer>(&rb);
  // All four filters get the same name, and a duplicate name returns a success code other than
  // S_OK, so SUCCEEDED is the right check.
  for (auto* f : {sa.Get(), sb.Get(), fa.Get(), fb.Get()}) ASSERT_TRUE(SUCCEEDED(FGraph->AddFilter(f, u"F")));
  ASSERT_EQ(FGraph->ConnectDirect(firstPin(sa.Get(), PINDIR_OUTPUT).Get(), firstPin(fa.Get(), PINDIR_INPUT).Get(), nullptr), S_OK);
  ASSERT_EQ(FGraph->Connect(firstPin(sb.Get(), PINDIR_OUTPUT).Get(), firstPin(fb.Get(), PINDIR_INPUT).Get()), S_OK);

  // The second pass shows that the renderer count starts again with each run: a count left over
  // from the first would complete the graph too early or not at all.
  for (int run = 0; run < 2; ++run) {
    gGraphMessages = 0;
    ASSERT_TRUE(SUCCEEDED(FControl->Run()));
    int completes = 0;
    ASSERT_TRUE(pumpUntil([&] {
      completes += drainCompletes();
      return completes > 0;
    }));
    // By the time the graph completes, both streams are through.
    EXPECT_EQ(ra->Samples().size(), 50u);
    EXPECT_EQ(rb->Samples().size(), 120u);
    EXPECT_EQ(completes + settleCompletes(), 1) << run;
    EXPECT_GE(gGraphMessages.load(), 1);
    FControl->Stop();
    // Both sources stand at their end after a run; without the rewind the next one would have
    // nothing to play.
    LONGLONG zero = 0;
    FSeeking->SetPositions(&zero, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning);
    ra->ClearSamples();
    rb->ClearSamples();
  }

  // Without the default handling every renderer's own EC_COMPLETE reaches the application.
  ASSERT_EQ(FEvents->CancelDefaultHandling(EC_COMPLETE), S_OK);
  // The last pass of the loop has already rewound the sources and cleared the samples for this
  // run.
  ASSERT_TRUE(SUCCEEDED(FControl->Run()));
  int completes = 0;
  ASSERT_TRUE(pumpUntil([&] {
    completes += drainCompletes();
    return completes >= 2;
  }));
  // The loop stops at two or more, and settling then catches a merged third event if the graph
  // added one.
  EXPECT_EQ(completes + settleCompletes(), 2);
  EXPECT_EQ(FEvents->RestoreDefaultHandling(EC_COMPLETE), S_OK);
}

// Changes the media type of a connected pair of pins while samples flow. The renderer must see
// each change attached to exactly one sample, in the order the changes were made.
TEST_F(GraphTest, LiveReconnectCarriesTheNewTypeInBand) {
  TTestSource* src = nullptr;
  auto source = makeFilter<TTestSource>(&src);
  src->Stream()->FCount = 1000;  // long enough for both changes; stopped once they are seen
  TTestRenderer* renderer = nullptr;
  auto rf = makeFilter<TTestRenderer>(&renderer);
  FGraph->AddFilter(source.Get(), u"Source");
  FGraph->AddFilter(rf.Get(), u"Renderer");
  auto out = firstPin(source.Get(), PINDIR_OUTPUT);
  auto in = firstPin(rf.Get(), PINDIR_INPUT);
  ASSERT_EQ(FGraph->ConnectDirect(out.Get(), in.Get(), nullptr), S_OK);
  ASSERT_TRUE(SUCCEEDED(FControl->Run()));
  ASSERT_TRUE(pumpUntil([&] { return renderer->Samples().size() >= 3; }));

  // Gives the indices of the samples that carry a change to this subtype. The list is copied once
  // per call, so size and entries agree while streaming adds more.
  auto carriers = [&](const GUID& subtype) {
    std::vector<std::size_t> at;
    auto samples = renderer->Samples();
    for (std::size_t i = 0; i < samples.size(); ++i)
      if (samples[i].typeChange == subtype) at.push_back(i);
    return at;
  };
  auto graph2 = QueryAs<IFilterGraph2>(FGraph.Get());
  // The change can't be attached to a sample that had already arrived, so its index must be at
  // least this count.
  const std::size_t before = renderer->Samples().size();
  TBCMediaType second = TestMediaType(MEDIASUBTYPE_Test2);
  ASSERT_EQ(graph2->ReconnectEx(out.Get(), &second), S_OK);
  ASSERT_TRUE(pumpUntil([&] { return !carriers(MEDIASUBTYPE_Test2).empty(); }));
  // Changing back is a second change, carried once as well.
  TBCMediaType first = TestMediaType(MEDIASUBTYPE_Test1);
  ASSERT_EQ(graph2->ReconnectEx(out.Get(), &first), S_OK);
  ASSERT_TRUE(pumpUntil([&] { return !carriers(MEDIASUBTYPE_Test1).empty(); }));
  ASSERT_TRUE(SUCCEEDED(FControl->Stop()));

  auto toSecond = carriers(MEDIASUBTYPE_Test2), toFirst = carriers(MEDIASUBTYPE_Test1);
  // Two carriers would mean that the type is repeated on later samples, and none that it got lost.
  ASSERT_EQ(toSecond.size(), 1u);
  ASSERT_EQ(toFirst.size(), 1u);
  EXPECT_GE(toSecond[0], before);
  EXPECT_GT(toFirst[0], toSecond[0]);
  AM_MEDIA_TYPE now{};
  ASSERT_EQ(in->ConnectionMediaType(&now), S_OK);
  EXPECT_EQ(now.subtype, MEDIASUBTYPE_Test1);
  // ConnectionMediaType fills in a copy whose format block belongs to the caller.
  FreeMediaType(now);

  // A type downstream refuses is refused while running, and nothing goes out for it.
  src->Stream()->FCount = src->Stream()->FNext + 5;
  // The end now lies five samples past FNext, so this run completes by itself instead of going on
  // towards 1000.
  ASSERT_TRUE(SUCCEEDED(FControl->Run()));
  TBCMediaType audio(MEDIATYPE_Audio);
  EXPECT_EQ(graph2->ReconnectEx(out.Get(), &audio), VFW_E_TYPE_NOT_ACCEPTED);
  EXPECT_EQ(waitComplete(), 1);
  int changes = 0;
  // Each carrier adds 1. The samples of the first run were not cleared, so the total of 2 is the
  // two accepted changes and shows that the refused one added none.
  for (auto& s : renderer->Samples()) changes += s.typeChange != GUID_NULL;
  EXPECT_EQ(changes, 2);
}

TEST_F(GraphTest, NamesRemovalAndRenderToExistingRenderers) {
  auto s1 = makeFilter<TTestSource>();
  auto s2 = makeFilter<TTestSource>();
  auto s3 = makeFilter<TTestSource>();
  EXPECT_EQ(FGraph->AddFilter(s1.Get(), u"Src"), S_OK);
  // The graph accepts a taken name but alters it: the second Src becomes Src 0001 and the third
  // Src 0002.
  EXPECT_EQ(FGraph->AddFilter(s2.Get(), u"Src"), VFW_S_DUPLICATE_NAME);
  EXPECT_EQ(FGraph->AddFilter(s3.Get(), u"Src"), VFW_S_DUPLICATE_NAME);
  FILTER_INFO info{};
  ASSERT_EQ(s3->QueryFilterInfo(&info), S_OK);
  EXPECT_EQ(WCharsToString(info.achName), QStringLiteral("Src 0002"));
  // QueryFilterInfo returns the graph with a reference, which would keep it alive if it weren't
  // released.
  if (info.pGraph) info.pGraph->Release();
  ComPtr<IBaseFilter> found;
  ASSERT_EQ(FGraph->FindFilterByName(u"Src 0001", found.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_TRUE(SameObject(found.Get(), s2.Get()));

  // Without a renderer in the graph, rendering to existing renderers fails even though the
  // mapper knows one; with one present the pin goes straight to it.
  auto ex = QueryAs<IFilterGraph2>(FGraph.Get());
  auto out = firstPin(s1.Get(), PINDIR_OUTPUT);
  EXPECT_EQ(ex->RenderEx(out.Get(), AM_RENDEREX_RENDERTOEXISTINGRENDERERS, nullptr), VFW_E_CANNOT_RENDER);
  // A flag value the method doesn't know must be refused and not ignored.
  EXPECT_EQ(ex->RenderEx(out.Get(), 2, nullptr), E_INVALIDARG);
  auto r = makeFilter<TTestRenderer>();
  FGraph->AddFilter(r.Get(), u"Existing");
  ASSERT_EQ(ex->RenderEx(out.Get(), AM_RENDEREX_RENDERTOEXISTINGRENDERERS, nullptr), S_OK);
  auto peer = ConnectedPeer(out.Get());
  ASSERT_TRUE(peer);
  // Goes from the pin back to its owner and compares by COM identity, since the two interface
  // pointers may differ.
  EXPECT_TRUE(SameObject(PinFilter(peer.Get()).Get(), r.Get()));

  // Removing the renderer leaves the upstream pin unconnected.
  ASSERT_EQ(FGraph->RemoveFilter(r.Get()), S_OK);
  EXPECT_FALSE(ConnectedPeer(out.Get()));
  // Both ends have to forget the connection. The renderer can still be asked because r holds a
  // reference after the graph has let go of it.
  EXPECT_FALSE(ConnectedPeer(firstPin(r.Get(), PINDIR_INPUT).Get()));
  EXPECT_EQ(FGraph->RemoveFilter(r.Get()), VFW_E_NOT_FOUND);
  // A pin cannot be connected to its own filter's upstream.
  EXPECT_EQ(FGraph->ConnectDirect(out.Get(), out.Get(), nullptr), VFW_E_INVALID_DIRECTION);
}

namespace {
// A renderer that offers a reference clock, as an audio renderer does.
class TClockRenderer : public TTestRenderer {
 public:
  // The filter is passed as the clock's owner, so the clock's IUnknown calls go to the filter and
  // both share one identity and one reference count.
  TClockRenderer() { FClock = new TBCSystemClock("Renderer clock", GetOwner(), nullptr); }
  // The clock has no lifetime of its own, as references to it count on the filter, so the filter
  // deletes it directly.
  ~TClockRenderer() override { delete FClock; }
  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override {
    // The non-delegating call is needed here: the clock's ordinary QueryInterface would go to its
    // owner, come back to this method and never end.
    if (riid == IReferenceClock::iid) return FClock->NonDelegatingQueryInterface(riid, ppv);
    return TTestRenderer::NonDelegatingQueryInterface(riid, ppv);
  }
  TBCSystemClock* FClock;
};
}  // namespace

TEST_F(GraphTest, ClockIsTheRenderersWhenOfferedAndNoneRunsAsFastAsPossible) {
  auto source = makeFilter<TTestSource>();
  TClockRenderer* renderer = nullptr;
  auto rf = makeFilter<TClockRenderer>(&renderer);
  FGraph->AddFilter(source.Get(), u"Source");
  FGraph->AddFilter(rf.Get(), u"Renderer");
  ASSERT_EQ(FGraph->Connect(firstPin(source.Get(), PINDIR_OUTPUT).Get(), firstPin(rf.Get(), PINDIR_INPUT).Get()), S_OK);
  auto mf = QueryAs<IMediaFilter>(FGraph.Get());
  ASSERT_EQ(FGraph->SetDefaultSyncSource(), S_OK);
  IReferenceClock* clock = nullptr;
  ASSERT_EQ(mf->GetSyncSource(&clock), S_OK);
  // Holds because the clock is aggregated into the renderer, so asking either for IUnknown gives
  // the same pointer.
  EXPECT_TRUE(SameObject(clock, rf.Get()));
  clock->Release();

  // Without a clock nothing tells the renderer to wait for a sample's time; the run must still
  // deliver all 50 samples and complete.
  ASSERT_EQ(mf->SetSyncSource(nullptr), S_OK);
  ASSERT_TRUE(SUCCEEDED(FControl->Run()));
  EXPECT_EQ(waitComplete(), 1);
  EXPECT_EQ(renderer->Samples().size(), 50u);
  // S_FALSE says that there is no clock, which also shows that Run didn't pick a default after one
  // was explicitly set to null.
  EXPECT_EQ(mf->GetSyncSource(&clock), S_FALSE);
  // Reaching the end of the stream doesn't stop the graph, so the clock still can't be changed
  // here.
  EXPECT_EQ(mf->SetSyncSource(nullptr), VFW_E_NOT_STOPPED);
}

// Plays and releases a graph twice and compares thread counts after each, so that threads created
// once and kept for the process aren't mistaken for a leak.
TEST_F(GraphTest, ReleasingAPlayedGraphLeavesNoThread) {
  // Everything is local to the lambda, so the graph and its filters are released when it returns.
  // It returns nothing because ASSERT macros need a void function.
  auto play = [&] {
    ComPtr<IGraphBuilder> g;
    CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IGraphBuilder::iid,
                     reinterpret_cast<void**>(g.ReleaseAndGetAddressOf()));
    auto source = makeFilter<TTestSource>();
    g->AddFilter(source.Get(), u"Source");
    ASSERT_EQ(g->Render(firstPin(source.Get(), PINDIR_OUTPUT).Get()), S_OK);
    auto control = QueryAs<IMediaControl>(g.Get());
    auto events = QueryAs<IMediaEvent>(g.Get());
    ASSERT_TRUE(SUCCEEDED(control->Run()));
    LONG code = 0;
    // This waits on the graph's own condition and not on a window message, so the thread needn't
    // pump.
    EXPECT_EQ(events->WaitForCompletion(10000, &code), S_OK);
    EXPECT_EQ(code, EC_COMPLETE);
    // Released while still running: the graph stops itself.
  };
  // A thread that has ended may still be listed for a moment: only one that stays counts.
  auto settled = [] {
    // Samples the count every 20 ms until two readings in a row agree, for at most 100 readings or
    // about two seconds.
    int n = threadCount();
    for (int i = 0; i < 100; ++i) {
      QThread::msleep(20);
      const int now = threadCount();
      if (now == n) break;
      n = now;
    }
    return n;
  };
  // The first play brings in any threads that stay for good; the baseline is taken after it.
  play();
  const int before = settled();
  play();
  // Allows the second graph's threads up to two seconds to disappear before the final comparison.
  for (int i = 0; i < 200 && threadCount() > before; ++i) QThread::msleep(10);
  EXPECT_LE(threadCount(), before);
}

// Asks the graph itself for position, audio and video interfaces, although the test filters offer
// no audio or video controls.
TEST_F(GraphTest, PositionAndRendererInterfacesAnswerOnTheGraph) {
  auto source = makeFilter<TTestSource>();
  FGraph->AddFilter(source.Get(), u"Source");
  ASSERT_EQ(FGraph->Render(firstPin(source.Get(), PINDIR_OUTPUT).Get()), S_OK);
  auto position = QueryAs<IMediaPosition>(FGraph.Get());
  ASSERT_TRUE(position);
  REFTIME seconds = 0;
  ASSERT_EQ(position->get_Duration(&seconds), S_OK);
  // IMediaPosition speaks in seconds while the stream counts units of 100 ns, hence the division
  // by 1e7.
  EXPECT_DOUBLE_EQ(seconds, 50 * TTestStream::kPeriod / 1e7);
  // 0.04 s is 400,000 units. The graph is stopped, so no playing time is added and the value must
  // read back unchanged.
  ASSERT_EQ(position->put_CurrentPosition(0.04), S_OK);
  ASSERT_EQ(position->get_CurrentPosition(&seconds), S_OK);
  EXPECT_DOUBLE_EQ(seconds, 0.04);
  DWORD caps = 0;
  ASSERT_EQ(FSeeking->GetCapabilities(&caps), S_OK);
  EXPECT_TRUE(caps & AM_SEEKING_CanSeekAbsolute);

  // The graph always answers the renderer interfaces; without a renderer that has them the
  // calls fail.
  auto audio = QueryAs<IBasicAudio>(FGraph.Get());
  auto window = QueryAs<IVideoWindow>(FGraph.Get());
  ASSERT_TRUE(audio && window && QueryAs<IBasicVideo>(FGraph.Get()));
  // The interface exists, but with no renderer to pass the call to, the graph answers E_NOTIMPL.
  EXPECT_EQ(audio->put_Volume(-100), E_NOTIMPL);
  LONG visible = 0;
  EXPECT_EQ(window->get_Visible(&visible), E_NOTIMPL);
  // One identity for every interface.
  EXPECT_TRUE(SameObject(audio.Get(), FGraph.Get()));
}

TEST(GraphEvents, ZeroTimeoutsAnswerFromTheCurrentState) {
  TGraphEvents events;
  // One renderer is expected, so the single EC_COMPLETE sent below completes the run at once.
  events.ResetCompletion(1);
  LONG code = 0;
  LONG_PTR p1 = 0, p2 = 0;
  EXPECT_EQ(events.GetEvent(&code, &p1, &p2, 0), E_ABORT);
  EXPECT_EQ(events.WaitForCompletion(0, &code), E_ABORT);
  // A failed wait leaves the code at 0, so a caller can't take an old value for a result.
  EXPECT_EQ(code, 0);

  events.Notify(EC_COMPLETE, S_OK, 0);
  EXPECT_EQ(events.WaitForCompletion(0, &code), S_OK);
  EXPECT_EQ(code, EC_COMPLETE);
  // Waiting for completion leaves the event queued.
  ASSERT_EQ(events.GetEvent(&code, &p1, &p2, 0), S_OK);
  EXPECT_EQ(code, EC_COMPLETE);
  // The one event has been taken, so the queue is empty again although the completion code is
  // still recorded.
  EXPECT_EQ(events.GetEvent(&code, &p1, &p2, 0), E_ABORT);
  // Taking the last event must also reset the handle, or a caller waiting on it would wake up to
  // an empty queue.
  EXPECT_FALSE(events.EventHandle()->Check());

  events.SetNotifyFlags(AM_MEDIAEVENT_NONOTIFY);
  // With notification off the event isn't kept, and GetEvent refuses at once instead of waiting.
  events.Queue(EC_USERABORT, 0, 0);
  EXPECT_EQ(events.GetEvent(&code, &p1, &p2, 0), E_ABORT);
}
