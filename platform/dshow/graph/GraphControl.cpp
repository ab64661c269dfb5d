// State changes, the graph clock and graph-level seeking of the filter graph manager.
#include <functional>
#include <map>
#include "platform/dshow/BCSystemClock.h"
#include "platform/dshow/MediaGuids.h"
#include "platform/dshow/graph/FilterGraph.h"
#include "platform/dshow/graph/PinUtil.h"
#include "platform/com/ComPtr.h"

namespace {
// Stream time 0 lies this far after the moment Run is called, so every filter has started.
constexpr REFERENCE_TIME kRunLatency = 100000;  // 10 ms
// How long a run from stop waits for the renderers to be cued before it starts the clock anyway
// (a stream with nothing to deliver yet keeps its renderer waiting).
constexpr DWORD kCueTimeoutMs = 1500;
// Media time counts in units of 100 ns, so 1.5 s is 15,000,000.
constexpr double kUnitsPerSecond = 10000000.0;

}  // namespace

// Gives the order for state changes, so that a filter is ready before the one feeding it starts to
// deliver. For source, decoder and renderer the depths are 2, 1 and 0, and the renderer comes
// first.
std::vector<ComPtr<IBaseFilter>> TFilterGraph::FiltersDownstreamFirst() {
  // Depth of each filter = the longest chain of filters below it; deeper ones go later.
  std::map<IBaseFilter*, int> depth;
  std::vector<ComPtr<IBaseFilter>> all;
  for (auto& e : FFilters) all.push_back(e.filter);
  // Each result is remembered, so a filter reached along several branches is measured once. The
  // guard ends the recursion after 64 levels should the connections form a loop.
  std::function<int(IBaseFilter*, int)> below = [&](IBaseFilter* f, int guard) -> int {
    auto it = depth.find(f);
    if (it != depth.end()) return it->second;
    int d = 0;
    if (guard < 64)
      for (auto& out : FilterPins(f, PINDIR_OUTPUT))
        if (auto peer = ConnectedPeer(out.Get()))
          if (auto next = PinFilter(peer.Get())) d = std::max(d, 1 + below(next.Get(), guard + 1));
    depth[f] = d;
    return d;
  };
  for (auto& f : all) below(f.Get(), 0);
  // Stable, so filters of equal depth keep their order in the graph.
  std::stable_sort(all.begin(), all.end(),
                   [&](const ComPtr<IBaseFilter>& a, const ComPtr<IBaseFilter>& b) { return depth[a.Get()] < depth[b.Get()]; });
  return all;
}

// Only renderers with a connected input count. An idle one gets no stream, and counting it in
// ResetCompletion would mean waiting for an end that cannot come.
std::vector<ComPtr<IBaseFilter>> TFilterGraph::Renderers() {
  std::vector<ComPtr<IBaseFilter>> out;
  for (auto& e : FFilters) {
    if (!IsRendererFilter(e.filter.Get())) continue;
    bool connected = false;
    for (auto& in : FilterPins(e.filter.Get(), PINDIR_INPUT))
      if (ConnectedPeer(in.Get())) connected = true;
    if (connected) out.push_back(e.filter);
  }
  return out;
}

// Seeking goes through the renderers; those without IMediaSeeking are left out, so the list may be
// empty even while the graph plays.
std::vector<ComPtr<IMediaSeeking>> TFilterGraph::RendererSeekers() {
  std::vector<ComPtr<IMediaSeeking>> out;
  for (auto& r : Renderers())
    if (auto s = QueryAs<IMediaSeeking>(r.Get())) out.push_back(s);
  return out;
}

// Gives the time since stream time 0: frozen while paused, taken from the clock while running, and
// 0 when stopped or without a clock.
REFERENCE_TIME TFilterGraph::StreamTimeNow() {
  if (FState == State_Paused) return FPausedStreamTime;
  if (FState != State_Running || !FClock) return 0;
  REFERENCE_TIME now = 0;
  if (FAILED(FClock->GetTime(&now))) return 0;
  // FRunStart lies slightly in the future just after a start. With a start of 5,100,000 and a
  // clock at 5,000,000 the difference is negative, and 0 is given until the start is reached.
  return std::max<REFERENCE_TIME>(0, now - FRunStart);
}

// A null clock is passed on too and tells the filters to run without one. Both callers hold FLock
// and have checked that the graph is stopped.
void TFilterGraph::ApplyClock(IReferenceClock* clock) {
  FClock = clock;
  for (auto& e : FFilters) e.filter->SetSyncSource(clock);
}

HRESULT TFilterGraph::SetDefaultSyncSource() {
  TBCAutoLock l(&FLock);
  if (FState != State_Stopped) return VFW_E_NOT_STOPPED;
  // A renderer's clock first (the audio renderer's), then any filter's, then the system clock.
  ComPtr<IReferenceClock> chosen;
  // The inner parentheses assign and test at once: the first connected renderer that offers a
  // clock ends the search.
  for (auto& r : Renderers())
    if ((chosen = QueryAs<IReferenceClock>(r.Get()))) break;
  if (!chosen)
    for (auto it = FFilters.rbegin(); it != FFilters.rend() && !chosen; ++it)
      chosen = QueryAs<IReferenceClock>(it->filter.Get());
  if (!chosen) {
    // Created on first need and kept, so later choices fall back on the same clock.
    if (!FSystemClock) {
      HRESULT hr = S_OK;
      auto* clock = new TBCSystemClock("Graph clock", nullptr, &hr);
      FSystemClock = QueryAs<IReferenceClock>(clock->GetNonDelegatingUnknown());
    }
    chosen = FSystemClock;
  }
  ApplyClock(chosen.Get());
  return S_OK;
}

void TFilterGraph::ChooseClockIfNeeded() {
  // FClockChosen is set by SetSyncSource alone, even for a null clock, so a wish to run without a
  // clock is respected. Otherwise the choice is made anew at each pause from stop and takes
  // account of filters added since.
  if (!FClockChosen) SetDefaultSyncSource();
}

HRESULT TFilterGraph::SetSyncSource(IReferenceClock* pClock) {
  TBCAutoLock l(&FLock);
  if (FState != State_Stopped) return VFW_E_NOT_STOPPED;
  FClockChosen = true;
  ApplyClock(pClock);
  return S_OK;
}

// S_FALSE with a null pointer means that there is no clock. It is a success code, so callers have
// to test the pointer.
HRESULT TFilterGraph::GetSyncSource(IReferenceClock** pClock) {
  if (!pClock) return E_POINTER;
  TBCAutoLock l(&FLock);
  *pClock = FClock.Get();
  if (*pClock) (*pClock)->AddRef();
  return *pClock ? S_OK : S_FALSE;
}

HRESULT TFilterGraph::GetClassID(CLSID* pClassID) {
  if (!pClassID) return E_POINTER;
  *pClassID = CLSID_FilterGraph;
  return S_OK;
}

// Brings the filters to the target state and records it in FState. The caller holds FLock and has
// set the fields that describe stream time. S_FALSE says that some filter is still completing the
// change.
HRESULT TFilterGraph::ChangeState(FILTER_STATE target, REFERENCE_TIME tStart) {
  HRESULT result = S_OK;
  auto order = FiltersDownstreamFirst();
  for (auto& f : order) {
    HRESULT hr = target == State_Stopped ? f->Stop() : target == State_Paused ? f->Pause() : f->Run(tStart);
    if (FAILED(hr)) {
      // On the way to paused or running, one failure stops the whole graph, so that it is not left
      // half started.
      if (target != State_Stopped) {
        for (auto& g : order) g->Stop();
        FState = State_Stopped;
        return hr;
      }
      // While stopping, a failure is only remembered: the remaining filters must still be stopped,
      // and the graph counts as stopped afterwards.
      result = hr;
    } else if (hr == S_FALSE && result == S_OK) {
      result = S_FALSE;  // a filter completes the change later (a renderer waiting for data)
    }
  }
  FState = target;
  return result;
}

// Starts the streams at stream time 0: with the clock at 5,000,000 they run from 5,100,000.
// FPausedStreamTime does not enter the sum, so this suits streams that begin anew, as after a
// seek. Without a clock the start is 0.
void TFilterGraph::RunFromStreamStart() {
  REFERENCE_TIME t = 0;
  if (FClock) {
    FClock->GetTime(&t);
    t += kRunLatency;
  }
  FRunStart = t;
  ChangeState(State_Running, t);
}

HRESULT TFilterGraph::Stop() {
  TBCAutoLock l(&FLock);
  if (FState == State_Stopped) return S_OK;
  LONGLONG position = 0;
  // Must be read before the state changes, since a stopped graph answers with FLastPosition.
  GetCurrentPosition(&position);
  HRESULT hr = ChangeState(State_Stopped, 0);
  FEvents.Clear();
  // The next run goes on from here, as it would after a seek.
  if (position != FSegmentStart) {
    LONGLONG at = position;
    SeekRenderers(&at, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning);
    FSegmentStart = position;
  }
  FLastPosition = position;
  FPausedStreamTime = 0;
  return hr;
}

HRESULT TFilterGraph::Pause() {
  TBCAutoLock l(&FLock);
  if (FState == State_Paused) return S_OK;
  if (FState == State_Stopped) {
    // Comes before the state change, because SetDefaultSyncSource refuses once the graph has left
    // the stopped state.
    ChooseClockIfNeeded();
    // Gives the event side the number of renderers whose end makes the run complete.
    FEvents.ResetCompletion(int(Renderers().size()));
    FPausedStreamTime = 0;
    FSegmentStart = FLastPosition;
  } else {
    // Freezes the elapsed time while FState is still running; Run later subtracts it to go on from
    // the same point.
    FPausedStreamTime = StreamTimeNow();
  }
  return ChangeState(State_Paused, 0);
}

// Goes from stop through pause, waits for the renderers to be cued and only then starts the clock.
// A tStart of 0 means as soon as possible; any other value is passed to the filters as it stands.
HRESULT TFilterGraph::Run(REFERENCE_TIME tStart) {
  HRESULT hr = S_OK;
  {
    TBCAutoLock l(&FLock);
    if (FState == State_Running) return S_OK;
    if (FState == State_Stopped) {
      hr = Pause();
      if (FAILED(hr)) return hr;
    }
  }
  // The clock starts when the renderers hold their first samples (a large picture takes a while
  // to decode): started before, the first pictures would be late and shown back to back while
  // the sound plays on. Waited for without the graph lock, which the streaming threads may need.
  if (hr == S_FALSE && tStart == 0) {
    FILTER_STATE fs;
    // The result is not looked at: after the timeout the graph runs whether or not the renderers
    // are ready.
    GetState(kCueTimeoutMs, &fs);
  }
  TBCAutoLock l(&FLock);
  // The lock was released during the wait, so another thread may have stopped or started the graph
  // in the meantime.
  if (FState != State_Paused) return FState == State_Running ? S_OK : hr;
  if (tStart == 0 && FClock) {
    REFERENCE_TIME now = 0;
    FClock->GetTime(&now);
    // The paused time is taken off so that the streams resume where they stood. With the clock at
    // 9,000,000 and a pause at 2,000,000 the start is 7,100,000, and when the clock reaches
    // 9,100,000 the stream time is 2,000,000 again.
    tStart = now + kRunLatency - FPausedStreamTime;
  }
  FRunStart = tStart;
  HRESULT run = ChangeState(State_Running, tStart);
  // Reports S_FALSE if either the pause or the run left a filter still completing its change.
  return FAILED(run) ? run : (hr == S_FALSE || run == S_FALSE) ? S_FALSE : S_OK;
}

HRESULT TFilterGraph::Run() { return Run(REFERENCE_TIME(0)); }

HRESULT TFilterGraph::GetState(DWORD dwMilliSecsTimeout, FILTER_STATE* State) {
  if (!State) return E_POINTER;
  // Holds a reference to each filter, so they stay alive while they are asked without the lock.
  std::vector<ComPtr<IBaseFilter>> filters;
  {
    TBCAutoLock l(&FLock);
    *State = FState;
    for (auto& e : FFilters) filters.push_back(e.filter);
  }
  // Asked without the graph lock: a renderer completes its pause on a streaming thread.
  HRESULT result = S_OK;
  for (auto& f : filters) {
    FILTER_STATE fs;
    // The timeout applies to each filter in turn, not to the whole call: three filters at 1500 ms
    // can take up to 4500 ms.
    HRESULT hr = f->GetState(dwMilliSecsTimeout, &fs);
    // An unfinished change outranks a filter that cannot cue, whichever is met first; a real
    // failure ends the query at once.
    if (hr == VFW_S_STATE_INTERMEDIATE) result = VFW_S_STATE_INTERMEDIATE;
    else if (hr == VFW_S_CANT_CUE && result == S_OK) result = hr;
    else if (FAILED(hr)) return hr;
  }
  return result;
}

HRESULT TFilterGraph::GetState(LONG msTimeout, OAFilterState* pfs) {
  if (!pfs) return E_POINTER;
  FILTER_STATE fs = State_Stopped;
  // A negative timeout means waiting without limit.
  HRESULT hr = GetState(msTimeout < 0 ? INFINITE : DWORD(msTimeout), &fs);
  *pfs = fs;
  return hr;
}

// Pausing first lets the renderers receive a sample at the current position before the graph
// stops.
HRESULT TFilterGraph::StopWhenReady() {
  HRESULT hr = Pause();
  if (FAILED(hr)) return hr;
  FILTER_STATE fs;
  // The outcome is ignored, so the graph is stopped even when a filter did not become ready in
  // time.
  GetState(DWORD(10000), &fs);
  return Stop();
}

// Seeking.
HRESULT TFilterGraph::SeekRenderers(LONGLONG* pCurrent, DWORD dwCurrentFlags, LONGLONG* pStop, DWORD dwStopFlags) {
  // One success is enough for S_OK. Otherwise the first error other than E_NOTIMPL is returned,
  // and E_NOTIMPL when no renderer can seek.
  HRESULT result = E_NOTIMPL;
  bool first = true;
  for (auto& s : RendererSeekers()) {
    // Each renderer gets fresh copies. SetPositions may write the reached position back, and the
    // next renderer must get the original target, not that result.
    LONGLONG cur = pCurrent ? *pCurrent : 0, stop = pStop ? *pStop : 0;
    HRESULT hr = s->SetPositions(pCurrent ? &cur : nullptr, dwCurrentFlags, pStop ? &stop : nullptr, dwStopFlags);
    if (SUCCEEDED(hr)) {
      // Where several renderers answer, the first to succeed supplies the returned positions.
      if (first) {
        if (pCurrent && (dwCurrentFlags & AM_SEEKING_ReturnTime)) *pCurrent = cur;
        if (pStop && (dwStopFlags & AM_SEEKING_ReturnTime)) *pStop = stop;
        first = false;
      }
      result = S_OK;
    } else if (result == E_NOTIMPL) {
      result = hr;
    }
  }
  return result;
}

// Turns the request into absolute positions, pauses a running graph, seeks the renderers and
// starts again with a new segment. A paused or stopped graph stays in its state.
HRESULT TFilterGraph::SetPositions(LONGLONG* pCurrent, DWORD dwCurrentFlags, LONGLONG* pStop, DWORD dwStopFlags) {
  TBCAutoLock l(&FLock);
  const DWORD curMode = dwCurrentFlags & AM_SEEKING_PositioningBitsMask;
  const DWORD stopMode = dwStopFlags & AM_SEEKING_PositioningBitsMask;
  if ((curMode != AM_SEEKING_NoPositioning && !pCurrent) || (stopMode != AM_SEEKING_NoPositioning && !pStop))
    return E_POINTER;
  if (curMode == AM_SEEKING_IncrementalPositioning) return E_INVALIDARG;
  // Relative positions become absolute here, so every renderer gets the same target.
  LONGLONG now = 0;
  GetCurrentPosition(&now);
  LONGLONG cur = pCurrent ? *pCurrent : 0, stop = pStop ? *pStop : 0;
  // At 50,000,000 a relative move of -20,000,000 gives the target 30,000,000.
  if (curMode == AM_SEEKING_RelativePositioning) cur += now;
  if (stopMode == AM_SEEKING_RelativePositioning || stopMode == AM_SEEKING_IncrementalPositioning) {
    LONGLONG base = now;
    // A relative stop builds on the present stop position.
    if (stopMode == AM_SEEKING_RelativePositioning) GetStopPosition(&base);
    stop += base;
  }
  // Exchanges only the positioning mode; modifier bits such as AM_SEEKING_ReturnTime are passed
  // on.
  const DWORD curFlags = curMode ? (dwCurrentFlags & ~AM_SEEKING_PositioningBitsMask) | AM_SEEKING_AbsolutePositioning
                                 : dwCurrentFlags;
  const DWORD stopFlags = stopMode ? (dwStopFlags & ~AM_SEEKING_PositioningBitsMask) | AM_SEEKING_AbsolutePositioning
                                   : dwStopFlags;
  // A change of the stop position alone leaves clock and segment untouched, so the graph need not
  // pause for it.
  if (curMode == AM_SEEKING_NoPositioning) {
    HRESULT hr = SeekRenderers(nullptr, curFlags, stopMode ? &stop : nullptr, stopFlags);
    if (pStop && SUCCEEDED(hr)) *pStop = stop;
    return hr;
  }
  const FILTER_STATE was = FState;
  // Taken before the pause, while the clock still gives the running time; a refused seek needs it
  // below.
  const REFERENCE_TIME streamAt = was == State_Running ? StreamTimeNow() : 0;
  if (was == State_Running) {
    // Paused where it was: a source asking for the position while it seeks gets that.
    FPausedStreamTime = streamAt;
    ChangeState(State_Paused, 0);
  }
  // The position the sources reached is asked for whatever the caller wants back: a seek to a key
  // frame lands before or after the target, and the clock must go on from where the pictures are.
  HRESULT hr = SeekRenderers(&cur, curFlags | AM_SEEKING_ReturnTime, stopMode ? &stop : nullptr, stopFlags);
  if (SUCCEEDED(hr)) {
    // Position is segment start plus elapsed stream time, so the start moves to where the sources
    // landed and the elapsed time returns to 0. The count of finished renderers starts over as
    // well, since streams that had ended may play again.
    FSegmentStart = cur;
    FLastPosition = cur;
    FPausedStreamTime = 0;
    FEvents.ResetCompletion(int(Renderers().size()));
    if (pCurrent) *pCurrent = cur;
    if (pStop && stopMode) *pStop = stop;
  }
  if (was == State_Running) {
    if (SUCCEEDED(hr)) {
      RunFromStreamStart();
    } else {
      // A refused seek leaves the streams where they were: their clock goes on from there.
      REFERENCE_TIME now = 0;
      if (FClock) FClock->GetTime(&now);
      // Moves the start back by the time already played. With the clock at 80,000,000 and
      // 30,000,000 played the start is 50,000,000, so stream time still reads 30,000,000.
      FRunStart = FClock ? now - streamAt : 0;
      ChangeState(State_Running, FRunStart);
    }
  }
  return hr;
}

// Reckons the position from the clock rather than asking the filters, then limits it to the stop
// position.
HRESULT TFilterGraph::GetCurrentPosition(LONGLONG* pCurrent) {
  if (!pCurrent) return E_POINTER;
  TBCAutoLock l(&FLock);
  // The reckoning below holds only for 100 ns units, so in another format a renderer has to
  // answer.
  if (FTimeFormat != TIME_FORMAT_MEDIA_TIME) {
    for (auto& s : RendererSeekers())
      if (SUCCEEDED(s->GetCurrentPosition(pCurrent))) return S_OK;
    return E_NOTIMPL;
  }
  if (FState == State_Stopped) {
    *pCurrent = FLastPosition;
    return S_OK;
  }
  LONGLONG pos = FSegmentStart;
  if (FClock) {
    // With a segment start of 200,000,000, a stream time of 30,000,000 and a rate of 2.0 the
    // position is 260,000,000.
    pos += LONGLONG(double(StreamTimeNow()) * FRate);
  } else {
    // Without a clock the renderers know how far they got.
    for (auto& s : RendererSeekers()) {
      LONGLONG p = 0;
      // The renderer that got furthest counts, and never less than the segment start.
      if (SUCCEEDED(s->GetCurrentPosition(&p))) pos = std::max(pos, p);
    }
  }
  LONGLONG stop = 0;
  // A stop position of 0 is taken as not known, or it would pin the position to 0.
  const bool haveStop = SUCCEEDED(GetStopPosition(&stop)) && stop > 0;
  if (haveStop && pos > stop) pos = stop;
  // Once every renderer has ended, the medium stands at its end, whatever the clock says.
  if (haveStop && FEvents.RunCompleted()) pos = stop;
  *pCurrent = pos;
  return S_OK;
}

// Reports what all seekable renderers have in common. Getting the current position is added at the
// end, because the graph reckons that itself.
HRESULT TFilterGraph::GetCapabilities(DWORD* pCapabilities) {
  if (!pCapabilities) return E_POINTER;
  TBCAutoLock l(&FLock);
  auto seekers = RendererSeekers();
  if (seekers.empty()) {
    *pCapabilities = 0;
    return E_NOTIMPL;
  }
  // Starts with all bits set, so that the first AND leaves just the first renderer's answer.
  DWORD caps = ~DWORD(0);
  for (auto& s : seekers) {
    DWORD c = 0;
    // A renderer that does not answer counts as able to do nothing, which clears the common set.
    if (FAILED(s->GetCapabilities(&c))) c = 0;
    caps &= c;
  }
  *pCapabilities = caps | AM_SEEKING_CanGetCurrentPos;
  return S_OK;
}

HRESULT TFilterGraph::CheckCapabilities(DWORD* pCapabilities) {
  if (!pCapabilities) return E_POINTER;
  DWORD have = 0;
  HRESULT hr = GetCapabilities(&have);
  if (FAILED(hr)) return hr;
  const DWORD asked = *pCapabilities;
  *pCapabilities &= have;
  // Asked for 0x3 with only 0x1 available, the caller gets S_FALSE and 0x1 back; with no requested
  // bit available, E_FAIL and 0. Asking for nothing gives S_OK.
  return *pCapabilities == asked ? S_OK : *pCapabilities ? S_FALSE : E_FAIL;
}

HRESULT TFilterGraph::IsFormatSupported(const GUID* pFormat) {
  if (!pFormat) return E_POINTER;
  // The graph handles media time itself, so this needs no renderer; any other format has to be
  // supported by all seekable ones.
  if (*pFormat == TIME_FORMAT_MEDIA_TIME) return S_OK;
  TBCAutoLock l(&FLock);
  auto seekers = RendererSeekers();
  for (auto& s : seekers)
    if (s->IsFormatSupported(pFormat) != S_OK) return S_FALSE;
  return seekers.empty() ? S_FALSE : S_OK;
}

HRESULT TFilterGraph::QueryPreferredFormat(GUID* pFormat) {
  if (!pFormat) return E_POINTER;
  *pFormat = TIME_FORMAT_MEDIA_TIME;
  return S_OK;
}

HRESULT TFilterGraph::GetTimeFormat(GUID* pFormat) {
  if (!pFormat) return E_POINTER;
  TBCAutoLock l(&FLock);
  *pFormat = FTimeFormat;
  return S_OK;
}

HRESULT TFilterGraph::IsUsingTimeFormat(const GUID* pFormat) {
  if (!pFormat) return E_POINTER;
  TBCAutoLock l(&FLock);
  return *pFormat == FTimeFormat ? S_OK : S_FALSE;
}

HRESULT TFilterGraph::SetTimeFormat(const GUID* pFormat) {
  if (!pFormat) return E_POINTER;
  TBCAutoLock l(&FLock);
  if (FState != State_Stopped) return VFW_E_NOT_STOPPED;
  for (auto& s : RendererSeekers()) {
    HRESULT hr = s->SetTimeFormat(pFormat);
    // Refusing media time is tolerated, since the graph reckons positions in it on its own. Any
    // other format depends on the renderers, so a refusal ends the call and FTimeFormat keeps its
    // value.
    if (FAILED(hr) && *pFormat != TIME_FORMAT_MEDIA_TIME) return hr;
  }
  FTimeFormat = *pFormat;
  return S_OK;
}

// The largest answer of the renderers' seeking; E_NOTIMPL when none answers.
HRESULT TFilterGraph::LargestOfRenderers(HRESULT (IMediaSeeking::*get)(LONGLONG*), LONGLONG* value) {
  // The getter comes in as a member pointer, so duration and stop position share one loop. The
  // longest stream decides: answers of 40 s and 42 s give 42 s.
  if (!value) return E_POINTER;
  TBCAutoLock l(&FLock);
  HRESULT result = E_NOTIMPL;
  *value = 0;
  for (auto& s : RendererSeekers()) {
    LONGLONG v = 0;
    if (SUCCEEDED((s.Get()->*get)(&v))) {
      *value = std::max(*value, v);
      result = S_OK;
    }
  }
  return result;
}

HRESULT TFilterGraph::GetDuration(LONGLONG* pDuration) { return LargestOfRenderers(&IMediaSeeking::GetDuration, pDuration); }

HRESULT TFilterGraph::GetStopPosition(LONGLONG* pStop) {
  return LargestOfRenderers(&IMediaSeeking::GetStopPosition, pStop);
}

HRESULT TFilterGraph::ConvertTimeFormat(LONGLONG* pTarget, const GUID* pTargetFormat, LONGLONG Source,
                                        const GUID* pSourceFormat) {
  if (!pTarget) return E_POINTER;
  // A null format stands for the one the graph uses at present.
  const GUID target = pTargetFormat ? *pTargetFormat : FTimeFormat;
  const GUID source = pSourceFormat ? *pSourceFormat : FTimeFormat;
  if (target == source) {
    *pTarget = Source;
    return S_OK;
  }
  TBCAutoLock l(&FLock);
  // The first renderer able to convert decides; the others are not asked.
  for (auto& s : RendererSeekers())
    if (SUCCEEDED(s->ConvertTimeFormat(pTarget, &target, Source, &source))) return S_OK;
  return E_NOTIMPL;
}

HRESULT TFilterGraph::GetPositions(LONGLONG* pCurrent, LONGLONG* pStop) {
  HRESULT hr = S_OK;
  if (pCurrent) hr = GetCurrentPosition(pCurrent);
  // Either pointer may be null. The stop position is asked for only when the current one was not
  // wanted or was obtained.
  if (pStop && SUCCEEDED(hr)) hr = GetStopPosition(pStop);
  return hr;
}

HRESULT TFilterGraph::GetAvailable(LONGLONG* pEarliest, LONGLONG* pLatest) {
  TBCAutoLock l(&FLock);
  for (auto& s : RendererSeekers())
    if (SUCCEEDED(s->GetAvailable(pEarliest, pLatest))) return S_OK;
  return E_NOTIMPL;
}

HRESULT TFilterGraph::SetRate(double dRate) {
  if (dRate == 0.0) return E_INVALIDARG;
  TBCAutoLock l(&FLock);
  LONGLONG pos = 0;
  // Must be read before FRate changes, because the reckoning multiplies the elapsed time by the
  // rate.
  GetCurrentPosition(&pos);
  const FILTER_STATE was = FState;
  if (was == State_Running) ChangeState(State_Paused, 0);
  HRESULT result = E_NOTIMPL;
  for (auto& s : RendererSeekers()) {
    HRESULT hr = s->SetRate(dRate);
    // One renderer accepting the rate is enough, even if others refuse it.
    if (SUCCEEDED(hr)) result = S_OK;
    else if (result == E_NOTIMPL) result = hr;
  }
  if (SUCCEEDED(result)) {
    // Changing the rate alone would make the position jump: 10 s played at 1.0 would read as 20 s
    // at 2.0. A graph that is not stopped therefore begins a new segment at pos with no elapsed
    // time.
    FRate = dRate;
    if (was != State_Stopped) {
      // The stream starts again at this position with the new rate.
      FSegmentStart = pos;
      FPausedStreamTime = 0;
    }
  }
  if (was == State_Running) RunFromStreamStart();
  return result;
}

HRESULT TFilterGraph::GetRate(double* pdRate) {
  if (!pdRate) return E_POINTER;
  TBCAutoLock l(&FLock);
  *pdRate = FRate;
  return S_OK;
}

HRESULT TFilterGraph::GetPreroll(LONGLONG* pllPreroll) {
  if (!pllPreroll) return E_POINTER;
  *pllPreroll = 0;
  return S_OK;
}

// IMediaPosition, in seconds over IMediaSeeking.
HRESULT TFilterGraph::get_Duration(REFTIME* plength) {
  if (!plength) return E_POINTER;
  LONGLONG d = 0;
  // The output is written even on failure and then holds whatever d came back with, so callers go
  // by hr.
  HRESULT hr = GetDuration(&d);
  *plength = double(d) / kUnitsPerSecond;
  return hr;
}
HRESULT TFilterGraph::put_CurrentPosition(REFTIME llTime) {
  // 2.5 s becomes 25,000,000; a fraction below 100 ns is cut off towards zero.
  LONGLONG t = LONGLONG(llTime * kUnitsPerSecond);
  return SetPositions(&t, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning);
}
HRESULT TFilterGraph::get_CurrentPosition(REFTIME* pllTime) {
  if (!pllTime) return E_POINTER;
  LONGLONG t = 0;
  HRESULT hr = GetCurrentPosition(&t);
  *pllTime = double(t) / kUnitsPerSecond;
  return hr;
}
HRESULT TFilterGraph::get_StopTime(REFTIME* pllTime) {
  if (!pllTime) return E_POINTER;
  LONGLONG t = 0;
  HRESULT hr = GetStopPosition(&t);
  *pllTime = double(t) / kUnitsPerSecond;
  return hr;
}
HRESULT TFilterGraph::put_StopTime(REFTIME llTime) {
  LONGLONG t = LONGLONG(llTime * kUnitsPerSecond);
  // Without a current position SetPositions takes its short path, so playback is not interrupted.
  return SetPositions(nullptr, AM_SEEKING_NoPositioning, &t, AM_SEEKING_AbsolutePositioning);
}
HRESULT TFilterGraph::get_PrerollTime(REFTIME* pllTime) {
  if (!pllTime) return E_POINTER;
  *pllTime = 0;
  return S_OK;
}
// The preroll is fixed at 0 and cannot be changed.
HRESULT TFilterGraph::put_PrerollTime(REFTIME) { return E_NOTIMPL; }
HRESULT TFilterGraph::put_Rate(double dRate) { return SetRate(dRate); }
HRESULT TFilterGraph::get_Rate(double* pdRate) { return GetRate(pdRate); }
HRESULT TFilterGraph::CanSeekForward(LONG* p) {
  if (!p) return E_POINTER;
  // Stays 0 when no renderer can seek, so the answer is then no. Automation represents true as -1.
  DWORD caps = 0;
  GetCapabilities(&caps);
  *p = (caps & AM_SEEKING_CanSeekForwards) ? -1 : 0;
  return S_OK;
}
HRESULT TFilterGraph::CanSeekBackward(LONG* p) {
  if (!p) return E_POINTER;
  // As in CanSeekForward, a failed query leaves no capabilities and gives 0.
  DWORD caps = 0;
  GetCapabilities(&caps);
  *p = (caps & AM_SEEKING_CanSeekBackwards) ? -1 : 0;
  return S_OK;
}
