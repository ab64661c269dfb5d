#include "sources/bass/BassPcmStream.h"
#include <algorithm>
#include "platform/dshow/FormatBlocks.h"
#include "platform/dshow/MediaGuids.h"

namespace {
DWORD channelMask(int channels) {
  switch (channels) {
    case 1: return 0x4;
    case 2: return 0x3;
    case 3: return 0x7;
    case 4: return 0x33;
    case 5: return 0x37;
    case 6: return 0x3F;
    default: return 0;
  }
}
}  // namespace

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
  const bool more = FMediaTime < FStopPos || (FStopPos <= 0 && !FEndAtZeroStop);
  if (!hasDecoder() || !more) return S_FALSE;
  BYTE* data = nullptr;
  if (FAILED(pSample->GetPointer(&data)) || !data) return S_FALSE;
  const int n = decode(data, std::min<int>(FBufferSize, int(pSample->GetSize())));
  if (n <= 0) return S_FALSE;
  pSample->SetActualDataLength(n);
  const std::int64_t d = BytesToTime(n);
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
  pmt->InitMediaType();
  pmt->SetType(&MEDIATYPE_Audio);
  pmt->SetSubtype(&MEDIASUBTYPE_PCM);
  pmt->SetFormatType(&FORMAT_WaveFormatEx);
  pmt->SetSampleSize(ULONG(f.Channels * f.BytesPerSample));
  pmt->SetTemporalCompression(false);
  WAVEFORMATEXTENSIBLE x{};
  x.Format.nChannels = WORD(f.Channels);
  x.Format.nSamplesPerSec = DWORD(f.Frequency);
  x.Format.wBitsPerSample = WORD(f.BitsPerSample);
  x.Format.nBlockAlign = WORD(f.Channels * f.BytesPerSample);
  x.Format.nAvgBytesPerSec = x.Format.nSamplesPerSec * x.Format.nBlockAlign;
  if (f.Channels > 2 || f.BitsPerSample > 16) {
    x.Format.wFormatTag = WAVE_FORMAT_EXTENSIBLE;
    x.Format.cbSize = 22;
    x.Samples.wValidBitsPerSample = WORD(f.BitsPerSample);
    x.dwChannelMask = channelMask(f.Channels);
    x.SubFormat = KSDATAFORMAT_SUBTYPE_PCM;
    pmt->SetFormat(reinterpret_cast<const BYTE*>(&x), sizeof x);
  } else {
    x.Format.wFormatTag = 1;
    x.Format.cbSize = 0;
    pmt->SetFormat(reinterpret_cast<const BYTE*>(&x.Format), sizeof x.Format);
  }
  return S_OK;
}

void TBassPcmStream::Restart() {
  if (!ThreadExists()) {
    TBCAutoLock l(&FLock);
    if (hasDecoder()) reposition(FStartPos);
    return;
  }
  DeliverBeginFlush();
  Stop();
  {
    TBCAutoLock l(&FLock);
    if (hasDecoder()) reposition(FStartPos);
  }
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
