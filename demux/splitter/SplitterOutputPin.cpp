// The splitter's output pins: media types, allocator, flushing and the seeking interface that
// every pin answers on behalf of the filter.
#include "demux/splitter/MultiSplitter.h"
#include "demux/splitter/SplitterFormats.h"
#include "platform/dshow/MediaGuids.h"

TMultiOutputPin::TMultiOutputPin(const char* objectName, TMultiSplitter* filter, TBCCritSec* lock, HRESULT* phr,
                                 const QString& name, std::int32_t index, std::int32_t pintype)
    : TBCBaseOutputPin(objectName, filter, lock, phr, name),
      FThread(this),
      FPinType(pintype),
      FIndex(index),
      FSplitter(filter) {}

TMultiOutputPin::~TMultiOutputPin() {
  // The worker has to be gone before the queue is emptied, since it takes samples from it.
  // FlushQueue also wakes the filter's own thread, so the filter must still exist at this point.
  if (FThread.ThreadExists()) {
    FFlushing = true;
    FThread.CallWorker(RequestExit);
    FThread.Close();
  }
  if (FStartMT) DeleteMediaType(FStartMT);
  FlushQueue();
}

HRESULT TMultiOutputPin::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (riid == IMediaSeeking::iid) return GetInterface(static_cast<IMediaSeeking*>(this), ppv);
  if (riid == IZuvDecodeOrderTimes::iid) return GetInterface(static_cast<IZuvDecodeOrderTimes*>(this), ppv);
  if (riid == IZuvSoundEnd::iid) return GetInterface(static_cast<IZuvSoundEnd*>(this), ppv);
  return TBCBaseOutputPin::NonDelegatingQueryInterface(riid, ppv);
}

bool TMultiOutputPin::TimesInDecodeOrder() {
  // The answer comes from the format entry of the filter's class id; a class id without an entry
  // gives false.
  if (FPinType != PinTypeVideo) return false;
  GUID clsid;
  FSplitter->GetClassID(&clsid);
  TSplitterFormat format;
  return FindSplitterFormat(clsid, format) && format.decodeOrderTimes;
}

// Asked from the delivery thread: the demuxer lock is not taken (the reader may hold it while it
// waits for this thread), and the header's end is set once when the file is opened.
REFERENCE_TIME TMultiOutputPin::SoundEnd() {
  if (FPinType != PinTypeAudio || FSplitter->InListMode()) return -1;
  const Tdemux_stream* ds = DemuxStream();
  const auto* sh = ds ? static_cast<const Tdemux_audio_header*>(ds->sh) : nullptr;
  // Written as a negated comparison so that a NaN end is refused along with zero and negative
  // ones; -1 means that no end is known.
  if (!sh || !(sh->sound_end > 0)) return -1;
  // SetPositions stores -1 until a first sample defines time 0, and that counts as a start of 0
  // here.
  const std::int64_t base = std::max<std::int64_t>(FSplitter->FSeekStartPos, 0);
  const double given = FSplitter->FRate, rate = given > 0 ? given : 1.0;
  // The end is in seconds, the result in 100 ns units from the seek start, scaled by the rate. An
  // end of 10 s after a seek to 2 s at rate 2 gives (100000000 - 20000000) / 2 = 40000000, which
  // is 4 s.
  return REFERENCE_TIME((sh->sound_end * 1e7 - double(base)) / rate);
}

HRESULT TMultiOutputPin::Notify(IBaseFilter*, Quality) { return E_NOTIMPL; }

Tdemux_stream* TMultiOutputPin::DemuxStream() const {
  if (!FDemuxer) return nullptr;
  return FPinType == PinTypeVideo ? FDemuxer->video : FDemuxer->audio;
}

HRESULT TMultiOutputPin::Active() {
  HRESULT hr = TBCBaseOutputPin::Active();
  if (FAILED(hr)) return hr;
  if (IsConnected()) {
    // An unconnected pin gets no worker. One that is already there is used again and only told to
    // run.
    if (!FThread.ThreadExists()) FThread.Create();
    FThread.CallWorker(RequestRun);
  }
  return hr;
}

HRESULT TMultiOutputPin::Inactive() {
  // The worker ends before the base class makes the pin inactive, so it is not delivering while
  // that happens.
  if (FThread.ThreadExists()) {
    FThread.CallWorker(RequestExit);
    FThread.Close();
  }
  return TBCBaseOutputPin::Inactive();
}

HRESULT TMultiOutputPin::GetMediaType(int iPosition, TBCMediaType* pMediaType) {
  if (!pMediaType) return E_POINTER;
  GUID clsid;
  FSplitter->GetClassID(&clsid);
  // Held while the stream header is read, because a stream switch changes the header and FIndex
  // under the same lock.
  TBCAutoLock l(&FSplitter->FDataLock);
  bool real = false;
  AM_MEDIA_TYPE mt{};
  HRESULT hr = SplitterGetMediaType(FDemuxer, FPinType, FIndex, clsid, iPosition, &mt, &real);
  if (hr == S_OK) {
    *pMediaType = mt;
    if (FPinType == PinTypeAudio) FIsREAL = real;
  }
  // The local type is freed on success as well, so the assignment above has to have copied the
  // format block.
  FreeMediaType(mt);
  return hr;
}

HRESULT TMultiOutputPin::CheckMediaType(const AM_MEDIA_TYPE* pmt) {
  if (!pmt) return E_POINTER;
  TBCMediaType mine;
  // Accepts just the types GetMediaType lists. The data lock is taken anew for each one, and a
  // match takes it again before the demuxer is written to.
  for (int i = 0; GetMediaType(i, &mine) == S_OK; ++i) {
    if (!SameMediaType(mine, *pmt)) continue;
    TBCAutoLock l(&FSplitter->FDataLock);
    // Only the audio pin's choice tells the parser which audio format the decoder took.
    if (FDemuxer && FPinType == PinTypeAudio) {
      std::uint32_t tag = 0;
      // The format tag is the first field of the wave format, low byte first: bytes 55 00 give
      // 0x0055. Another format type, or a block under two bytes, leaves the tag 0.
      if (pmt->formattype == FORMAT_WaveFormatEx && pmt->pbFormat && pmt->cbFormat >= 2)
        tag = std::uint32_t(pmt->pbFormat[0]) | std::uint32_t(pmt->pbFormat[1]) << 8;
      FDemuxer->selaudformat = tag;
    }
    return S_OK;
  }
  return E_INVALIDARG;
}

HRESULT TMultiOutputPin::DecideBufferSize(IMemAllocator* pAlloc, ALLOCATOR_PROPERTIES*) {
  if (!pAlloc) return E_POINTER;
  // The peer's own request is not used; the sizes follow from the connected media type, and an
  // allocator that grants smaller buffers is refused.
  ALLOCATOR_PROPERTIES want{};
  SplitterBufferRequest(CurrentMediaType(), want);
  ALLOCATOR_PROPERTIES actual{};
  HRESULT hr = pAlloc->SetProperties(&want, &actual);
  if (FAILED(hr)) return hr;
  return actual.cbBuffer < want.cbBuffer ? E_FAIL : S_OK;
}

bool TMultiOutputPin::ReconnectMediaType() {
  TBCMediaType mt;
  // The first offered type the peer accepts wins, without breaking the connection. With no peer,
  // or none accepted, the result is false and SelectStream queues the decoder chain for
  // rebuilding.
  for (int i = 0; GetMediaType(i, &mt) == S_OK; ++i) {
    IPin* peer = GetConnected();
    if (!peer || peer->QueryAccept(&mt) != S_OK) continue;
    peer->ReceiveConnection(this, &mt);
    if (FStartMT) DeleteMediaType(FStartMT);
    // FStartMT is the pin's own copy, freed here before it is replaced, in the destructor, and
    // before a chain rebuild.
    FStartMT = CreateMediaType(&mt);
    SetMediaType(&mt);
    return true;
  }
  return false;
}

HRESULT TMultiOutputPin::DeliverBeginFlush() {
  // The order matters. The flag stops new segments, the peer's BeginFlush releases a delivery
  // blocked downstream, and only then can the worker be counted on to answer the pause request.
  FFlushing = true;
  HRESULT hr = S_OK;
  if (IPin* peer = GetConnected()) hr = peer->BeginFlush();
  FlushQueue();
  if (FThread.ThreadExists()) FThread.CallWorker(RequestPause);
  return hr;
}

HRESULT TMultiOutputPin::DeliverEndFlush() {
  HRESULT hr = S_FALSE;
  HRESULT flush = S_OK;
  if (IPin* peer = GetConnected()) flush = peer->EndFlush();
  // Cleared after the peer has left its flush and before the worker runs again; otherwise the
  // worker would deliver into a flushing peer, or its new segment would be dropped.
  FFlushing = false;
  if (FThread.ThreadExists()) {
    FThread.CallWorker(RequestRun);
    hr = flush;
  }
  return hr;
}

HRESULT TMultiOutputPin::DeliverNewSegment(REFERENCE_TIME tStart, REFERENCE_TIME tStop, double dRate) {
  if (FFlushing) return S_FALSE;
  return TBCBaseOutputPin::DeliverNewSegment(tStart, tStop, dRate);
}

void TMultiOutputPin::FlushQueue() {
  std::deque<TQueuedSample*> old;
  {
    TBCAutoLock l(&FQueueLock);
    // Swapping keeps the lock short: the samples are freed after it is released. The filter's
    // thread is then woken, as it may be waiting for room.
    old.swap(FPacketQueue);
    FQueueBytes = 0;
  }
  for (TQueuedSample* s : old) FreeQueuedSample(s);
  FSplitter->FThread.Wake().Notify();
}

void TMultiOutputPin::AppendSample(TQueuedSample* sample) {
  TBCAutoLock l(&FQueueLock);
  FPacketQueue.push_back(sample);
  // A null entry is allowed; it keeps its place in the queue but adds no bytes, and TakeSample
  // treats it the same way.
  if (sample) FQueueBytes += sample->len;
  FThread.Wake().Notify();
}

bool TMultiOutputPin::TakeSample(TQueuedSample*& sample, bool& room) {
  TBCAutoLock l(&FQueueLock);
  // False means an empty queue. A null sample together with true is a queued null entry, so
  // callers must test the result and not the pointer.
  if (FPacketQueue.empty()) return false;
  sample = FPacketQueue.front();
  FPacketQueue.pop_front();
  const std::int64_t before = FQueueBytes;
  if (sample) FQueueBytes -= sample->len;
  // The demux thread is woken once the queue is down to half, not for every packet taken: it
  // then refills in one pass instead of both threads switching for each packet.
  room = int(FPacketQueue.size()) == SplitterQueueLimit / 2 ||
         (before > MaxPinQueueBytes / 2 && FQueueBytes <= MaxPinQueueBytes / 2);
  return true;
}

std::int64_t TMultiOutputPin::QueueBytes() {
  TBCAutoLock l(&FQueueLock);
  return FQueueBytes;
}

bool TMultiOutputPin::QueueFull(bool countPackets) {
  TBCAutoLock l(&FQueueLock);
  // Being at a limit is not yet full, only being past it. Without countPackets the bytes alone
  // decide.
  return (countPackets && int(FPacketQueue.size()) > SplitterQueueLimit) || FQueueBytes > MaxPinQueueBytes;
}

// ---- IMediaSeeking ----

namespace {
constexpr DWORD kSeekingCaps = AM_SEEKING_CanSeekAbsolute | AM_SEEKING_CanSeekForwards | AM_SEEKING_CanSeekBackwards |
                               AM_SEEKING_CanGetStopPos | AM_SEEKING_CanGetDuration;
}

HRESULT TMultiOutputPin::GetCapabilities(DWORD* pCapabilities) {
  if (!pCapabilities) return E_POINTER;
  *pCapabilities = kSeekingCaps;
  return S_OK;
}

HRESULT TMultiOutputPin::CheckCapabilities(DWORD* pCapabilities) {
  if (!pCapabilities) return E_POINTER;
  const DWORD asked = *pCapabilities;
  if (asked == 0) return S_OK;
  if ((asked & kSeekingCaps) == 0) return E_FAIL;
  return asked == kSeekingCaps ? S_OK : S_FALSE;
}

HRESULT TMultiOutputPin::IsFormatSupported(const GUID* pFormat) {
  if (!pFormat) return E_POINTER;
  // Media time, in 100 ns units, is the one format supported, and SetTimeFormat refuses the
  // others.
  return *pFormat == TIME_FORMAT_MEDIA_TIME ? S_OK : S_FALSE;
}

HRESULT TMultiOutputPin::QueryPreferredFormat(GUID* pFormat) {
  if (!pFormat) return E_POINTER;
  *pFormat = TIME_FORMAT_MEDIA_TIME;
  return S_OK;
}

HRESULT TMultiOutputPin::GetTimeFormat(GUID* pFormat) { return QueryPreferredFormat(pFormat); }

HRESULT TMultiOutputPin::IsUsingTimeFormat(const GUID* pFormat) { return IsFormatSupported(pFormat); }

HRESULT TMultiOutputPin::SetTimeFormat(const GUID* pFormat) {
  return pFormat && *pFormat == TIME_FORMAT_MEDIA_TIME ? S_OK : E_INVALIDARG;
}

HRESULT TMultiOutputPin::GetDuration(LONGLONG* pDuration) {
  if (!pDuration) return E_POINTER;
  *pDuration = FSplitter->FDurationPos;
  return S_OK;
}

HRESULT TMultiOutputPin::GetStopPosition(LONGLONG* pStop) {
  if (!pStop) return E_POINTER;
  *pStop = FSplitter->FrtStop;
  return S_OK;
}

// Matches kSeekingCaps, which does not claim that the current position can be read.
HRESULT TMultiOutputPin::GetCurrentPosition(LONGLONG*) { return E_NOTIMPL; }

HRESULT TMultiOutputPin::ConvertTimeFormat(LONGLONG*, const GUID*, LONGLONG, const GUID*) { return E_NOTIMPL; }

HRESULT TMultiOutputPin::SetPositions(LONGLONG* pCurrent, DWORD dwCurrentFlags, LONGLONG* pStop, DWORD dwStopFlags) {
  // The filter does the seek for all its pins; this pin is passed so that it knows which one
  // asked.
  if (FSplitter->FUseSeek) return FSplitter->SetPositionsInternal(this, pCurrent, dwCurrentFlags, pStop, dwStopFlags);
  // Without seeking support the given positions are ignored, and the reset is allowed only while
  // stopped.
  if (!IsStopped()) return E_FAIL;
  // A reset: the next first sample defines time 0.
  FSplitter->FSeekStartPos = -1;
  FSplitter->DeliverBeginFlush(nullptr);
  FSplitter->DeliverEndFlush(nullptr);
  return S_OK;
}

HRESULT TMultiOutputPin::GetPositions(LONGLONG* pCurrent, LONGLONG* pStop) {
  if (pCurrent) *pCurrent = FSplitter->FrtCurrent;
  if (pStop) *pStop = FSplitter->FrtStop;
  return S_OK;
}

HRESULT TMultiOutputPin::GetAvailable(LONGLONG* pEarliest, LONGLONG* pLatest) {
  if (pEarliest) *pEarliest = 0;
  if (pLatest) *pLatest = FSplitter->FDurationPos;
  return S_OK;
}

HRESULT TMultiOutputPin::SetRate(double dRate) {
  // The negated test refuses zero, negative rates and NaN, so SoundEnd does not divide by them.
  // The rate belongs to the filter, so a change through one pin shows on the others.
  if (!(dRate > 0)) return E_INVALIDARG;
  FSplitter->FRate = dRate;
  return S_OK;
}

HRESULT TMultiOutputPin::GetRate(double* pdRate) {
  if (!pdRate) return E_POINTER;
  *pdRate = FSplitter->FRate;
  return S_OK;
}

HRESULT TMultiOutputPin::GetPreroll(LONGLONG* pllPreroll) {
  if (!pllPreroll) return E_POINTER;
  *pllPreroll = 0;
  return S_OK;
}
