// Moving data once the pins exist: the filter's state changes and flushing, positioning through
// the pins, the demux thread that fills one queue per pin, and the delivery threads.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <thread>
#include "demux/common/EsFormats.h"
#include "demux/common/CaptionPosts.h"
#include "demux/splitter/MultiSplitter.h"
#include "platform/win32/Time.h"
#include "demux/splitter/SplitterFormats.h"
#include "demux/splitter/SplitterFrameAssembly.h"
#include <memory>
#include "platform/dshow/GraphInterfaces.h"
#include "platform/vcl/Stream.h"
#include "platform/win32/messages/WindowMessages.h"

namespace {
constexpr int kReadAhead = 3;  // a pin keeps filling while its stream holds more than this
constexpr int kBalance = 2;
constexpr REFERENCE_TIME kNoTime = -1000000000000LL;
constexpr double kMinFrameDuration = 1e-7;

void sleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
// A time far before any real one (RealAudio blocks without their own time) is no time.
REFERENCE_TIME nearest(double v) {
  if (!(v > double(kNoTime))) return kNoTime;
  return REFERENCE_TIME(std::nearbyint(std::min(v, 9.0e18)));
}

// The packet's bytes for a queue entry: taken over when the packet owns them, else copied.
std::uint8_t* takePayload(Tdemux_packet* dp) {
  if (!dp->buffer || dp->len <= 0) return nullptr;
  if (!dp->master && dp->refcount <= 1) {
    std::uint8_t* p = dp->buffer;
    dp->buffer = nullptr;
    return p;
  }
  auto* p = static_cast<std::uint8_t*>(std::malloc(std::size_t(dp->len)));
  if (p) std::memcpy(p, dp->buffer, std::size_t(dp->len));
  return p;
}

// A packet's time. Most parsers leave a packet untimed with pts 0, and the stream's last time
// stands in for it; a parser that times every packet (MP4) means a pts of 0 as the time 0.
bool timesEveryPacket(TSplitterDemuxerKind kind) { return kind == DemuxerKindMov; }
double packetTime(const Tdemux_packet* dp, const Tdemux_stream* ds, bool everyPacketTimed) {
  return everyPacketTimed || dp->pts != 0 ? dp->pts : ds->pts;
}

void clearEof(Tdemuxer* d) {
  for (Tdemux_stream* ds : {d->audio, d->video, d->sub})
    if (ds) ds->eof = 0;
}
}  // namespace

// ---- filter state ----

HRESULT TMultiSplitter::Pause() {
  TBCAutoLock l(&FFilterLock);
  FSeekerPin = nullptr;
  const bool wasStopped = IsStopped();
  HRESULT hr = TBCBaseFilter::Pause();
  if (wasStopped && SUCCEEDED(hr)) {
    if (!FThread.ThreadExists()) FThread.Create();
    FThread.CallWorker(RequestRun);
  }
  return hr;
}

HRESULT TMultiSplitter::Run(REFERENCE_TIME tStart) { return TBCBaseFilter::Run(tStart); }

HRESULT TMultiSplitter::Stop() {
  TBCAutoLock l(&FFilterLock);
  DeliverBeginFlush(nullptr);
  if (FThread.ThreadExists()) {
    FThread.CallWorker(RequestExit);
    FThread.Close();
  }
  DeliverEndFlush(nullptr);
  return TBCBaseFilter::Stop();
}

void TMultiSplitter::DeliverBeginFlush(TMultiOutputPin* Sender) {
  FFlushing = true;
  FThread.Wake().Notify();
  for (TMultiOutputPin* pin : FpOutputs) {
    if (Sender && pin != Sender) continue;
    try {
      pin->DeliverBeginFlush();
    } catch (...) {
    }
  }
}

void TMultiSplitter::DeliverEndFlush(TMultiOutputPin* Sender) {
  for (TMultiOutputPin* pin : FpOutputs) {
    if (Sender && pin != Sender) continue;
    try {
      pin->DeliverEndFlush();
    } catch (...) {
    }
  }
  FFlushing = false;
}

HRESULT TMultiSplitter::SetPositionsInternal(TMultiOutputPin* Sender, LONGLONG* pCurrent, DWORD dwCurrentFlags,
                                             LONGLONG* pStop, DWORD dwStopFlags) {
  if (!FSeekerPin) {
    // Read outside the filter lock: the graph may be calling us with its own lock held.
    IMediaSeeking* graphSeeking = nullptr;
    if (FGraph && SUCCEEDED(FGraph->QueryInterface(IMediaSeeking::iid, reinterpret_cast<void**>(&graphSeeking))) &&
        graphSeeking) {
      LONGLONG pos = 0;
      if (SUCCEEDED(graphSeeking->GetCurrentPosition(&pos))) FAbsCurrentPos = pos;
          graphSeeking->Release();
    }
  }
  TBCAutoLock l(&FFilterLock);
  TMultiOutputPin* none = nullptr;
  FSeekerPin.compare_exchange_strong(none, Sender);
  if (FSeekerPin != Sender) return S_OK;
  const DWORD currentPos = dwCurrentFlags & AM_SEEKING_PositioningBitsMask;
  if ((dwStopFlags & ~AM_SEEKING_PositioningBitsMask) != 0 ||
      (currentPos != AM_SEEKING_NoPositioning && currentPos != AM_SEEKING_AbsolutePositioning &&
       currentPos != AM_SEEKING_RelativePositioning))
    return E_INVALIDARG;
  std::int64_t start = FrtCurrent;
  if (pCurrent) {
    if (currentPos == AM_SEEKING_AbsolutePositioning) start = *pCurrent;
    if (currentPos == AM_SEEKING_RelativePositioning) start = FrtCurrent + *pCurrent;
  }
  std::int64_t stop = FrtStop;
  if (pStop) {
    switch (dwStopFlags & AM_SEEKING_PositioningBitsMask) {
      case AM_SEEKING_AbsolutePositioning: stop = *pStop; break;
      case AM_SEEKING_RelativePositioning: stop = FrtStop + *pStop; break;
      case AM_SEEKING_IncrementalPositioning: stop = start + *pStop; break;
      default: break;
    }
  }
  FrtNewStart = start;
  FrtNewStop = stop;
  FSeekToKeyFrame = (dwCurrentFlags & AM_SEEKING_SeekToKeyFrame) != 0;
  if (FThread.ThreadExists()) {
    DeliverBeginFlush(nullptr);
    FThread.CallWorker(RequestPause);
    DeliverEndFlush(nullptr);
    FThread.CallWorker(RequestSeek);
    if (pCurrent) *pCurrent = FrtStart;
  }
  return S_OK;
}

// ---- demux thread ----

DWORD TFilterThread::ThreadProc() {
  TMultiSplitter* f = FFilter;
  f->FFlushing = false;
  for (;;) {
    const DWORD request = TakeRequest();
    if (request == RequestRun || request == RequestSeek) {
      bool newSegment = true;
      if (request == RequestSeek || f->FUseSeek) {
        f->FrtStart = f->FrtNewStart;
        f->FrtStop = f->FrtNewStop;
        newSegment = f->FrtStart != f->FrtCurrent;
        SeekDemuxer();
        f->FrtCurrent = f->FSeekStartPos.load();
      }
      if (newSegment)
        for (TMultiOutputPin* pin : f->FpOutputs) pin->DeliverNewSegment(f->FrtStart, f->FrtStop, f->FRate);
      // Queues are emptied before the delivery threads may look at them again.
      for (TMultiOutputPin* pin : f->FpOutputs) pin->FlushQueue();
      Reply(0);
      f->FReadyData = true;
      for (TMultiOutputPin* pin : f->FpOutputs) pin->FThread.Wake().Notify();
      ReadLoop();
      f->FReadyData = false;
    } else if (request == RequestPause || request == RequestExit) {
      Reply(0);
      if (request == RequestExit) return 0;
    } else {
      Reply(DWORD(E_UNEXPECTED));
    }
  }
}

void TFilterThread::SeekDemuxer() {
  TMultiSplitter* f = FFilter;
  TBCAutoLock l(&f->FDataLock);
  std::int64_t t = f->FrtStart;
  std::int64_t offset = 0;
  if (f->InListMode()) {
    std::size_t index = 0;
    for (std::size_t i = 0; i < f->FDurationList.size(); ++i)
      if (f->FDurationList[i] <= t) index = i;
    offset = f->FDurationList[index];
    t -= offset;
    const bool changed = std::int32_t(index) != f->FDemuxerIndex;
    f->FDemuxer = f->FDemuxerList[index];
    f->FDemuxerIndex = std::int32_t(index);
    for (TMultiOutputPin* pin : f->FpOutputs) {
      pin->FDemuxer = f->FDemuxer;
      pin->FDemuxerIndex = f->FDemuxerIndex;
    }
    if (changed) {
      if (f->FDemuxerIndex < f->FFiles.GetCount()) f->FCurrentFile = f->FFiles.Get(f->FDemuxerIndex);
      if (f->FMainWnd) PostMessage(f->FMainWnd, WM_POSTSEAMLESSINDEX, WPARAM(index), LPARAM(index));
    }
  }
  Tdemuxer* d = f->FDemuxer;
  if (!d) return;
  AnnounceSubtitlesAgain(d);
  const bool keyframe = f->FrtStart >= f->FAbsCurrentPos && f->FSeekToKeyFrame;
  double reached = -1;
  try {
    reached = ::SeekDemuxer(d, SeekAbsolute, keyframe ? 1 : 0, double(t) / 1e7);
  } catch (...) {
    reached = -1;
  }
  // A seek forward to a key frame never lands before where playback was: with key frames far
  // apart every step forward would go back there. It stays at its target, from that key frame.
  const bool toKeyFrame =
      f->FSeekToKeyFrame && !(keyframe && reached >= 0 && offset + std::int64_t(reached * 1e7) < f->FAbsCurrentPos);
  // A parser that lands on its nearest key frame after the target would lose the pictures in
  // between: a seek that is not to a key frame starts from one at or before it, the pictures up
  // to the target decoded unseen.
  if (!toKeyFrame) reached = ::SeekDemuxerBackTo(d, double(t) / 1e7, reached);
  clearEof(d);
  if (reached >= 0 && t > 0 && toKeyFrame) f->FrtStart = offset + std::int64_t(reached * 1e7);
  f->FSeekStartPos = f->FrtStart.load();
}

void TFilterThread::ReadLoop() {
  TMultiSplitter* f = FFilter;
  const std::vector<TMultiOutputPin*> pins = f->FpOutputs;
  // The codec library's demuxer cannot be asked for one stream: its pins are held by bytes only.
  bool countPackets = true;
  {
    TBCAutoLock l(&f->FDataLock);
    for (TMultiOutputPin* pin : pins)
      if (SplitterDemuxerKind(pin->FDemuxer) == DemuxerKindLibcodec) countPackets = false;
  }
  // The demuxer each pin last sent its end marker for: a file list moving on re-arms it.
  std::vector<Tdemuxer*> endedAt(pins.size(), nullptr);
  // Program and transport streams carry some video in pieces that are joined into pictures here.
  std::unique_ptr<TVideoFrameAssembler> assembler;
  {
    TBCAutoLock l(&f->FDataLock);
    for (TMultiOutputPin* pin : pins)
      if (pin->FPinType == PinTypeVideo && TVideoFrameAssembler::Applies(pin->FDemuxer))
        assembler = std::make_unique<TVideoFrameAssembler>();
  }
  while (!f->FFlushing && !CheckRequest(nullptr)) {
    const std::uint64_t ticket = Wake().Ticket();
    bool sleep = true;  // until this pass queues something
    bool progress = false;
    bool unsignalled = false;  // a pin stopped for a reason no other thread tells us about
    for (std::size_t i = 0; i < pins.size(); ++i) {
      TMultiOutputPin* pin = pins[i];
      while (!pin->QueueFull(countPackets)) {
        TQueuedSample* entry = nullptr;
        bool leave = false;
        {
          TBCAutoLock l(&f->FDataLock);
          Tdemuxer* d = pin->FDemuxer;
          Tdemux_stream* ds = pin->DemuxStream();
          if (!d || !ds) {
            unsignalled = true;
            break;
          }
          if (pin->FPinType == PinTypeVideo) progress = d->llCurrent < d->llTotal;
          if (!pin->IsConnected()) {
            // Nobody reads this stream: stop the parser queueing its packets.
            if (ds->id != Tdemux_stream::StreamIdNone) {
              ds->id = Tdemux_stream::StreamIdNone;
              FreeStreamPackets(ds);
            }
            break;
          }
          const bool everyPacketTimed = timesEveryPacket(SplitterDemuxerKind(d));
          if (assembler && pin->FPinType == PinTypeVideo) {
            bool consumed = false;
            Tdemux_packet* picture = assembler->Next(d, ds, consumed);
            if (picture) {
              entry = new TQueuedSample{};
              entry->len = picture->len;
              entry->flags = picture->flags;
              entry->start = picture->pts;  // the assembler fell back on the stream's time itself
              entry->stop = entry->start;
              entry->buffer = takePayload(picture);
              if (!entry->buffer) entry->len = 0;
              FreeDemuxPacket(picture);
              sleep = false;
            } else if (consumed) {
              sleep = false;
              break;
            } else if (endedAt[i] == d) {
              break;
            } else {
              endedAt[i] = d;
            }
            Tdemux_stream* other = d->audio;
            leave = !picture || (other && other->packs > kBalance * std::max(ds->packs, 1));
          } else {
          // An ended stream may still hold packets its parser queued before the end.
          if (!ds->current) FillStreamBuffer(ds);
          Tdemux_packet* dp = ds->current;
          if (dp) {
            entry = new TQueuedSample{};
            entry->len = dp->buffer ? dp->len : 0;
            entry->flags = dp->flags;
            entry->start = packetTime(dp, ds, everyPacketTimed);
            entry->buffer = takePayload(dp);
            if (!entry->buffer) entry->len = 0;
            entry->stop = FillStreamBuffer(ds) && ds->current ? packetTime(ds->current, ds, everyPacketTimed)
                                                             : entry->start;
            sleep = false;
          } else if (ds->eof) {
            if (endedAt[i] == d) break;
            endedAt[i] = d;
          } else {
            // Held back by the other stream's parser queue, which this thread drains itself on
            // that stream's turn: no wait for it, and no end marker (in a file list the marker
            // moves the pin on to the next file).
            break;
          }
          if (dp) {
            Tdemux_stream* other = pin->FPinType == PinTypeVideo ? d->audio : d->video;
            const int otherPacks = other ? other->packs : 0;
            leave = ds->packs <= kReadAhead || otherPacks > kBalance * ds->packs;
          } else {
            leave = true;
          }
          }
        }
        pin->AppendSample(entry);
        if (leave) break;
      }
    }
    if (sleep) {
      int waitMs = progress || unsignalled ? 3 : -1;
      if (progress) {
        TBCAutoLock l(&f->FDataLock);
        for (TMultiOutputPin* pin : pins)
          if (pin->FPinType == PinTypeVideo) CallOpenProgress(pin->FDemuxer);
        // A parser that backs off (an index scan waiting for a growing file) is not asked again
        // before its time.
        if (!unsignalled)
          for (TMultiOutputPin* pin : pins)
            if (pin->FPinType == PinTypeVideo && pin->FDemuxer && pin->FDemuxer->progress_retry_tick)
              waitMs = std::max(waitMs, int(std::int32_t(pin->FDemuxer->progress_retry_tick - GetTickCount())));
      }
      // A full queue gains room, an ended stream moves on to the next file, a flush or a request
      // comes: each of these wakes us. Anything else is looked at again shortly.
      Wake().Wait(ticket, waitMs);
    }
  }
}

// ---- delivery threads ----

DWORD TOutputThread::ThreadProc() {
  for (;;) {
    const DWORD request = TakeRequest();
    if (request == RequestRun) {
      Reply(0);
      DeliverLoop();
    } else if (request == RequestPause || request == RequestExit) {
      Reply(0);
      if (request == RequestExit) return 0;
    } else {
      Reply(DWORD(E_UNEXPECTED));
    }
  }
}

bool TOutputThread::AdvanceToNextFile() {
  TMultiSplitter* f = FOutput->FSplitter;
  TBCAutoLock l(&f->FDataLock);
  if (!f->InListMode() || FOutput->FDemuxerIndex + 1 >= std::int32_t(f->FDemuxerList.size())) return false;
  const std::int32_t next = FOutput->FDemuxerIndex + 1;
  FOutput->FDemuxerIndex = next;
  FOutput->FDemuxer = f->FDemuxerList[std::size_t(next)];
  if (f->FDemuxerIndex < next) {
    f->FDemuxerIndex = next;
    if (next < f->FFiles.GetCount()) f->FCurrentFile = f->FFiles.Get(next);
    if (f->FMainWnd) PostMessage(f->FMainWnd, WM_POSTSEAMLESSINDEX, WPARAM(next), LPARAM(next));
    f->FDemuxer = FOutput->FDemuxer;
    ::SeekDemuxer(f->FDemuxer, SeekAbsolute, 0, 0);
    clearEof(f->FDemuxer);
  }
  return true;
}

void TOutputThread::DeliverLoop() {
  TMultiOutputPin* pin = FOutput;
  TMultiSplitter* f = pin->FSplitter;
  pin->FDisconnected = true;
  FEndOfStream = false;
  FFrameDuration = kMinFrameDuration;
  resetVc1Timing();
  {
    TBCAutoLock l(&f->FDataLock);
    if (pin->FPinType == PinTypeVideo && pin->FDemuxer && pin->FIndex >= 0 && pin->FIndex < Tdemuxer::MaxStreamIds)
      if (const Tdemux_video_header* sh = pin->FDemuxer->v_streams[pin->FIndex]) {
        FFrameDuration = std::max(sh->frametime, kMinFrameDuration);
        const TSplitterDemuxerKind kind = SplitterDemuxerKind(pin->FDemuxer);
        FVc1 = sh->format == EsVC1Video && (kind == DemuxerKindMpegPS || kind == DemuxerKindMpegTS);
      }
    if (!FOldDemux) FOldDemux = pin->FDemuxer;
  }
  FPrevStart = kNoTime;
  while (!CheckRequest(nullptr) && !pin->FFlushing) {
    bool handled = false;
    // Taken before the queue is looked at, so a packet queued after that look wakes the wait.
    const std::uint64_t ticket = Wake().Ticket();
    try {
      if (pin->IsStopped() || !f->FReadyData) {
        Wake().Wait(ticket, 5);
        continue;
      }
      if (pin->FDemuxer != FOldDemux) {
        bool differs = false;
        {
          TBCAutoLock l(&f->FDataLock);
          Tdemux_stream* ds = pin->DemuxStream();
          if (ds) pin->FIndex = ds->id;
          differs = !SplitterStreamsMatch(FOldDemux, pin->FDemuxer, pin->FPinType == PinTypeVideo,
                                          pin->FPinType == PinTypeAudio, true);
        }
        if (differs) pin->ReconnectMediaType();
        FOldDemux = pin->FDemuxer;
      }
      IMediaSample* sample = nullptr;
      BYTE* data = nullptr;
      if (FAILED(pin->GetDeliveryBuffer(&sample, nullptr, nullptr, 0)) || !sample ||
          FAILED(sample->GetPointer(&data))) {
        if (sample) sample->Release();
        // No buffer while downstream stops or flushes: a request of the filter ends the wait.
        Wake().Wait(ticket, 10);
        continue;
      }
      TQueuedSample* entry = nullptr;
      bool room = false;
      if (!pin->TakeSample(entry, room)) {
        sample->Release();
        // Every packet, flush and request wakes this.
        Wake().Wait(ticket, -1);
        continue;
      }
      // The demux thread stops filling above the limit: tell it when there is room again.
      if (room) f->FThread.Wake().Notify();
      handled = true;
      if (!entry) {
        sample->Release();
        if (AdvanceToNextFile()) {
          f->FThread.Wake().Notify();
          continue;
        }
        Tdemux_stream* ds = pin->DemuxStream();
        if (!FEndOfStream && ds && ds->eof) {
          pin->DeliverEndOfStream();
          sleepMs(10);
          FEndOfStream = true;
        }
        continue;
      }
      DeliverOne(entry, sample);
      FreeQueuedSample(entry);
    } catch (...) {
      if (!handled) sleepMs(10);
    }
  }
}

bool TOutputThread::DeliverOne(TQueuedSample* entry, IMediaSample* sample) {
  TMultiOutputPin* pin = FOutput;
  TMultiSplitter* f = pin->FSplitter;
  if (sample->GetSize() < entry->len) {
    // Grow the buffers to fit this packet and half as much again, all of them together within
    // the pin's budget: a packet too large for two buffers of it is damage and is dropped.
    sample->Release();
    sample = nullptr;
    if (2 * std::int64_t(entry->len) > MaxPinSampleBytes) return false;
    if (IPin* peer = pin->GetConnected()) {
      peer->BeginFlush();
      peer->EndFlush();
    }
    IMemAllocator* alloc = pin->PeekAllocator();
    ALLOCATOR_PROPERTIES props{}, actual{};
    if (!alloc || FAILED(alloc->GetProperties(&props))) return false;
    alloc->Decommit();
    props.cbBuffer = LONG(std::min<std::int64_t>(std::int64_t(entry->len) * 3 / 2, MaxPinSampleBytes / 2));
    props.cBuffers = LONG(std::clamp<std::int64_t>(MaxPinSampleBytes / props.cbBuffer, 1, std::max<LONG>(props.cBuffers, 1)));
    alloc->SetProperties(&props, &actual);
    alloc->Commit();
    if (FAILED(pin->GetDeliveryBuffer(&sample, nullptr, nullptr, 0)) || !sample) return false;
    if (sample->GetSize() < entry->len) {
      sample->Release();
      return false;
    }
  }
  BYTE* data = nullptr;
  sample->GetPointer(&data);
  sample->SetActualDataLength(entry->len);
  if (entry->len > 0 && entry->buffer) std::memcpy(data, entry->buffer, std::size_t(entry->len));

  const bool video = pin->FPinType == PinTypeVideo;
  REFERENCE_TIME start = nearest(entry->start * 1e7 - 0.4);
  REFERENCE_TIME stop = nearest(entry->stop * 1e7);
  REFERENCE_TIME end = nearest((entry->start + FFrameDuration) * 1e7 - 0.6);
  if (f->InListMode() && pin->FDemuxerIndex < std::int32_t(f->FDurationList.size())) {
    const std::int64_t offset = f->FDurationList[std::size_t(pin->FDemuxerIndex)];
    start += offset;
    stop += offset;
    end += offset;
  }
  // The first sample after a seek, on whichever delivery thread, sets the base for both.
  std::int64_t unset = -1;
  f->FSeekStartPos.compare_exchange_strong(unset, start);

  if (f->FrtStop > 0 && stop >= f->FrtStop && f->FrtStop < f->FDurationPos) {
    sample->Release();
    if (!FEndOfStream) {
      if (!AdvanceToNextFile()) pin->DeliverEndOfStream();
    }
    FEndOfStream = true;
    return true;
  }
  FEndOfStream = false;

  const TSplitterDemuxerKind kind = SplitterDemuxerKind(pin->FDemuxer);
  if (pin->FDisconnected) FPrevStart = kNoTime;
  auto repairStop = [&] {
    if (start >= stop) stop = video ? end : start + 1;
  };
  if (kind == DemuxerKindRealMedia) {
    repairStop();
  } else if (start == FPrevStart && kind != DemuxerKindMatroska) {
    start = stop = end = kNoTime;
  } else {
    repairStop();
    FPrevStart = start;
  }
  if (pin->FStartMT) {
    sample->SetMediaType(pin->FStartMT);
    DeleteMediaType(pin->FStartMT);
    pin->FStartMT = nullptr;
    pin->FDisconnected = true;
  }
  sample->SetDiscontinuity(pin->FDisconnected);
  const bool keyFlags = video || pin->FIsREAL;
  if (start == kNoTime) {
    sample->SetSyncPoint(keyFlags ? entry->flags != 0 : FALSE);
    // Untimed VC-1 pictures of a program stream follow the last one by the average frame.
    if (FVc1 && kind == DemuxerKindMpegPS && FAverageFrame > 0 && FLastTimed) {
      FLastStart += FAverageFrame;
      FLastStop += FAverageFrame;
      sample->SetTime(&FLastStart, &FLastStop);
    } else {
      sample->SetTime(nullptr, nullptr);
    }
    sample->SetPreroll(f->FSeekStartPos > FPrevStart);
    countForAverage(0, false);
  } else {
    f->FrtCurrent = start;
    const std::int64_t base = f->FSeekStartPos;
    const double given = f->FRate, rate = given > 0 ? given : 1.0;
    REFERENCE_TIME s = REFERENCE_TIME(double(start - base) / rate);
    REFERENCE_TIME e = REFERENCE_TIME(double(end - base) / rate);
    REFERENCE_TIME st = REFERENCE_TIME(double(stop - base) / rate);
    if (video && kind == DemuxerKindMov) st = e;
    countForAverage(s, true);
    // A transport stream gives VC-1 times in decode order: two places put them in order.
    if (FVc1 && kind == DemuxerKindMpegTS) {
      s = reorderVc1(s);
      st = e;
    }
    FLastStart = s;
    FLastStop = st;
    FLastTimed = true;
    sample->SetTime(&s, &st);
    sample->SetPreroll(s < 0);
    pin->FDisconnected = false;
    sample->SetSyncPoint(keyFlags ? entry->flags != 0 : TRUE);
  }
  sample->SetMediaTime(nullptr, nullptr);
  pin->Deliver(sample);
  sample->Release();
  return true;
}

void TOutputThread::resetVc1Timing() {
  FVc1 = false;
  FAverageOpen = FLastTimed = false;
  FAverageFrame = FAverageCount = 0;
  FReorderUsed[0] = FReorderUsed[1] = false;
}

void TOutputThread::countForAverage(REFERENCE_TIME start, bool timed) {
  if (FAverageOpen) ++FAverageCount;
  if (!timed) return;
  if (!FAverageOpen) {
    FAverageOpen = true;
    FAverageFrom = start;
    FAverageCount = 0;
    return;
  }
  if (FAverageCount > 0) FAverageFrame = (start - FAverageFrom) / FAverageCount;
  FAverageOpen = false;
  FAverageCount = 0;
}

REFERENCE_TIME TOutputThread::reorderVc1(REFERENCE_TIME start) {
  const int free = FReorderUsed[0] ? 1 : 0;
  FReorder[free] = start;
  FReorderUsed[free] = true;
  if (!FReorderUsed[0] || !FReorderUsed[1]) return start;
  // The smaller, the second on a tie; its place is free again.
  const int pick = FReorder[0] < FReorder[1] ? 0 : 1;
  FReorderUsed[pick] = false;
  return FReorder[pick];
}
