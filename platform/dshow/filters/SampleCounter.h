#pragma once
// A pass-through filter that counts the samples going to a pin and keeps the first and last
// start times: put in front of a renderer's input pin (InsertSampleCounter) to see what it got.
#include <functional>
#include <mutex>
#include "platform/dshow/BCTransInPlace.h"

inline constexpr GUID CLSID_ZuvSampleCounter = "{6F1C5A3E-2D47-4B8E-9C21-7A3E5D0B9F14}"_guid;

struct TSampleStats {
  LONG samples = 0;
  REFERENCE_TIME firstStart = -1;  // -1: no sample had a time
  REFERENCE_TIME lastStart = -1;
  std::int64_t bytes = 0;  // of every sample
  // Segment start plus stamp of the first timed sample after the last flush ended; -1: no flush yet.
  REFERENCE_TIME seekStart = -1;
};

class TSampleCounterFilter : public TBCTransInPlaceFilter {
 public:
  explicit TSampleCounterFilter(IUnknown* outer = nullptr);
  HRESULT CheckInputType(const AM_MEDIA_TYPE* mtIn) override;
  HRESULT Transform(IMediaSample* pSample) override;
  // A new connection type (also on a live connection) is the hook's type from then on.
  HRESULT SetMediaType(PIN_DIRECTION direction, const AM_MEDIA_TYPE* pmt) override;
  TSampleStats Stats();
  // Called with every sample and the type it is in (a type carried by the sample replaces the
  // connection's from then on).
  using TSampleHook = std::function<void(IMediaSample*, const AM_MEDIA_TYPE&)>;
  void SetSampleHook(TSampleHook hook) { FHook = std::move(hook); }
  // Called when a flush ends (a sample that raced its start is still one from before it). True:
  // the flush ended what came before, and the next timed sample is the first after it (seekStart);
  // false: a flush that only passed, such as a filter's own for a new format. Without a hook every
  // flush counts.
  using TFlushHook = std::function<bool()>;
  void SetFlushHook(TFlushHook hook) { FFlushHook = std::move(hook); }
  HRESULT EndFlush() override;
  HRESULT NewSegment(REFERENCE_TIME tStart, REFERENCE_TIME tStop, double dRate) override;

 private:
  REFERENCE_TIME FSegmentStart = 0;
  bool FAfterFlush = false;
  std::mutex FStatsLock;
  TSampleStats FStats;
  TSampleHook FHook;
  TFlushHook FFlushHook;
  TBCMediaType FHookType;
};

// Puts a counter between the pin and what feeds it (the same media type on both sides).
// The counter belongs to the graph; *counter gets a reference when given.
HRESULT InsertSampleCounter(IFilterGraph* graph, IPin* input, TSampleCounterFilter** counter);
