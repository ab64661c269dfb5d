/*
 * Turns the blocks of a decoder into timed samples and keeps two clocks for them, both in units of
 * 100 ns. startStream sets the range and clears the clocks, and FillBuffer then moves both on by
 * the length of each block. A change of start or rate goes through Restart, which moves the
 * decoder while no thread is decoding. FLock covers the decoder and the clocks, the filter's state
 * lock the format and the buffer setup.
 */
#include "sources/bass/BassPcmStream.h"
#include <algorithm>
#include "pipeline/dshowutil/PcmMediaType.h"

TBassPcmStream::TBassPcmStream(const char* ObjectName, HRESULT& hr, TBCSource* Filter, const QString& Name, int Buffers,
                               int BufferSize, bool EndAtZeroStop)
    : TBCSeekingStream(ObjectName, &hr, Filter, Name), FBuffers(Buffers), FBufferSize(BufferSize), FEndAtZeroStop(EndAtZeroStop) {}

void TBassPcmStream::startStream(std::int64_t Duration) {
  FRateSeeking = 1.0;
  FSeekingCaps = 55;
  FDurationPos = FStopPos = Duration;
  FStartPos = 0;
  FDiscontinuity = false;
  FSampleTime = FMediaTime = 0;
}

// Rounds down: 176400 bytes of 16-bit stereo at 44100 Hz give 10000000, one second. An unknown
// format gives 0 instead of dividing by zero.
std::int64_t TBassPcmStream::BytesToTime(std::int64_t n) const {
  if (!hasDecoder()) return 0;
  const TBassPcmFormat f = format();
  if (f.BytesPerSample <= 0 || f.Frequency <= 0 || f.Channels <= 0) return 0;
  return n * 10000000 / f.BytesPerSample / f.Frequency / f.Channels;
}

HRESULT TBassPcmStream::DecideBufferSize(IMemAllocator* pAlloc, ALLOCATOR_PROPERTIES* pProps) {
  if (!pAlloc || !pProps) return E_POINTER;
  TBCAutoLock l(FSourceFilter->StateLock());
  pProps->cBuffers = FBuffers;
  pProps->cbBuffer = FBufferSize;
  ALLOCATOR_PROPERTIES actual{};
  const HRESULT hr = pAlloc->SetProperties(pProps, &actual);
  if (FAILED(hr)) return hr;
  return actual.cbBuffer < FBufferSize ? E_FAIL : hr;
}

HRESULT TBassPcmStream::FillBuffer(IMediaSample* pSample) {
  TBCAutoLock l(&FLock);
  // A stop of 0 or less means no limit, unless FEndAtZeroStop is set.
  const bool more = FMediaTime < FStopPos || (FStopPos <= 0 && !FEndAtZeroStop);
  if (!hasDecoder() || !more) return S_FALSE;
  BYTE* data = nullptr;
  if (FAILED(pSample->GetPointer(&data)) || !data) return S_FALSE;
  const int n = decode(data, std::min<int>(FBufferSize, int(pSample->GetSize())));
  if (n <= 0) return S_FALSE;
  pSample->SetActualDataLength(n);
  const std::int64_t d = BytesToTime(n);
  // After a seek to 5 s the first sample starts at stream time 0 but at media time 50000000.
  REFERENCE_TIME start = FSampleTime, stop = FSampleTime + d;
  pSample->SetTime(&start, &stop);
  FSampleTime += d;
  LONGLONG mediaStart = FMediaTime, mediaStop = FMediaTime + d;
  pSample->SetMediaTime(&mediaStart, &mediaStop);
  FMediaTime += d;
  pSample->SetSyncPoint(TRUE);
  if (FDiscontinuity) {
    pSample->SetDiscontinuity(TRUE);
    FDiscontinuity = false;
  }
  return S_OK;
}

HRESULT TBassPcmStream::OnThreadStartPlay() {
  FDiscontinuity = true;
  return DeliverNewSegment(FStartPos, FStopPos, FRateSeeking);
}

HRESULT TBassPcmStream::GetMediaType(TBCMediaType* pmt) {
  if (!pmt || !hasDecoder()) return E_FAIL;
  TBCAutoLock l(FSourceFilter->StateLock());
  const TBassPcmFormat f = format();
  SetPcmMediaType(pmt, f.Channels, f.Frequency, f.BitsPerSample);
  return S_OK;
}

void TBassPcmStream::Restart() {
  if (!ThreadExists()) {
    TBCAutoLock l(&FLock);
    if (hasDecoder()) reposition(FStartPos);
    return;
  }
  // Flushing first frees a delivery that is blocked downstream, or Stop would wait for it. FLock
  // is not held here, because the thread needs it in FillBuffer before it can stop.
  DeliverBeginFlush();
  Stop();
  {
    TBCAutoLock l(&FLock);
    if (hasDecoder()) reposition(FStartPos);
  }
  // The flush must end before the thread runs again, or its new samples would be refused.
  DeliverEndFlush();
  Pause();
}

HRESULT TBassPcmStream::ChangeStart() {
  {
    TBCAutoLock l(&FLock);
    FSampleTime = 0;
    FMediaTime = FStartPos;
  }
  Restart();
  return S_OK;
}

HRESULT TBassPcmStream::ChangeRate() {
  {
    TBCAutoLock l(&FLock);
    if (FRateSeeking <= 0) {
      FRateSeeking = 1.0;
      return E_FAIL;
    }
  }
  Restart();
  return S_OK;
}
