/*
 * Provides a numbered sample source, two transforms, a recording renderer, a graph and a
 * hand-driven clock for streaming tests. The source writes each sample's index into bytes 0 to 3,
 * a transform stamps byte 4, and the renderer copies both into a record the test can compare.
 * Streaming threads and the test thread meet through each object's own mutex and condition
 * variable, with waits that give up after a limit. Filters need Make to take their first
 * reference, while the graph and the clock start with one already counted.
 */
#pragma once
// Small filters, a manual clock and an event-collecting graph for the base-class tests.
#include <condition_variable>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <vector>
#include "platform/dshow/BCRenderer.h"
#include "platform/dshow/BCSource.h"
#include "platform/dshow/BCTransInPlace.h"
#include "platform/dshow/GraphInterfaces.h"
#include "platform/dshow/MediaGuids.h"

namespace dstest {

inline constexpr REFERENCE_TIME kDuration = 400000;  // 40 ms per sample
inline constexpr GUID kClsidSource = "{0A6C1F52-3C29-4B7E-9E11-6B1C2E000001}"_guid;
inline constexpr GUID kClsidMid = "{0A6C1F52-3C29-4B7E-9E11-6B1C2E000002}"_guid;
inline constexpr GUID kClsidRenderer = "{0A6C1F52-3C29-4B7E-9E11-6B1C2E000003}"_guid;

inline TBCMediaType VideoType(const GUID& subtype) {
  TBCMediaType mt(MEDIATYPE_Video);
  mt.SetSubtype(&subtype);
  mt.SetFormatType(&FORMAT_None);
  mt.SetSampleSize(64);
  return mt;
}

// Waits on a condition with a generous limit, so a broken test fails instead of hanging.
template <class Pred>
bool WaitFor(std::mutex& m, std::condition_variable& cv, Pred pred) {
  // The predicate runs with m held, so it must not lock m again. On a timeout the result is the
  // predicate's last value, so a condition met at the final moment still counts.
  std::unique_lock<std::mutex> l(m);
  return cv.wait_for(l, std::chrono::seconds(10), pred);
}

// An IFilterGraph that only collects the events its filters send.
class FakeGraph final : public IFilterGraph, public IMediaEventSink {
 public:
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    // Both bases derive from IUnknown, so the cast must name one of them. Using the same one each
    // time keeps the object's IUnknown identity stable.
    if (riid == IID_IUnknown || riid == IFilterGraph::iid) {
      *ppv = static_cast<IFilterGraph*>(this);
    } else if (riid == IMediaEventSink::iid) {
      *ppv = static_cast<IMediaEventSink*>(this);
    } else {
      *ppv = nullptr;
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ULONG(++ref); }
  ULONG Release() override {
    // Only the result of the decrement may be used from here on: once the count has dropped,
    // another holder can delete the object.
    LONG r = --ref;
    if (r == 0) delete this;
    return ULONG(r);
  }
  HRESULT AddFilter(IBaseFilter*, LPCWSTR) override { return E_NOTIMPL; }
  HRESULT RemoveFilter(IBaseFilter*) override { return E_NOTIMPL; }
  HRESULT EnumFilters(IEnumFilters**) override { return E_NOTIMPL; }
  HRESULT FindFilterByName(LPCWSTR, IBaseFilter**) override { return E_NOTIMPL; }
  HRESULT ConnectDirect(IPin*, IPin*, const AM_MEDIA_TYPE*) override { return E_NOTIMPL; }
  HRESULT Reconnect(IPin*) override { return E_NOTIMPL; }
  HRESULT Disconnect(IPin*) override { return E_NOTIMPL; }
  HRESULT SetDefaultSyncSource() override { return E_NOTIMPL; }

  // Called from streaming threads as well as the test's. The parameters are stored as raw values
  // with no reference taken, so a pointer in them is good for comparing only.
  HRESULT Notify(LONG code, LONG_PTR p1, LONG_PTR p2) override {
    {
      std::lock_guard<std::mutex> g(m);
      events.push_back({code, p1, p2});
    }
    cv.notify_all();
    return S_OK;
  }
  // Events stay in the list, so one sent before this call satisfies it at once. Call Clear between
  // two runs, or the second wait is met by the first run's event.
  bool WaitForEvent(LONG code) {
    return WaitFor(m, cv, [&] {
      for (auto& e : events)
        if (e.code == code) return true;
      return false;
    });
  }
  int Count(LONG code) {
    std::lock_guard<std::mutex> g(m);
    int n = 0;
    for (auto& e : events) n += e.code == code;
    return n;
  }
  void Clear() {
    std::lock_guard<std::mutex> g(m);
    events.clear();
  }

  struct Event {
    LONG code;
    LONG_PTR p1, p2;
  };
  std::atomic<LONG> ref{1};
  std::mutex m;
  std::condition_variable cv;
  std::vector<Event> events;
};

// A reference clock whose time moves only when the test says so.
class ManualClock final : public IReferenceClock {
 public:
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (riid == IID_IUnknown || riid == IReferenceClock::iid) {
      *ppv = static_cast<IReferenceClock*>(this);
      AddRef();
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ULONG(++ref); }
  ULONG Release() override {
    LONG r = --ref;
    if (r == 0) delete this;
    return ULONG(r);
  }
  HRESULT GetTime(REFERENCE_TIME* t) override {
    std::lock_guard<std::mutex> g(m);
    *t = now;
    return S_OK;
  }
  HRESULT AdviseTime(REFERENCE_TIME base, REFERENCE_TIME stream, HEVENT ev, DWORD_PTR* cookie) override {
    {
      std::lock_guard<std::mutex> g(m);
      *cookie = next++;
      // A time already reached fires here and is not stored. With now at 10000000 and base
      // 10000000, stream 0 signals at once, while stream 400000 is stored as due at 10400000. The
      // cookie is given out in both cases, but Unadvise answers S_FALSE for one that has fired.
      if (base + stream <= now) {
        TBCAMEvent::FromHandle(ev)->Set();
      } else {
        advises[*cookie] = {base + stream, TBCAMEvent::FromHandle(ev)};
      }
      ++adviseCalls;
    }
    cv.notify_all();
    return S_OK;
  }
  HRESULT AdvisePeriodic(REFERENCE_TIME, REFERENCE_TIME, HSEMAPHORE, DWORD_PTR*) override { return E_NOTIMPL; }
  HRESULT Unadvise(DWORD_PTR cookie) override {
    std::lock_guard<std::mutex> g(m);
    return advises.erase(cookie) ? S_OK : S_FALSE;
  }
  // Fires each stored advise that is due and removes it, so it signals once. The events are set
  // with m held: after Unadvise has returned, the clock no longer touches that event.
  void Advance(REFERENCE_TIME t) {
    std::lock_guard<std::mutex> g(m);
    now = t;
    for (auto it = advises.begin(); it != advises.end();) {
      if (it->second.first <= now) {
        it->second.second->Set();
        it = advises.erase(it);
      } else {
        ++it;
      }
    }
  }
  // Waits until someone waits for a time later than now.
  bool WaitForPendingAdvise(REFERENCE_TIME due) {
    // The match is on the exact sum of base and stream time. An advise that fired at once was
    // never stored, so waiting for a time already passed runs into the limit.
    return WaitFor(m, cv, [&] {
      for (auto& a : advises)
        if (a.second.first == due) return true;
      return false;
    });
  }

  std::atomic<LONG> ref{1};
  std::mutex m;
  std::condition_variable cv;
  REFERENCE_TIME now = 0;
  // Starts at 1, so cookie 0 is never handed out and can mean "no advise" to a caller.
  DWORD_PTR next = 1;
  int adviseCalls = 0;
  // Cookie to due time and event. The events belong to the caller and must outlive their entry.
  std::map<DWORD_PTR, std::pair<REFERENCE_TIME, TBCAMEvent*>> advises;
};

// The defaults switch the special cases off: retryEvery is tested for zero first, and typeChangeAt
// at -1 never equals an index, which starts at 0.
struct SourceOptions {
  int count = 10;
  std::vector<GUID> subtypes{MEDIASUBTYPE_YUY2};
  int retryEvery = 0;        // every n-th FillBuffer call answers "call again"
  int typeChangeAt = -1;     // this sample carries the type below
  GUID typeChangeSubtype = MEDIASUBTYPE_UYVY;
  LONG buffers = 4;
  bool askFilter = false;    // FillBuffer asks the filter for its state and stream time
};

// The test steers the streaming thread through the gate and follows it with two counters: entered
// rises before the gate, calls after it. A thread held at the gate therefore shows as entered
// being one ahead of calls.
class TestStream final : public TBCSourceStream {
 public:
  TestStream(TBCSource* filter, HRESULT* phr, const SourceOptions& o)
      : TBCSourceStream("Test stream", phr, filter, QStringLiteral("Out")), opt(o) {}

  // Answers IMediaSeeking through an object the test provides.
  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override {
    if (riid == IMediaSeeking::iid && seeking) return seeking->QueryInterface(riid, ppv);
    return TBCSourceStream::NonDelegatingQueryInterface(riid, ppv);
  }
  HRESULT GetMediaType(int pos, TBCMediaType* mt) override {
    if (pos < 0) return E_INVALIDARG;
    // This is a success code, so an enumeration has to compare with S_OK to notice its end.
    if (pos >= int(opt.subtypes.size())) return VFW_S_NO_MORE_ITEMS;
    *mt = VideoType(opt.subtypes[std::size_t(pos)]);
    return S_OK;
  }
  HRESULT CheckMediaType(const AM_MEDIA_TYPE* pmt) override {
    if (pmt->majortype != MEDIATYPE_Video) return S_FALSE;
    for (auto& s : opt.subtypes)
      if (pmt->subtype == s) return S_OK;
    return S_FALSE;
  }
  HRESULT DecideBufferSize(IMemAllocator* a, ALLOCATOR_PROPERTIES* req) override {
    ALLOCATOR_PROPERTIES want{opt.buffers, 64, 1, 0}, got{};
    // Of the request only the alignment is taken over, raised to at least 1.
    want.cbAlign = std::max<LONG>(1, req->cbAlign);
    HRESULT hr = a->SetProperties(&want, &got);
    if (FAILED(hr)) return hr;
    // An allocator can succeed and still grant less than was asked, so the granted values decide.
    return got.cBuffers >= want.cBuffers && got.cbBuffer >= want.cbBuffer ? S_OK : E_FAIL;
  }
  HRESULT OnThreadCreate() override {
    std::lock_guard<std::mutex> g(m);
    // Each new thread numbers its samples from 0 again, which lets a second run expect the same
    // indices. The gate, filled and askedWhileActive keep their values.
    index = 0;
    calls = 0;
    entered = 0;
    return S_OK;
  }
  HRESULT FillBuffer(IMediaSample* s) override {
    std::unique_lock<std::mutex> l(m);
    ++entered;
    cv.notify_all();
    // With a gate of 3, samples 0 to 2 pass and the fourth call waits here. Nothing but a higher
    // gate ends this wait, so open it before waiting for the thread to finish.
    cv.wait(l, [&] { return index < gateLimit; });
    if (opt.askFilter) {
      // Both take the filter's state lock.
      l.unlock();
      REFERENCE_TIME now = 0;
      const bool active = FFilter->IsActive();
      FFilter->StreamTime(now);
      l.lock();
      askedWhileActive += active;
    }
    ++calls;
    cv.notify_all();
    // Leaves before index moves, so a retry loses no sample number. With retryEvery at 2, call 1
    // fills sample 0, call 2 asks for a retry and call 3 fills sample 1.
    if (opt.retryEvery && calls % opt.retryEvery == 0) return S_FILLBUFFER_RETRY;
    // S_FALSE ends the stream. With count at 10 that is the attempt made after sample 9.
    if (index >= opt.count) return S_FALSE;
    BYTE* p = nullptr;
    s->GetPointer(&p);
    std::memcpy(p, &index, sizeof(index));
    s->SetActualDataLength(sizeof(index));
    // Times run on without gaps: sample 3 lasts from 1200000 to 1600000.
    REFERENCE_TIME start = index * kDuration, stop = start + kDuration;
    s->SetTime(&start, &stop);
    s->SetSyncPoint(index % 3 == 0);
    s->SetDiscontinuity(index == 0);
    // Only this one sample carries the new type. Those after it carry none, and the renderer is
    // expected to go on with the changed type.
    if (index == opt.typeChangeAt) {
      TBCMediaType mt = VideoType(opt.typeChangeSubtype);
      s->SetMediaType(&mt);
    }
    ++index;
    // Counts over all runs, unlike index.
    ++filled;
    return S_OK;
  }
  // Lets FillBuffer produce samples with an index below limit only.
  void SetGate(int limit) {
    {
      std::lock_guard<std::mutex> g(m);
      gateLimit = limit;
    }
    cv.notify_all();
  }
  bool WaitForCalls(int n) { return WaitFor(m, cv, [&] { return calls >= n; }); }
  // FillBuffer has been entered n times (the last one may still wait at the gate).
  bool WaitForEntered(int n) { return WaitFor(m, cv, [&] { return entered >= n; }); }
  int Filled() {
    std::lock_guard<std::mutex> g(m);
    return filled;
  }

  SourceOptions opt;
  IMediaSeeking* seeking = nullptr;  // not held
  std::mutex m;
  std::condition_variable cv;
  int index = 0;
  int calls = 0;
  int entered = 0;
  int askedWhileActive = 0;
  int filled = 0;
  int gateLimit = 1 << 30;
};

class TestSource final : public TBCSource {
 public:
  explicit TestSource(const SourceOptions& o) : TBCSource("Test source", nullptr, kClsidSource) {
    HRESULT hr = S_OK;
    stream = new TestStream(this, &hr, o);
  }
  TestStream* stream;
};

// In place: stamps byte 4 of each sample; can drop every n-th sample.
class TestInPlace final : public TBCTransInPlaceFilter {
 public:
  TestInPlace() : TBCTransInPlaceFilter("Test in-place", nullptr, kClsidMid, nullptr, true) {}
  HRESULT CheckInputType(const AM_MEDIA_TYPE* mt) override {
    return mt->majortype == MEDIATYPE_Video ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
  }
  HRESULT Transform(IMediaSample* s) override {
    ++seen;
    // With dropEvery at 4, the fourth and eighth samples are dropped, which are indices 3 and 7.
    // Since seen is not reset here, the rhythm carries on into a second run.
    if (dropEvery && seen % dropEvery == 0) return S_FALSE;
    BYTE* p = nullptr;
    s->GetPointer(&p);
    p[4] = 0xA5;
    // The length grows from 4 to 5 because the renderer reads the marker only when byte 4 lies
    // within the data.
    s->SetActualDataLength(5);
    return S_OK;
  }
  int dropEvery = 0;
  int seen = 0;
};

// Copying transform: output = input with a marker byte; output type equals input type.
class TestCopy final : public TBCTransformFilter {
 public:
  TestCopy() : TBCTransformFilter("Test copy", nullptr, kClsidMid) {}
  HRESULT CheckInputType(const AM_MEDIA_TYPE* mt) override {
    return mt->majortype == MEDIATYPE_Video ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
  }
  HRESULT CheckTransform(const AM_MEDIA_TYPE* in, const AM_MEDIA_TYPE* out) override {
    // Subtypes are not compared, so a different video subtype on the output passes.
    return in->majortype == out->majortype ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
  }
  HRESULT GetMediaType(int pos, TBCMediaType* mt) override {
    if (pos < 0) return E_INVALIDARG;
    // The single type on offer is the input pin's current one, so the input has to be connected
    // first.
    if (pos > 0) return VFW_S_NO_MORE_ITEMS;
    *mt = InputPin()->CurrentMediaType();
    return S_OK;
  }
  HRESULT DecideBufferSize(IMemAllocator* a, ALLOCATOR_PROPERTIES*) override {
    ALLOCATOR_PROPERTIES want{2, 64, 1, 0}, got{};
    return a->SetProperties(&want, &got);
  }
  HRESULT Transform(IMediaSample* in, IMediaSample* out) override {
    BYTE *src = nullptr, *dst = nullptr;
    in->GetPointer(&src);
    out->GetPointer(&dst);
    // Only the index is copied. The times and flags of the output sample are not set in this
    // method.
    std::memcpy(dst, src, 4);
    dst[4] = 0x5A;
    out->SetActualDataLength(5);
    return S_OK;
  }
  HRESULT EndFlush() override {
    // Runs before the base class ends the flush, on the thread that called EndFlush. A hook that
    // blocks therefore holds the flush open.
    if (onEndFlush) onEndFlush();
    return TBCTransformFilter::EndFlush();
  }
  std::function<void()> onEndFlush;  // the filter's own work at the end of a flush
};

struct Rendered {
  int index;
  REFERENCE_TIME start, stop;
  bool sync, discontinuity;
  GUID subtype;  // the pin's type when the sample was rendered
  GUID carried;  // subtype of a type change the sample carried, GUID_NULL if none
  BYTE marker;
  std::vector<BYTE> bytes;  // the whole sample, when the renderer keeps them
};

// Records samples instead of showing them. The accepted list is read without a lock, so narrow it
// before streaming starts; doing so after connecting makes a later type change in the stream fail.
class TestRenderer final : public TBCBaseRenderer {
 public:
  TestRenderer() : TBCBaseRenderer(kClsidRenderer, "Test renderer", nullptr, nullptr) {}
  HRESULT CheckMediaType(const AM_MEDIA_TYPE* mt) override {
    if (mt->majortype != MEDIATYPE_Video) return S_FALSE;
    for (auto& s : accepted)
      if (mt->subtype == s) return S_OK;
    return S_FALSE;
  }
  HRESULT SetMediaType(const AM_MEDIA_TYPE* mt) override {
    current = mt->subtype;
    return S_OK;
  }
  HRESULT DoRenderSample(IMediaSample* s) override {
    Rendered r{};
    BYTE* p = nullptr;
    s->GetPointer(&p);
    std::memcpy(&r.index, p, sizeof(int));
    // Without a transform the length is 4 and the marker stays 0, whatever an earlier use left in
    // the buffer.
    r.marker = s->GetActualDataLength() > 4 ? p[4] : 0;
    if (keepBytes) r.bytes.assign(p, p + s->GetActualDataLength());
    s->GetTime(&r.start, &r.stop);
    // "No" is answered with S_FALSE, itself a success code, so these flags need the comparison
    // with S_OK.
    r.sync = s->IsSyncPoint() == S_OK;
    r.discontinuity = s->IsDiscontinuity() == S_OK;
    r.subtype = current;
    AM_MEDIA_TYPE* mt = nullptr;
    // S_FALSE means the sample carries no type change, and carried then keeps its zeroed value,
    // GUID_NULL. A returned type belongs to the caller and is freed below.
    if (s->GetMediaType(&mt) == S_OK && mt) r.carried = mt->subtype;
    DeleteMediaType(mt);
    {
      std::lock_guard<std::mutex> g(m);
      rendered.push_back(r);
    }
    cv.notify_all();
    return S_OK;
  }
  bool WaitForRendered(std::size_t n) { return WaitFor(m, cv, [&] { return rendered.size() >= n; }); }
  std::vector<Rendered> Snapshot() {
    std::lock_guard<std::mutex> g(m);
    // A copy, so the test can walk through it while the streaming thread adds more.
    return rendered;
  }
  void Reset() {
    std::lock_guard<std::mutex> g(m);
    rendered.clear();
  }

  std::vector<GUID> accepted{MEDIASUBTYPE_YUY2, MEDIASUBTYPE_UYVY};
  bool keepBytes = false;
  GUID current{};
  std::mutex m;
  std::condition_variable cv;
  std::vector<Rendered> rendered;
};

// A filter around one pin of the given kind (constructed from the filter and its lock).
template <class Pin>
class OnePinFilter final : public TBCBaseFilter {
 public:
  // The base class receives the address of lock before that member is constructed. The pin is
  // created in the body, when both the base and the lock exist.
  OnePinFilter() : TBCBaseFilter("One-pin filter", nullptr, &lock, kClsidRenderer) { pin = new Pin(this, &lock); }
  // The pin goes first, while the lock it was given is still alive.
  ~OnePinFilter() override { delete pin; }
  int GetPinCount() override { return 1; }
  TBCBasePin* GetPin(int n) override { return n == 0 ? pin : nullptr; }
  TBCCritSec lock;
  Pin* pin;
};

// Takes the first reference of a base-class object.
template <class T>
T* Make(T* p) {
  // Each Make has to be matched by one Release.
  p->NonDelegatingAddRef();
  return p;
}

}  // namespace dstest
