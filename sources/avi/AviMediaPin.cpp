/*
 * Takes chunks that a reader thread queued, copies them into media samples and stamps them with
 * times, sync and preroll marks. Data goes from AddSample through the queue to FillBuffer, and
 * WaitForRoom holds the reader back while the queue is full. A seek goes the other way:
 * SetPositions picks an index entry, leaves it in FFrameBak, FPrerollBak and FSeekPos, then raises
 * FSeekChanged, and RestartAtSeek makes those values current. FQueueLock guards the queue and its
 * byte count, while the index, which another thread may be extending, is read under the source's
 * FIndexLock.
 */
#include "sources/avi/AviMediaPin.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include "sources/avi/AviMediaSource.h"
#include "sources/avi/AviMediaType.h"
#include "sources/avi/AviThread.h"

namespace {

// Upper bound for a grown sample buffer. A chunk of 50 MiB would ask for 75 MiB, gets 64 MiB and
// still fits; one above 64 MiB is dropped by FillBuffer.
constexpr LONG kMaxSampleBytes = 64 * 1024 * 1024;
// Without data for about a second a pin ends its stream (outside a growing file).
constexpr std::size_t kMaxQueueBytes = 64 * 1024 * 1024;
constexpr auto kStarved = std::chrono::milliseconds(1010);

}  // namespace

TAVIMediaPin::TAVIMediaPin(TAVIMediaSource* pms, const QString& name, int slot)
    : TBCSeekingStream("AVIFilter", nullptr, pms, name), FSource(pms), FSlot(slot) {
  FDurationPos = FStartPos = FStopPos = 0;
}

// The reader is signalled and waited for before the data stream is released.
TAVIMediaPin::~TAVIMediaPin() {
  ClearQueue();
  Signal();
  StopReader();
  FDataStream.reset();
}

// The reference points into the source's list. Whoever reads the index through it takes FIndexLock
// first.
TAVIPlayableStream& TAVIMediaPin::Info() const { return FSource->FStreamInfo[std::size_t(FSlot)]; }

// Slot and header number differ once a stream without a pin comes earlier: a slot whose
// streamIndex is 2 uses FAVIsheader[2].
TStreamHeader& TAVIMediaPin::Header() const {
  return FSource->FWalk.FAVIsheader[std::size_t(FSource->FStreamInfo[std::size_t(FSlot)].streamIndex)];
}

// Takes ownership of the buffer, which is either queued or deleted here. Nothing limits the queue
// at this point; the reader has to call WaitForRoom for that.
void TAVIMediaPin::AddSample(TAVISampleBuffer* buffer) {
  {
    std::lock_guard<std::mutex> g(FQueueLock);
    // A seek is waiting for the reader: what it read before is not wanted.
    if (FSeekChanged) {
      delete buffer;
    } else {
      FQueueBytes += buffer->Data.size();
      FQueue.push_back(buffer);
    }
  }
  FQueueCond.notify_all();
}

// Also sets the sample time and the delivered count back to zero, so the early read-ahead in
// WaitForRoom applies again.
void TAVIMediaPin::ClearQueue() {
  {
    std::lock_guard<std::mutex> g(FQueueLock);
    for (TAVISampleBuffer* b : FQueue) delete b;
    FQueue.clear();
    FQueueBytes = 0;
    FSampleTime = 0;
    FOutQueueCount = 0;
  }
  FQueueCond.notify_all();
}

int TAVIMediaPin::QueueCount() {
  std::lock_guard<std::mutex> g(FQueueLock);
  return int(FQueue.size());
}

// The wait ends at limit, not below it: with a limit of 10 a reader waits at 11 buffers and goes
// on at 10. A pending seek ends it too, since the reader must be free to take the seek over.
void TAVIMediaPin::WaitForRoom(std::size_t limit, bool afterThree, TAVIThread* reader) {
  std::unique_lock<std::mutex> lock(FQueueLock);
  FQueueCond.wait(lock, [&] {
    if (reader->Terminated() || FSeekChanged || FExitStop) return true;
    if (FQueue.size() <= limit) return true;
    // Before a pin's first samples the one reader reads on, within a memory bound.
    return afterThree && FOutQueueCount <= 2 && FQueueBytes <= kMaxQueueBytes;
  });
}

// The flags are set without the mutex. Passing through it once makes sure that a waiter which has
// just tested them is already asleep when the notification comes, so the wake-up isn't lost.
void TAVIMediaPin::Signal() {
  { std::lock_guard<std::mutex> g(FQueueLock); }
  FQueueCond.notify_all();
}

void TAVIMediaPin::StopReader() {
  if (!FReaderThread) return;
  FReaderThread->Terminate();
  Signal();
  FReaderThread->WaitFor();
  FReaderThread.reset();
}

HRESULT TAVIMediaPin::DecideBufferSize(IMemAllocator* Alloc, ALLOCATOR_PROPERTIES* propInputRequest) {
  if (!Alloc || !propInputRequest) return E_POINTER;
  // An FBufferSize of 0 becomes 500000, so the single buffer holds 1000000 bytes; the largest
  // request is 10000000.
  FBufferSize = std::clamp(FBufferSize, 500000, 5000000);
  propInputRequest->cBuffers = 1;
  propInputRequest->cbBuffer = 2 * FBufferSize;
  propInputRequest->cbAlign = 1;
  propInputRequest->cbPrefix = 0;
  ALLOCATOR_PROPERTIES actual{};
  return Alloc->SetProperties(propInputRequest, &actual);
}

HRESULT TAVIMediaPin::GetDeliveryBuffer(IMediaSample** ppSample, REFERENCE_TIME* pStartTime,
                                        REFERENCE_TIME* pEndTime, DWORD dwFlags) {
  if (FGrowTo > 0) {
    // A chunk larger than the samples: the buffers grow to hold it and half as much again.
    IMemAllocator* alloc = PeekAllocator();
    ALLOCATOR_PROPERTIES props{}, actual{};
    // Assumed failed until the allocator reports enough room. Otherwise FillBuffer would ask for
    // growth again and again for the same chunk instead of dropping it.
    FGrowFailed = true;
    if (alloc && SUCCEEDED(alloc->GetProperties(&props))) {
      // An allocator doesn't accept new properties while committed. A chunk of 3000000 bytes then
      // asks for 4500000, and if that is refused the old size is put back before the commit.
      alloc->Decommit();
      const ALLOCATOR_PROPERTIES old = props;
      props.cbBuffer = LONG(std::min<std::size_t>(FGrowTo * 3 / 2, std::size_t(kMaxSampleBytes)));
      if (SUCCEEDED(alloc->SetProperties(&props, &actual))) FGrowFailed = actual.cbBuffer < LONG(FGrowTo);
      else alloc->SetProperties(const_cast<ALLOCATOR_PROPERTIES*>(&old), &actual);
      alloc->Commit();
    }
    FGrowTo = 0;
  }
  return TBCSeekingStream::GetDeliveryBuffer(ppSample, pStartTime, pEndTime, dwFlags);
}

HRESULT TAVIMediaPin::Inactive() {
  // Set before the base class stops the streaming thread, which may be sitting in WaitForBuffer
  // without a time limit.
  FDeactivating = true;
  Signal();
  const HRESULT hr = TBCSeekingStream::Inactive();
  FDeactivating = false;
  return hr;
}

bool TAVIMediaPin::WaitForBuffer() {
  // Fixed once on entry, so wake-ups that bring no buffer don't extend the wait.
  const auto deadline = std::chrono::steady_clock::now() + kStarved;
  std::unique_lock<std::mutex> lock(FQueueLock);
  for (;;) {
    // Tested before the pending seek, because that branch waits without limit and a stop or flush
    // must still get through.
    if (FSkipFrame || FDeactivating || FExitStop) return true;
    if (FSeekChanged) {
      // Until the reader has taken the seek over.
      FQueueCond.wait(lock);
      continue;
    }
    if (!FQueue.empty() || FIsEnded) return true;
    // After a seek, and while a growing file or download is waited for, without limit.
    if (FDiscontinuity || FSource->FWaitBreakFrame) {
      FQueueCond.wait(lock);
      continue;
    }
    if (FQueueCond.wait_until(lock, deadline) == std::cv_status::timeout) return false;
  }
}

HRESULT TAVIMediaPin::FillBuffer(IMediaSample* pSamp) {
  // The end flag alone isn't enough: chunks still queued are delivered first.
  if (FIsEnded && QueueCount() == 0) return S_FALSE;
  if (FDurationPos > 0 && (FStartPos >= FDurationPos || FStartPos >= FStopPos)) return S_FALSE;
  if (FSource->FIsStopped) return S_FALSE;
  for (;;) {
    WaitForBuffer();
    // A retry keeps the stream going, whereas S_FALSE ends it; a seek or flush must not look like
    // the end of the data.
    if (FSkipFrame || FSeekChanged || FDeactivating) return S_FILLBUFFER_RETRY;
    if (FExitStop) return S_FALSE;
    std::unique_ptr<TAVISampleBuffer> buffer;
    {
      std::lock_guard<std::mutex> g(FQueueLock);
      if (!FQueue.empty()) {
        if (LONG(FQueue.front()->Data.size()) > pSamp->GetSize()) {
          // The chunk stays at the front of the queue while GetDeliveryBuffer enlarges the
          // buffers, and the next call tries it again.
          if (!FGrowFailed) {
            FGrowTo = FQueue.front()->Data.size();
            return S_FILLBUFFER_RETRY;
          }
          // Still too large once the buffers have grown as far as they may: dropped.
          FGrowFailed = false;
          FQueueBytes -= FQueue.front()->Data.size();
          delete FQueue.front();
          FQueue.pop_front();
          FQueueCond.notify_all();
          continue;
        }
        buffer.reset(FQueue.front());
        FQueueBytes -= buffer->Data.size();
        FQueue.pop_front();
      }
    }
    FQueueCond.notify_all();
    if (!buffer) {
      // Starved, or at the end of the data.
      pSamp->SetSyncPoint(TRUE);
      pSamp->SetActualDataLength(0);
      return S_FALSE;
    }
    BYTE* out = nullptr;
    const LONG length = LONG(buffer->Data.size());
    if (SUCCEEDED(pSamp->GetPointer(&out)) && out && length > 0) std::memcpy(out, buffer->Data.data(), std::size_t(length));
    buffer.reset();
    // For a dropped frame the loop goes on to the next chunk with the same sample. The
    // discontinuity flag is taken after the loop, so it lands on a sample that is really
    // delivered.
    if (Stamp(pSamp, length)) break;
  }
  const bool discontinuity = FDiscontinuity.exchange(false);
  if (discontinuity) pSamp->SetDiscontinuity(TRUE);
  return S_OK;
}

bool TAVIMediaPin::Stamp(IMediaSample* pSamp, LONG length) {
  TBCAutoLock lock(&FDataLock);
  const TStreamHeader& sh = Header();
  // Keeps the FSumSize == 0 test below from marking video frames as sync points; for audio it
  // marks the first chunk after a seek.
  if (IsVideo()) FSumSize = 1;
  pSamp->SetActualDataLength(length);
  bool sync = false, entryKey = false;
  int count = 0;
  {
    std::lock_guard<std::mutex> g(FSource->FIndexLock);
    const std::vector<TAVIIndexEntry>& index = Info().index;
    count = int(index.size());
    if (FFrameNumber >= 0 && FFrameNumber < count) entryKey = index[std::size_t(FFrameNumber)].KeyFrame;
    if (FFrameNumber >= count) FSumSize = Info().totalSize;
  }
  if (FFrameNumber >= count) sync = false;
  else if (FFrameNumber == 0 || FSumSize == 0) sync = true;
  else if (FFrameNumber < FPrerollNum) sync = false;
  else sync = entryKey;
  const std::int64_t r = sh.SHeader.dwRate, s = sh.SHeader.dwScale;
  // FDifferTime is how far the seek's target lies inside its entry. At 25 frames a second a seek
  // to 10100000 lands on frame 25 at 10000000, so that frame runs from -100000 to 300000.
  REFERENCE_TIME start = FSampleTime - FDifferTime;
  if (FPrerollNum > FFrameNumber) {
    // A picture between the key frame and the seek's target: decoded, not shown, untimed. It
    // takes its own entry, so that the key-frame marks of what follows stay in step.
    pSamp->SetPreroll(TRUE);
    pSamp->SetSyncPoint(entryKey || FFrameNumber == 0 ? TRUE : FALSE);
    pSamp->SetTime(nullptr, nullptr);
    pSamp->SetMediaTime(nullptr, nullptr);
    ++FFrameNumber;
    return true;
  }
  FPrerollNum = -1;
  const bool extensible = sh.IsAudio() && sh.Format.size() >= 2 && (sh.Format[0] | sh.Format[1] << 8) == 0xFFFE;
  if (sh.IsAudio()) {
    // A block alignment of 0 counts bytes.
    if (FWaveBlock == 0) FWaveBlock = std::max(1, sh.BlockAlign());
    FSumSize += RoundToBlocks(length, FWaveBlock);
    // Worked out from the running byte total, so rounding errors don't add up. With a block of 4,
    // rate 44100 and scale 1, a total of 176400 bytes gives 10000000, one second.
    if (r > 0) FSampleTime = ((10000000 * FSumSize + FWaveBlock / 2) / FWaveBlock * s + r / 2) / r;
  } else if (r > 0) {
    // One frame's length, rounded to the nearest unit: rate 30000 and scale 1001 add 333667.
    FSampleTime += (10000000 * s + r / 2) / r;
  }
  REFERENCE_TIME stop = FSampleTime - FDifferTime;
  if (extensible) pSamp->SetTime(nullptr, nullptr);
  else pSamp->SetTime(&start, &stop);
  pSamp->SetMediaTime(nullptr, nullptr);
  pSamp->SetPreroll(FALSE);
  pSamp->SetSyncPoint(sync ? TRUE : FALSE);
  ++FFrameNumber;
  // A dropped frame: nothing to show, but its time stays in the time line.
  if (IsVideo() && length == 0) return false;
  ++FOutQueueCount;
  return true;
}

HRESULT TAVIMediaPin::GetMediaType(TBCMediaType* pMediaType) {
  if (!pMediaType) return E_POINTER;
  std::vector<TAVIIndexEntry> index;
  {
    std::lock_guard<std::mutex> g(FSource->FIndexLock);
    // Copied so that FIndexLock is free again before FDataLock is taken; Stamp takes them in the
    // opposite order, and holding both here could deadlock.
    index = Info().index;
  }
  TBCAutoLock lock(&FDataLock);
  BuildAviMediaType(Header(), FSource->FWalk.FAVImheader, index, *pMediaType);
  return S_OK;
}

HRESULT TAVIMediaPin::CheckMediaType(const AM_MEDIA_TYPE* pmt) {
  if (!pmt) return E_POINTER;
  TBCMediaType mine;
  if (FAILED(GetMediaType(&mine))) return E_FAIL;
  return mine.majortype == pmt->majortype && mine.subtype == pmt->subtype && mine.formattype == pmt->formattype
             ? S_OK
             : E_FAIL;
}

HRESULT TAVIMediaPin::OnThreadStartPlay() { return DeliverNewSegment(FStartPos, FStopPos, FRateSeeking); }

HRESULT TAVIMediaPin::Notify(IBaseFilter*, Quality) { return E_NOTIMPL; }

void TAVIMediaPin::Restart() {
  if (!ThreadExists()) return;
  // Stays set until the thread runs again, so FillBuffer hands out no chunk during the flush and
  // restart.
  FSkipFrame = true;
  Signal();
  DeliverBeginFlush();
  // A streaming thread waiting for a buffer that downstream keeps (a switcher's idle input) is
  // freed by the decommit: it then takes the stop.
  IMemAllocator* alloc = PeekAllocator();
  if (alloc) alloc->Decommit();
  Stop();
  DeliverEndFlush();
  if (alloc) alloc->Commit();
  Pause();
  FSkipFrame = false;
  Signal();
}

HRESULT TAVIMediaPin::ChangeStart() {
  FSampleTime = 0;
  Restart();
  FExitStop = false;
  return S_OK;
}

HRESULT TAVIMediaPin::ChangeStop() {
  if (!(FStopPos > 0 && FStartPos < FStopPos)) Restart();
  return S_OK;
}

HRESULT TAVIMediaPin::ChangeRate() {
  Restart();
  return S_OK;
}

HRESULT TAVIMediaPin::SetRate(double dRate) {
  FRateSeeking = dRate;
  Restart();
  return S_OK;
}

// FSumSize starts at zero because audio times after a seek count from the new entry.
void TAVIMediaPin::RestartAtSeek() {
  TBCAutoLock lock(&FDataLock);
  FFrameNumber = FFrameBak;
  FPrerollNum = FPrerollBak;
  FDiscontinuity = true;
  FSumSize = 0;
}

bool TAVIMediaPin::SeekTarget(LONGLONG t, int& target, LONGLONG& entryTime) {
  const TStreamHeader& sh = Header();
  const double f = sh.SHeader.dwScale ? double(sh.SHeader.dwRate) / double(sh.SHeader.dwScale) : 0.0;
  std::lock_guard<std::mutex> g(FSource->FIndexLock);
  const std::vector<TAVIIndexEntry>& index = Info().index;
  if (sh.IsAudio()) {
    const int a = sh.BlockAlign();
    // The target as a byte offset. With a block of 4 at 44100 blocks a second, one second is
    // 176400; with entries of 100000 bytes the sum first passes it at 200000, so entry 1 is chosen
    // and its time comes from the 100000 bytes before it.
    const std::int64_t wanted = std::int64_t(std::trunc(double(a) * f * double(t) / 10000000.0));
    std::int64_t sum = 0, before = 0;
    target = -1;
    for (std::size_t i = 0; i < index.size(); ++i) {
      if (sum > wanted) {
        target = std::max(0, int(i) - 1);
        before = i > 0 ? sum - index[i - 1].Size : 0;
        break;
      }
      sum += index[i].Size;
    }
    const bool indexDone = FSource->FIndexThread ? bool(FSource->FIndexThread->FIsDone) : true;
    // A target within 4 bytes of the end takes the last entry, but not while the index is still
    // growing, when the sum isn't yet the full length.
    if (target < 0 && !index.empty() && indexDone && std::llabs(sum - wanted) < 5) {
      target = int(index.size()) - 1;
      before = sum - index.back().Size;
    }
    if (target < 0) return false;
    entryTime = a > 0 && f > 0 ? LONGLONG(std::trunc(double(before) / a / f * 10000000.0 + 0.5)) : 0;
    return true;
  }
  // Not checked against the index here; SetPositions does that.
  target = int(std::trunc(double(t) * f / 10000000.0));
  entryTime = f > 0 ? LONGLONG(std::trunc(double(target) / f * 10000000.0 + 0.5)) : 0;
  return true;
}

HRESULT TAVIMediaPin::SetPositions(LONGLONG* pCurrent, DWORD dwCurrentFlags, LONGLONG* pStop, DWORD dwStopFlags) {
  const DWORD positioning = dwCurrentFlags & AM_SEEKING_PositioningBitsMask;
  if (positioning == AM_SEEKING_NoPositioning || !pCurrent)
    return TBCSeekingStream::SetPositions(pCurrent, dwCurrentFlags, pStop, dwStopFlags);
  // The first pin called raises the flag, so the pins it calls don't pass the seek on to their own
  // kind again.
  if (!FSource->FSeekCal.exchange(true)) {
    // The pins of the same kind follow.
    for (TAVIMediaPin* other : FSource->FPinList) {
      if (other == this || other->FCCString != FCCString) continue;
      LONGLONG current = *pCurrent, stop = pStop ? *pStop : 0;
      other->SetPositions(&current, dwCurrentFlags, pStop ? &stop : nullptr, dwStopFlags);
    }
    FSource->FSeekCal = false;
  }
  HRESULT hr = E_FAIL;
  const LONGLONG t = positioning == AM_SEEKING_RelativePositioning ? FStartPos + *pCurrent : *pCurrent;
  int target = -1;
  LONGLONG entryTime = 0;
  const bool found = SeekTarget(t, target, entryTime);
  if (found) FDifferTime = t - entryTime;
  int count = 0;
  {
    std::lock_guard<std::mutex> g(FSource->FIndexLock);
    count = int(Info().index.size());
  }
  // Without an entry in the index the result stays E_FAIL. With a single reader, a pin whose seek
  // is still pending is left alone, so the calls between pins below stop there.
  if (found && target >= 0 && target < count && (FSource->FUseMultiThread || !FSeekChanged)) {
    TBCAutoLock dataLock(&FSource->FDataLock);
    FSeekChanged = false;
    hr = TBCSeekingStream::SetPositions(pCurrent, dwCurrentFlags, pStop, dwStopFlags);
    {
      TBCAutoLock filterLock(FFilter->FilterLock());
      FPrerollBak = target;
      // Back to a key frame: at most 400 entries.
      int from = std::max(0, target - 400);
      {
        std::lock_guard<std::mutex> g(FSource->FIndexLock);
        const std::vector<TAVIIndexEntry>& index = Info().index;
        // For target 1000 with a key frame at 960, reading starts at 960 and entries 960 to 999
        // become preroll. If 1000 down to 601 hold no key frame, it starts at 600.
        for (int j = target; j >= std::max(0, target - 399); --j)
          if (j == 0 || index[std::size_t(j)].KeyFrame) {
            from = j;
            break;
          }
        FFrameBak = from;
        FSeekPos = index[std::size_t(from)].Position;
      }
    }
    // Raised only after the entry and its position are stored, because the reader picks them up
    // once it sees the flag.
    FSeekChanged = true;
    Signal();
    TAVIThread* reader = FSource->FUseMultiThread ? FReaderThread.get() : FSource->FSingleThread.get();
    if (reader) reader->Wake();
    ChangeStart();
    if (!FSource->FUseMultiThread)
      for (TAVIMediaPin* other : FSource->FPinList)
        if (other != this) other->SetPositions(pCurrent, dwCurrentFlags, pStop, dwStopFlags);
    ClearQueue();
  }
  FIsEnded = false;
  return hr;
}
