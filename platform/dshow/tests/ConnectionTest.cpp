/*
 * Checks how output and input pins agree on a media type, and what they refuse. A Pair builds a
 * source and a sink whose offered and accepted subtypes the test chooses; Connect on the source's
 * stream then negotiates, and connectedSubtype reads the result from either end. Further tests
 * cover reconnection, disconnection and the enumerators. The last one uses a source of its own and
 * three threads to show that QueryAccept answers while the source's state lock is held.
 */
#include <gtest/gtest.h>

#include <future>
#include <thread>
#include "TestFilters.h"
#include "platform/com/ComPtr.h"
#include "platform/dshow/BCEnum.h"

using namespace dstest;

namespace {
// An input pin with types of its own to offer and a set it accepts.
class SinkPin final : public TBCBaseInputPin {
 public:
  SinkPin(TBCBaseFilter* f, TBCCritSec* lock) : TBCBaseInputPin("Sink pin", f, lock, nullptr, QStringLiteral("In")) {}
  HRESULT GetMediaType(int pos, TBCMediaType* mt) override {
    if (pos < 0) return E_INVALIDARG;
    // This is a success code, so a caller has to compare with S_OK to notice the end of the list;
    // FAILED would miss it.
    if (pos >= int(offered.size())) return VFW_S_NO_MORE_ITEMS;
    *mt = VideoType(offered[std::size_t(pos)]);
    return S_OK;
  }
  HRESULT CheckMediaType(const AM_MEDIA_TYPE* mt) override {
    ++checks;
    for (auto& s : accepted)
      if (mt->subtype == s) return S_OK;
    // A refusal is S_FALSE, also a success code, so only S_OK counts as acceptance.
    return S_FALSE;
  }
  std::vector<GUID> offered, accepted;
  int checks = 0;
};

using TestSink = OnePinFilter<SinkPin>;

// Holds one reference to each filter and leaves them unconnected. The type lists are filled in
// before a test can call Connect, since negotiation reads them.
struct Pair {
  Pair(std::vector<GUID> sourceTypes, std::vector<GUID> offered, std::vector<GUID> accepted) {
    SourceOptions o;
    o.subtypes = std::move(sourceTypes);
    src = Make(new TestSource(o));
    sink = Make(new TestSink);
    sink->pin->offered = std::move(offered);
    sink->pin->accepted = std::move(accepted);
  }
  // A connected pin holds a reference to its peer, so both ends are disconnected before the
  // filters are released. A pin that was never connected just answers S_FALSE, so this also suits
  // tests whose connection failed.
  ~Pair() {
    src->stream->Disconnect();
    sink->pin->Disconnect();
    src->Release();
    sink->Release();
  }
  TestSource* src;
  TestSink* sink;
};

// A source stream with one type and the base class's CheckMediaType.
class FixedTypeStream final : public TBCSourceStream {
 public:
  FixedTypeStream(TBCSource* f, HRESULT* phr) : TBCSourceStream("Fixed stream", phr, f, QStringLiteral("Out")) {}
  HRESULT GetMediaType(TBCMediaType* mt) override {
    *mt = VideoType(MEDIASUBTYPE_YUY2);
    return S_OK;
  }
  // The test asks this source only about types, so buffer sizing and data are stubs.
  HRESULT DecideBufferSize(IMemAllocator*, ALLOCATOR_PROPERTIES*) override { return E_NOTIMPL; }
  HRESULT FillBuffer(IMediaSample*) override { return S_FALSE; }
};

class FixedTypeSource final : public TBCSource {
 public:
  FixedTypeSource() : TBCSource("Fixed source", nullptr, kClsidSource) {
    HRESULT hr = S_OK;
    stream = new FixedTypeStream(this, &hr);
  }
  FixedTypeStream* stream;
};

// Returns GUID_NULL for an unconnected pin. The pin fills in a copy of its type, whose format
// block is freed here once the subtype has been saved.
GUID connectedSubtype(IPin* pin) {
  AM_MEDIA_TYPE mt{};
  if (pin->ConnectionMediaType(&mt) != S_OK) return GUID_NULL;
  GUID g = mt.subtype;
  FreeMediaType(mt);
  return g;
}
}  // namespace

// In the first case the sink's UYVY beats the source's own first choice, YUY2. In the second the
// sink offers only RGB24, which the source does not support, so the source's list decides and YUY2
// wins. In the third the sink offers nothing and refuses YUY2, so the source goes on to UYVY.
TEST(DShowConnection, NegotiationOrder) {
  struct Case {
    const char* what;
    std::vector<GUID> sourceTypes, sinkOffers, sinkAccepts;
    GUID expected;
  } cases[] = {
      {"receiving pin's types come first", {MEDIASUBTYPE_YUY2, MEDIASUBTYPE_UYVY}, {MEDIASUBTYPE_UYVY},
       {MEDIASUBTYPE_YUY2, MEDIASUBTYPE_UYVY}, MEDIASUBTYPE_UYVY},
      {"own types after the receiver's are refused", {MEDIASUBTYPE_YUY2, MEDIASUBTYPE_UYVY}, {MEDIASUBTYPE_RGB24},
       {MEDIASUBTYPE_YUY2, MEDIASUBTYPE_UYVY}, MEDIASUBTYPE_YUY2},
      {"own types in order when the receiver offers none", {MEDIASUBTYPE_YUY2, MEDIASUBTYPE_UYVY}, {},
       {MEDIASUBTYPE_UYVY}, MEDIASUBTYPE_UYVY},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Pair p(c.sourceTypes, c.sinkOffers, c.sinkAccepts);
    ASSERT_EQ(p.src->stream->Connect(p.sink->pin, nullptr), S_OK);
    EXPECT_EQ(connectedSubtype(p.src->stream), c.expected);
    EXPECT_EQ(connectedSubtype(p.sink->pin), c.expected);
    EXPECT_EQ(p.src->stream->GetConnected(), static_cast<IPin*>(p.sink->pin));
    // The output pin got an allocator from the input pin and sized it.
    ASSERT_NE(p.src->stream->PeekAllocator(), nullptr);
    EXPECT_EQ(p.sink->pin->Allocator(), p.src->stream->PeekAllocator());
  }
}

TEST(DShowConnection, PartialTypeRestrictsTheCandidates) {
  // Without the partial type the sink's offer of YUY2 would win; the restriction skips it, and
  // UYVY is found in the source's own list.
  Pair p({MEDIASUBTYPE_YUY2, MEDIASUBTYPE_UYVY}, {MEDIASUBTYPE_YUY2}, {MEDIASUBTYPE_YUY2, MEDIASUBTYPE_UYVY});
  TBCMediaType partial(MEDIATYPE_Video);
  partial.SetSubtype(&MEDIASUBTYPE_UYVY);  // format type GUID_NULL: partial
  ASSERT_EQ(p.src->stream->Connect(p.sink->pin, &partial), S_OK);
  EXPECT_EQ(connectedSubtype(p.sink->pin), MEDIASUBTYPE_UYVY);
}

TEST(DShowConnection, FailuresLeaveBothPinsUnconnected) {
  // Neither list can work: the source does not support the sink's RGB24, and the sink accepts only
  // RGB8, not the source's YUY2.
  Pair p({MEDIASUBTYPE_YUY2}, {MEDIASUBTYPE_RGB24}, {MEDIASUBTYPE_RGB8});
  EXPECT_EQ(p.src->stream->Connect(p.sink->pin, nullptr), VFW_E_NO_ACCEPTABLE_TYPES);
  EXPECT_FALSE(p.src->stream->IsConnected());
  EXPECT_FALSE(p.sink->pin->IsConnected());
  // Starts as a non-null value to prove that a failing ConnectedTo clears it.
  IPin* peer = reinterpret_cast<IPin*>(1);
  EXPECT_EQ(p.src->stream->ConnectedTo(&peer), VFW_E_NOT_CONNECTED);
  EXPECT_EQ(peer, nullptr);

  // Output to output: the direction check refuses before any type is tried.
  Pair q({MEDIASUBTYPE_YUY2}, {}, {MEDIASUBTYPE_YUY2});
  EXPECT_EQ(p.src->stream->Connect(q.src->stream, nullptr), VFW_E_INVALID_DIRECTION);
  EXPECT_FALSE(q.src->stream->IsConnected());
}

TEST(DShowConnection, ConnectedPinsRules) {
  Pair p({MEDIASUBTYPE_YUY2, MEDIASUBTYPE_UYVY}, {}, {MEDIASUBTYPE_YUY2, MEDIASUBTYPE_UYVY});
  ASSERT_EQ(p.src->stream->Connect(p.sink->pin, nullptr), S_OK);
  EXPECT_EQ(p.src->stream->Connect(p.sink->pin, nullptr), VFW_E_ALREADY_CONNECTED);

  TBCMediaType uyvy = VideoType(MEDIASUBTYPE_UYVY), rgb = VideoType(MEDIASUBTYPE_RGB24);
  EXPECT_EQ(p.sink->pin->QueryAccept(&uyvy), S_OK);
  EXPECT_EQ(p.sink->pin->QueryAccept(&rgb), S_FALSE);

  // The connected peer may change the type of the live connection; nobody else may connect.
  EXPECT_EQ(p.sink->pin->ReceiveConnection(p.src->stream, &rgb), VFW_E_TYPE_NOT_ACCEPTED);
  EXPECT_EQ(p.sink->pin->ReceiveConnection(p.src->stream, &uyvy), S_OK);
  EXPECT_EQ(connectedSubtype(p.sink->pin), MEDIASUBTYPE_UYVY);
  Pair other({MEDIASUBTYPE_YUY2}, {}, {});
  EXPECT_EQ(p.sink->pin->ReceiveConnection(other.src->stream, &uyvy), VFW_E_ALREADY_CONNECTED);

  // A running filter refuses to disconnect.
  ASSERT_EQ(p.sink->Pause(), S_OK);
  EXPECT_EQ(p.sink->pin->Disconnect(), VFW_E_NOT_STOPPED);
  ASSERT_EQ(p.sink->Stop(), S_OK);
  EXPECT_EQ(p.sink->pin->Disconnect(), S_OK);
  EXPECT_EQ(p.sink->pin->Disconnect(), S_FALSE);
}

TEST(DShowConnection, EnumeratorsHandOutCopiesAndNoticeChanges) {
  Pair p({MEDIASUBTYPE_YUY2, MEDIASUBTYPE_UYVY}, {}, {});
  ComPtr<IEnumMediaTypes> types;
  ASSERT_EQ(p.src->stream->EnumMediaTypes(types.GetAddressOf()), S_OK);
  AM_MEDIA_TYPE* got[3] = {};
  ULONG n = 0;
  // Asking for three of two types gives S_FALSE with n = 2, and the entries delivered still belong
  // to the caller.
  EXPECT_EQ(types->Next(3, got, &n), S_FALSE);
  ASSERT_EQ(n, 2u);
  EXPECT_EQ(got[1]->subtype, MEDIASUBTYPE_UYVY);
  for (ULONG i = 0; i < n; ++i) DeleteMediaType(got[i]);
  // Makes the list the enumerator was built from out of date: Next refuses until Reset brings it
  // up to date.
  p.src->stream->IncrementTypeVersion();
  EXPECT_EQ(types->Next(1, got, &n), VFW_E_ENUM_OUT_OF_SYNC);
  EXPECT_EQ(types->Reset(), S_OK);
  EXPECT_EQ(types->Skip(1), S_OK);

  ComPtr<IEnumPins> pins;
  ASSERT_EQ(p.src->EnumPins(pins.GetAddressOf()), S_OK);
  IPin* pin = nullptr;
  ASSERT_EQ(pins->Next(1, &pin, nullptr), S_OK);
  EXPECT_EQ(pin, static_cast<IPin*>(p.src->stream));
  PIN_INFO info{};
  ASSERT_EQ(pin->QueryPinInfo(&info), S_OK);
  EXPECT_EQ(info.dir, PINDIR_OUTPUT);
  EXPECT_EQ(WCharsToString(info.achName), QStringLiteral("Out"));
  EXPECT_EQ(info.pFilter, static_cast<IBaseFilter*>(p.src));
  // QueryPinInfo adds a reference to the filter it returns, so the caller has to give it back.
  info.pFilter->Release();
  pin->Release();
  EXPECT_EQ(pins->Next(1, &pin, nullptr), S_FALSE);

  // Identity: every interface of the filter gives the same IUnknown.
  ComPtr<IUnknown> a, b;
  p.src->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(a.GetAddressOf()));
  ComPtr<IMediaFilter> mf;
  p.src->QueryInterface(IMediaFilter::iid, reinterpret_cast<void**>(mf.GetAddressOf()));
  mf->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(b.GetAddressOf()));
  EXPECT_EQ(a.Get(), b.Get());
}

// Downstream pins ask QueryAccept of the source while holding their own filter's lock, and the
// source takes its state lock before theirs when it connects: QueryAccept must not wait for the
// state lock, or the two orders could deadlock.
TEST(DShowConnection, SourceAnswersQueryAcceptWhileItsStateLockIsHeld) {
  auto* src = Make(new FixedTypeSource);
  std::mutex m;
  std::condition_variable cv;
  bool held = false, release = false;
  std::thread holder([&] {
    // The state lock stays held for the thread's whole life. The wait below gives up only m, so
    // the main thread can set release while the source remains locked.
    TBCAutoLock l(src->StateLock());
    std::unique_lock<std::mutex> g(m);
    held = true;
    cv.notify_all();
    cv.wait(g, [&] { return release; });
  });
  ASSERT_TRUE(WaitFor(m, cv, [&] { return held; }));
  const TBCMediaType yuy2 = VideoType(MEDIASUBTYPE_YUY2), uyvy = VideoType(MEDIASUBTYPE_UYVY);
  // Runs on another thread so that a QueryAccept stuck on the lock shows up as a timeout and does
  // not hang the test.
  auto answers = std::async(std::launch::async, [&] {
    return std::make_pair(src->stream->QueryAccept(&yuy2), src->stream->QueryAccept(&uyvy));
  });
  const bool answered = answers.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
  {
    // The lock is let go before the result is judged. Even if QueryAccept was blocked, it can then
    // finish, so the join and answers.get() both return and the failure is reported.
    std::lock_guard<std::mutex> g(m);
    release = true;
  }
  cv.notify_all();
  holder.join();
  EXPECT_TRUE(answered);
  const auto [same, other] = answers.get();
  EXPECT_EQ(same, S_OK);
  EXPECT_EQ(other, S_FALSE);
  src->Release();
}
