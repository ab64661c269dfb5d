/*
 * Records each rendered sample and lets a test thread pause or follow the stream. One mutex guards
 * the records, counters and hold settings, and one condition variable reports their changes. A
 * sample first passes the hold in Receive, then goes through the base class to DoRenderSample,
 * which copies it. Samples are kept across flushes; the flush count stored with each one is what
 * separates them later.
 */
#include "tests/integration/RecordingRenderer.h"
#include <chrono>
#include "platform/dshow/MediaType.h"

TRecordingRenderer::TRecordingRenderer()
    : TBCBaseRenderer(CLSID_ZuvRecordingRenderer, "RecordingRenderer", nullptr, nullptr) {}

HRESULT TRecordingRenderer::CheckMediaType(const AM_MEDIA_TYPE* pmt) { return pmt ? S_OK : E_POINTER; }

HRESULT TRecordingRenderer::DoRenderSample(IMediaSample* s) {
  TRecordedSample r;
  r.size = s->GetActualDataLength();
  r.sync = s->IsSyncPoint() == S_OK;
  r.discontinuity = s->IsDiscontinuity() == S_OK;
  r.preroll = s->IsPreroll() == S_OK;
  r.timed = SUCCEEDED(s->GetTime(&r.start, &r.stop));
  r.segmentStart = InputPin()->CurrentStartTime();
  // The type is set only on a sample that carries one; the caller owns it, so it is freed once
  // copied.
  AM_MEDIA_TYPE* mt = nullptr;
  if (s->GetMediaType(&mt) == S_OK && mt) {
    r.typeChange = mt->subtype;
    if (mt->pbFormat) r.typeFormat = QByteArray(reinterpret_cast<const char*>(mt->pbFormat), int(mt->cbFormat));
    DeleteMediaType(mt);
  }
  BYTE* data = nullptr;
  if (SUCCEEDED(s->GetPointer(&data)) && data && r.size > 0) r.bytes = QByteArray(reinterpret_cast<const char*>(data), r.size);
  // The count is read and the sample added under one lock, so no flush can be counted between the
  // two.
  std::lock_guard<std::mutex> g(FLock);
  r.flushes = FFlushes;
  FSamples.push_back(r);
  return S_OK;
}

// The hold waits here, outside the renderer's locks, so a flush from another thread gets through.
HRESULT TRecordingRenderer::Receive(IMediaSample* s) {
  {
    std::unique_lock<std::mutex> l(FLock);
    // With FHoldAfter at 3, three samples pass and the fourth finds three recorded and waits.
    if (FHoldAfter >= 0 && int(FSamples.size()) >= FHoldAfter) {
      FHeld = true;
      FChanged.notify_all();
      // Remembered before waiting, so that a flush can be told from a release afterwards.
      const int flushes = FFlushes;
      FChanged.wait(l, [&] { return FHoldAfter < 0 || FFlushes != flushes; });
      FHeld = false;
      // A flush throws away what waits, as a renderer's wait for its time ends with one: the
      // held sample is from before it and is not rendered after it.
      if (FFlushes != flushes) return S_FALSE;
    }
  }
  return TBCBaseRenderer::Receive(s);
}

HRESULT TRecordingRenderer::BeginFlush() {
  {
    std::lock_guard<std::mutex> g(FLock);
    ++FFlushes;
    // The limit is on the total recorded: with 40 recorded and 2 asked for, it becomes 42. Without
    // a request, -1 ends the current hold.
    FHoldAfter = FHoldAfterFlush >= 0 ? int(FSamples.size()) + FHoldAfterFlush : -1;
    FHoldAfterFlush = -1;
    FEndedSinceFlush = false;
  }
  // Wakes a held Receive before the base class starts its own flush.
  FChanged.notify_all();
  return TBCBaseRenderer::BeginFlush();
}

HRESULT TRecordingRenderer::EndOfStream() {
  {
    std::lock_guard<std::mutex> g(FLock);
    ++FEnds;
    FEndedSinceFlush = true;
  }
  FChanged.notify_all();
  return TBCBaseRenderer::EndOfStream();
}

std::vector<TRecordedSample> TRecordingRenderer::Samples() {
  std::lock_guard<std::mutex> g(FLock);
  return FSamples;
}

std::vector<TRecordedSample> TRecordingRenderer::SamplesSinceFlush() {
  std::lock_guard<std::mutex> g(FLock);
  std::vector<TRecordedSample> out;
  for (const TRecordedSample& s : FSamples)
    if (s.flushes == FFlushes) out.push_back(s);
  return out;
}

int TRecordingRenderer::Flushes() {
  std::lock_guard<std::mutex> g(FLock);
  return FFlushes;
}

int TRecordingRenderer::EndsOfStream() {
  std::lock_guard<std::mutex> g(FLock);
  return FEnds;
}

void TRecordingRenderer::HoldAfter(int n) {
  std::lock_guard<std::mutex> g(FLock);
  FHoldAfter = n;
}

void TRecordingRenderer::HoldAfterNextFlush(int n) {
  std::lock_guard<std::mutex> g(FLock);
  FHoldAfterFlush = n;
}

void TRecordingRenderer::ReleaseHold() {
  {
    std::lock_guard<std::mutex> g(FLock);
    FHoldAfter = -1;
  }
  FChanged.notify_all();
}

bool TRecordingRenderer::WaitUntilHeld() {
  std::unique_lock<std::mutex> l(FLock);
  // The condition is tested before waiting, so a hold already in place returns at once.
  return FChanged.wait_for(l, std::chrono::seconds(10), [&] { return FHeld; });
}

bool TRecordingRenderer::WaitForEndSinceFlush() {
  std::unique_lock<std::mutex> l(FLock);
  return FChanged.wait_for(l, std::chrono::seconds(10), [&] { return FEndedSinceFlush; });
}
