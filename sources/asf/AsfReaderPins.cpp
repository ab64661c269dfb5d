// The ASF reader's output pins: the stream's one media type, the queue the runtime fills, the
// delivery thread that empties it downstream, and the seeking the filter answers.
#include <algorithm>
#include <cstring>
#include "platform/com/ComApi.h"
#include "platform/dshow/FormatBlocks.h"
#include "platform/dshow/MediaGuids.h"
#include "platform/dshow/MediaType.h"
#include "sources/asf/AsfReaderFilter.h"

namespace {

// Both limits count queued items, whatever their size in bytes or their length in time.
constexpr std::size_t kQueueLimit = 30;
constexpr std::size_t kStarvedLimit = 200;

}  // namespace

// A constructor has no result to return, so a failed query leaves the pin built with an empty
// media type. FIndex counts from 0 in the profile, while FStreamNumber is the runtime's own number
// for the stream; the two need not agree.
TASFOutputPin::TASFOutputPin(TASFSplitter* filter, int profileIndex, const QString& name)
    : TBCBaseOutputPin(QStringLiteral("ASF Out %1").arg(profileIndex + 1).toUtf8().constData(), filter,
                       filter->FilterLock(), nullptr, name),
      TFilterTimeSeeking(filter), FSplitter(filter), FIndex(profileIndex) {
  ComPtr<IWMProfile> profile;
  ComPtr<IWMStreamConfig> config;
  if (FAILED(filter->FReader->QueryInterface(IWMProfile::iid, reinterpret_cast<void**>(profile.ReleaseAndGetAddressOf()))) ||
      FAILED(profile->GetStream(DWORD(profileIndex), config.ReleaseAndGetAddressOf())) || !config)
    return;
  config->GetStreamNumber(&FStreamNumber);
  ComPtr<IWMMediaProps> props;
  DWORD size = 0;
  // The first call passes no buffer and only learns the size. The format block follows the
  // structure in the same memory, so the size varies by stream and is at least that of the
  // structure.
  if (FAILED(config->QueryInterface(IWMMediaProps::iid, reinterpret_cast<void**>(props.ReleaseAndGetAddressOf()))) ||
      FAILED(props->GetMediaType(nullptr, &size)) || size < sizeof(WM_MEDIA_TYPE))
    return;
  std::vector<BYTE> buffer(size, 0);
  if (FAILED(props->GetMediaType(reinterpret_cast<WM_MEDIA_TYPE*>(buffer.data()), &size))) return;
  FMediaType = TBCMediaType(*reinterpret_cast<const WM_MEDIA_TYPE*>(buffer.data()));
  if (FMediaType.majortype == MEDIATYPE_Audio) {
    // Audio and video are counted apart, so a file's third stream may become "Audio 2". A stream
    // of another kind keeps the name passed in and index 0.
    FStreamIndex = ++filter->FAudioPinNum;
    SetName(QStringLiteral("Audio %1").arg(FStreamIndex));
  } else if (FMediaType.majortype == MEDIATYPE_Video) {
    FStreamIndex = ++filter->FVideoPinNum;
    FIsVideo = true;
    SetName(QStringLiteral("Video %1").arg(FStreamIndex));
  }
}

TASFOutputPin::~TASFOutputPin() {
  if (FThread.ThreadExists()) {
    // The exit request has to come before Close, which waits for the thread to end.
    Request(ASF_EXIT);
    FThread.Close();
  }
  ClearQueue();
}

void TASFOutputPin::SetName(const QString& name) { FName = name; }

HRESULT TASFOutputPin::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  if (riid == IMediaSeeking::iid) return GetInterface(static_cast<IMediaSeeking*>(this), ppv);
  return TBCBaseOutputPin::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT TASFOutputPin::CheckMediaType(const AM_MEDIA_TYPE* pmt) {
  if (!pmt) return E_POINTER;
  return MediaTypesEqual(*pmt, FMediaType) ? S_OK : E_INVALIDARG;
}

HRESULT TASFOutputPin::GetMediaType(int iPosition, TBCMediaType* pMediaType) {
  if (!pMediaType) return E_POINTER;
  if (iPosition < 0) return E_INVALIDARG;
  if (iPosition > 0) return VFW_S_NO_MORE_ITEMS;
  *pMediaType = FMediaType;
  return S_OK;
}

HRESULT TASFOutputPin::DecideBufferSize(IMemAllocator* pAlloc, ALLOCATOR_PROPERTIES* pProps) {
  if (!pAlloc || !pProps) return E_POINTER;
  // Takes the largest of the estimates that apply, with 64 KB as the floor. DeliverItem enlarges
  // the buffer if a sample still does not fit.
  LONG size = std::max<LONG>(LONG(FMediaType.lSampleSize) * 2, 0x10000);
  if (FMediaType.formattype == FORMAT_WaveFormatEx && FMediaType.cbFormat >= sizeof(WAVEFORMATEX))
    size = std::max<LONG>(size, LONG(reinterpret_cast<const WAVEFORMATEX*>(FMediaType.pbFormat)->nAvgBytesPerSec * 2));
  const BITMAPINFOHEADER* bih = nullptr;
  if (FMediaType.formattype == FORMAT_VideoInfo && FMediaType.cbFormat >= sizeof(VIDEOINFOHEADER))
    bih = &reinterpret_cast<const VIDEOINFOHEADER*>(FMediaType.pbFormat)->bmiHeader;
  else if (FMediaType.formattype == FORMAT_VideoInfo2 && FMediaType.cbFormat >= sizeof(VIDEOINFOHEADER2))
    bih = &reinterpret_cast<const VIDEOINFOHEADER2*>(FMediaType.pbFormat)->bmiHeader;
  // Bits divided by 4 make twice the bytes of an uncompressed frame: 1920 x 1080 at 24 bits gives
  // 12,441,600. The height is negative for top-down images, hence abs.
  if (bih) size = std::max<LONG>(size, LONG(std::int64_t(bih->biWidth) * std::abs(bih->biHeight) * bih->biBitCount / 4));
  // With a single buffer, GetDeliveryBuffer waits until downstream has released the previous
  // sample.
  pProps->cBuffers = 1;
  pProps->cbBuffer = size;
  if (pProps->cbAlign <= 0) pProps->cbAlign = 1;
  ALLOCATOR_PROPERTIES actual{};
  const HRESULT hr = pAlloc->SetProperties(pProps, &actual);
  if (FAILED(hr)) return hr;
  return actual.cbBuffer < size ? E_FAIL : S_OK;
}

HRESULT TASFOutputPin::Active() {
  TBCAutoLock lock(FFilter->FilterLock());
  const HRESULT hr = TBCBaseOutputPin::Active();
  if (FAILED(hr) || !IsConnected()) return hr;
  if (!FThread.ThreadExists()) FThread.Create();
  Request(ASF_RUN);
  return hr;
}

// FRequested is raised before the base class decommits the allocator. GetDeliveryBuffer then
// fails, and the loop leaves at its next wait; without the flag it would go on taking items off
// the queue and losing each one.
HRESULT TASFOutputPin::Inactive() {
  TBCAutoLock lock(FFilter->FilterLock());
  // Decommitted first: a delivery thread waiting for a buffer then takes the request.
  FRequested = true;
  FSplitter->QueueChanged();
  const HRESULT hr = TBCBaseOutputPin::Inactive();
  if (FThread.ThreadExists()) {
    Request(ASF_EXIT);
    FThread.Close();
  }
  return hr;
}

// The delivery thread may be waiting on the queue instead of in GetRequest, so the flag and the
// wake-up must precede CallWorker, which blocks until the thread replies.
void TASFOutputPin::Request(DWORD request) {
  FRequested = true;
  FSplitter->QueueChanged();
  FThread.CallWorker(request);
}

// FFlushing ends DeliverLoop, and the changed FhrDeliver frees a reader held in QueuePacket by a
// full queue. The peer is flushed before the request because the thread may be blocked inside
// Deliver, where it could not answer.
HRESULT TASFOutputPin::DeliverBeginFlush() {
  FFlushing = true;
  FhrDeliver = S_FALSE;
  FSplitter->QueueChanged();
  HRESULT hr = S_OK;
  if (IPin* peer = GetConnected()) hr = peer->BeginFlush();
  if (FThread.ThreadExists()) Request(ASF_FLUSH);
  return hr;
}

HRESULT TASFOutputPin::DeliverEndFlush() {
  HRESULT hr = S_OK;
  if (IPin* peer = GetConnected()) hr = peer->EndFlush();
  ClearQueue();
  FhrDeliver = S_OK;
  FFlushing = false;
  if (!FThread.ThreadExists()) return S_FALSE;
  // Asked for last: with FFlushing still raised, DeliverLoop would return at once.
  Request(ASF_RUN);
  return hr;
}

HRESULT TASFOutputPin::DeliverNewSegment(REFERENCE_TIME tStart, REFERENCE_TIME tStop, double dRate) {
  if (FFlushing) return S_FALSE;
  FrtStart = tStart;
  return TBCBaseOutputPin::DeliverNewSegment(tStart, tStop, dRate);
}

bool TASFOutputPin::QueuePacket(std::unique_ptr<TASFQueueItem> item, LONGLONG receivedAt) {
  std::unique_lock<std::mutex> lock(FSplitter->FQueueLock);
  // Room: below 30 items, or up to 200 while another pin starves; never while flushing or stopped.
  FSplitter->FQueueCond.wait(lock, [&] {
    // The end marker is queued even when the queue is full.
    if (item->EndOfStream || !FSplitter->FReadyData) return true;
    // Read directly, since QueueLength would lock FQueueLock a second time on this thread.
    const std::size_t n = FDataList.size();
    if (n < kQueueLimit || FhrDeliver != S_OK || FSplitter->IsStopped()) return true;
    // Starting from the running state means that a paused filter also gets the higher limit, even
    // when every pin holds data.
    bool all = FSplitter->State() == State_Running;
    for (TASFOutputPin* pin : FSplitter->FpOutputs)
      if (pin->IsConnected() && pin->FDataList.empty()) all = false;
    return !all && n < kStarvedLimit;
  });
  // A sample that comes after the reader was stopped is not wanted.
  if (!item->EndOfStream && !FSplitter->FReadyData) return false;
  if (receivedAt >= 0) FSplitter->FrtStart = receivedAt;
  FDataList.push_back(std::move(item));
  lock.unlock();
  // One condition serves readers and delivery threads alike, so waking a single waiter could pick
  // the wrong one.
  FSplitter->FQueueCond.notify_all();
  return true;
}

void TASFOutputPin::ClearQueue() {
  {
    std::lock_guard<std::mutex> g(FSplitter->FQueueLock);
    FDataList.clear();
  }
  FSplitter->FQueueCond.notify_all();
}

std::size_t TASFOutputPin::QueueLength() {
  std::lock_guard<std::mutex> g(FSplitter->FQueueLock);
  return FDataList.size();
}

DWORD TASFOutputPin::TOutputThread::ThreadProc() {
  for (;;) {
    const DWORD request = GetRequest();
    // Cleared before any reply, so that the flag of a following request is not wiped out, and
    // before DeliverLoop, which would otherwise leave immediately.
    FOutput->FRequested = false;
    if (request == ASF_RUN) {
      FOutput->DeliverLoop();
    } else {
      Reply(S_OK);
      if (request == ASF_EXIT) return 0;
    }
  }
}

void TASFOutputPin::DeliverLoop() {
  // Replies before the loop starts, or the caller of Request would wait for as long as delivery
  // goes on.
  FThread.Reply(S_OK);
  FhrDeliver = S_OK;
  FDisconnected = true;
  FEndSent = false;
  REFERENCE_TIME lastStop = FSplitter->FrtNewStart;
  if (IPin* peer = GetConnected()) {
    peer->BeginFlush();
    peer->EndFlush();
  }
  for (;;) {
    std::unique_ptr<TASFQueueItem> item;
    {
      std::unique_lock<std::mutex> lock(FSplitter->FQueueLock);
      auto ended = [&] {
        // A duration of 0 or less never ends the stream here; only a queued end marker does.
        // FEndSent keeps an empty queue from satisfying this wait again and again.
        return FSplitter->FDurationPos > 0 && (lastStop >= FSplitter->FDurationPos || FSplitter->FEof) && !FEndSent;
      };
      FSplitter->FQueueCond.wait(lock, [&] {
        return FRequested || FFlushing || (FSplitter->FReadyData && !FDataList.empty()) || (FDataList.empty() && ended());
      });
      // Tested before an item is taken, so whatever is queued stays there until ClearQueue or the
      // next run.
      if (FRequested || FFlushing) return;
      if (!FDataList.empty()) {
        item = std::move(FDataList.front());
        FDataList.pop_front();
      } else {
        // The file's end has been reached and all it held delivered: the end, once.
        FEndSent = true;
        // Downstream is called without the lock, which the reader and the other pins need
        // meanwhile.
        lock.unlock();
        DeliverEndOfStream();
        continue;
      }
    }
    FSplitter->FQueueCond.notify_all();
    if (item->EndOfStream) {
      if (!FEndSent.exchange(true)) DeliverEndOfStream();
    } else {
      DeliverItem(*item, lastStop);
    }
  }
}

bool TASFOutputPin::DeliverItem(TASFQueueItem& item, REFERENCE_TIME& lastStop) {
  IMediaSample* sample = nullptr;
  if (FAILED(GetDeliveryBuffer(&sample, nullptr, nullptr, 0)) || !sample) return false;
  const LONG size = LONG(item.Data.size());
  if (sample->GetSize() < size) {
    // Larger than the buffers: they grow to hold it and half as much again.
    sample->Release();
    sample = nullptr;
    // The allocator refuses new properties while buffers are in use, so downstream is flushed to
    // give them back. A sample of 100,000 bytes then leads to a buffer of 150,000.
    if (IPin* peer = GetConnected()) {
      peer->BeginFlush();
      peer->EndFlush();
    }
    if (IMemAllocator* alloc = PeekAllocator()) {
      ALLOCATOR_PROPERTIES props{}, actual{};
      alloc->Decommit();
      alloc->GetProperties(&props);
      props.cbBuffer = size * 3 / 2;
      alloc->SetProperties(&props, &actual);
      alloc->Commit();
    }
    if (FAILED(GetDeliveryBuffer(&sample, nullptr, nullptr, 0)) || !sample) return false;
    // Measured again because the results of the allocator calls are not checked; a sample that
    // still does not fit is dropped.
    if (sample->GetSize() < size) {
      sample->Release();
      return false;
    }
  }
  BYTE* out = nullptr;
  sample->GetPointer(&out);
  if (out && size > 0) std::memcpy(out, item.Data.data(), std::size_t(size));
  sample->SetActualDataLength(size);
  lastStop = item.Stop;
  const double rate = FSplitter->FRate > 0 ? FSplitter->FRate : 1.0;
  // Times shrink as the rate grows: 20,000,000 to 20,400,000 at rate 2 becomes 10,000,000 to
  // 10,200,000. lastStop keeps the unscaled time for the comparison with the duration.
  REFERENCE_TIME start = REFERENCE_TIME(double(item.Start) / rate), stop = REFERENCE_TIME(double(item.Stop) / rate);
  sample->SetTime(&start, &stop);
  sample->SetMediaTime(nullptr, nullptr);
  sample->SetSyncPoint(item.SyncPoint ? TRUE : FALSE);
  // FDisconnected is cleared only after a delivery, so if the first sample of a run is dropped,
  // the next one carries the mark.
  sample->SetDiscontinuity(item.Discontinuity || FDisconnected ? TRUE : FALSE);
  // A negative start lies before the seek point: the sample is needed for decoding but not for
  // showing.
  sample->SetPreroll(item.Start < 0 ? TRUE : FALSE);
  Deliver(sample);
  sample->Release();
  FDisconnected = false;
  return true;
}

HRESULT TASFOutputPin::SetPositions(LONGLONG* pCurrent, DWORD dwCurrentFlags, LONGLONG* pStop, DWORD dwStopFlags) {
  if (!FSplitter->FUseSeek && pCurrent && (dwCurrentFlags & AM_SEEKING_PositioningBitsMask) && *pCurrent > 0) {
    // No usable index: only a stopped filter may start again from the beginning.
    if (!FSplitter->IsStopped()) return E_FAIL;
    FSplitter->FSeekStartPos = -1;
    // Every pin begins its flush before any ends it, so no pin restarts delivery while another has
    // yet to stop. The position asked for is not used.
    for (TASFOutputPin* pin : FSplitter->FpOutputs) pin->DeliverBeginFlush();
    for (TASFOutputPin* pin : FSplitter->FpOutputs) pin->DeliverEndFlush();
    return S_OK;
  }
  return FSplitter->SetPositionsInternal(this, pCurrent, dwCurrentFlags, pStop, dwStopFlags);
}
