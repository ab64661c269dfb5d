/*
 * Records samples, end-of-stream calls, flushes and segments so a test can check what a source
 * delivered. The filter is a shell around one input pin, where the work is done. Upstream threads
 * call the pin's streaming methods, which write the records under m; the test waits in WaitFor,
 * which cv wakes after a sample or an end of stream. Two switches, acceptChanges and hold, let a
 * test make the pin refuse a new type or block delivery.
 */
#pragma once
// A one-pin renderer stand-in that accepts any type and records what arrives.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>
#include "platform/dshow/BCBasePin.h"

struct TReceived {
  REFERENCE_TIME start = 0, stop = 0;
  // Tells which of start and stop mean anything; a time that was not supplied may simply still be
  // 0.
  HRESULT timeResult = S_OK;  // S_OK both times, VFW_S_NO_STOP_TIME, or no time at all
  bool sync = false, discontinuity = false, preroll = false;
  // Set when the sample carried its own media type, which is how a format change travels with the
  // data.
  bool typeAttached = false;
  QByteArray data;
};

class TTestSink;

class TTestSinkPin : public TBCBaseInputPin {
 public:
  TTestSinkPin(TTestSink* filter, TBCCritSec* lock, HRESULT* phr);
  HRESULT CheckMediaType(const AM_MEDIA_TYPE* pmt) override;
  HRESULT Receive(IMediaSample* pSample) override;
  HRESULT EndOfStream() override;
  HRESULT BeginFlush() override;
  HRESULT EndFlush() override;
  HRESULT NewSegment(REFERENCE_TIME tStart, REFERENCE_TIME tStop, double dRate) override;
  HRESULT QueryAccept(const AM_MEDIA_TYPE* pmt) override;

  std::mutex m;
  std::condition_variable cv;
  std::vector<TReceived> samples;
  int endOfStream = 0, flushes = 0, segments = 0;
  // Stays -1 until the first NewSegment; Clear leaves it as it is.
  REFERENCE_TIME segmentStart = -1;
  bool acceptChanges = true;  // QueryAccept answer while connected
  // Change it under m and notify cv after clearing it, since a blocked Receive looks at it again
  // only when woken.
  bool hold = false;  // Receive waits while set, as a renderer waiting for its clock

  // The predicate runs with m held, so it can read the records directly but must not lock m
  // itself. Returns false if it still fails after the timeout.
  template <class Pred>
  bool WaitFor(Pred pred, int seconds = 10) {
    std::unique_lock<std::mutex> l(m);
    return cv.wait_for(l, std::chrono::seconds(seconds), pred);
  }
  void Clear() {
    std::lock_guard<std::mutex> g(m);
    samples.clear();
    endOfStream = flushes = segments = 0;
  }
};

class TTestSink : public TBCBaseFilter {
 public:
  TTestSink();
  int GetPinCount() override { return 1; }
  TBCBasePin* GetPin(int n) override { return n == 0 ? &FPin : nullptr; }
  TTestSinkPin* Pin() { return &FPin; }

 private:
  TBCCritSec FSinkLock;
  TTestSinkPin FPin;
};

inline TTestSinkPin::TTestSinkPin(TTestSink* filter, TBCCritSec* lock, HRESULT* phr)
    : TBCBaseInputPin("TestSinkPin", filter, lock, phr, QStringLiteral("In")) {}

inline HRESULT TTestSinkPin::CheckMediaType(const AM_MEDIA_TYPE* pmt) { return pmt ? S_OK : E_POINTER; }

inline HRESULT TTestSinkPin::QueryAccept(const AM_MEDIA_TYPE* pmt) {
  // The switch matters only once connected, so a pin set to refuse changes can still make its
  // first connection.
  if (IsConnected()) return acceptChanges ? S_OK : S_FALSE;
  return TBCBaseInputPin::QueryAccept(pmt);
}

inline HRESULT TTestSinkPin::Receive(IMediaSample* s) {
  // The base class decides first whether the sample may be taken; with a result other than S_OK
  // nothing is recorded.
  HRESULT hr = TBCBaseInputPin::Receive(s);
  if (hr != S_OK) return hr;
  {
    std::unique_lock<std::mutex> l(m);
    cv.wait(l, [&] { return !hold; });
  }
  TReceived r;
  r.timeResult = s->GetTime(&r.start, &r.stop);
  r.sync = s->IsSyncPoint() == S_OK;
  r.discontinuity = s->IsDiscontinuity() == S_OK;
  r.preroll = s->IsPreroll() == S_OK;
  AM_MEDIA_TYPE* mt = nullptr;
  // GetMediaType returns S_OK with an allocated copy when a type is attached, and the receiver has
  // to free it.
  if (s->GetMediaType(&mt) == S_OK && mt) {
    r.typeAttached = true;
    DeleteMediaType(mt);
  }
  BYTE* p = nullptr;
  s->GetPointer(&p);
  // A deep copy, because the sample's buffer can be reused once Receive has returned.
  r.data = QByteArray(reinterpret_cast<const char*>(p), s->GetActualDataLength());
  {
    std::lock_guard<std::mutex> g(m);
    samples.push_back(r);
  }
  // Notified after the lock is released, so the woken test thread does not run straight into a
  // held mutex.
  cv.notify_all();
  return S_OK;
}

inline HRESULT TTestSinkPin::EndOfStream() {
  {
    std::lock_guard<std::mutex> g(m);
    ++endOfStream;
  }
  cv.notify_all();
  return S_OK;
}

inline HRESULT TTestSinkPin::BeginFlush() {
  {
    std::lock_guard<std::mutex> g(m);
    ++flushes;
  }
  return TBCBaseInputPin::BeginFlush();
}

inline HRESULT TTestSinkPin::EndFlush() { return TBCBaseInputPin::EndFlush(); }

inline HRESULT TTestSinkPin::NewSegment(REFERENCE_TIME tStart, REFERENCE_TIME tStop, double dRate) {
  {
    std::lock_guard<std::mutex> g(m);
    ++segments;
    segmentStart = tStart;
  }
  return TBCBaseInputPin::NewSegment(tStart, tStop, dRate);
}

inline TTestSink::TTestSink()
    : TBCBaseFilter("TestSink", nullptr, &FSinkLock, "{5E1D0C0A-77A2-4C4B-9E0E-2B55A1F0C002}"_guid),
      FPin(this, &FSinkLock, nullptr) {}
