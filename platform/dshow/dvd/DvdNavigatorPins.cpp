/*
 * Describes and delivers one DVD stream per pin: video, audio or sub-picture, as the kind given at
 * construction decides. The kind and the stream format in FFormat give the single media type a pin
 * offers, and a peer's type is checked against that same type. Between Active and Inactive a
 * connected pin owns an output queue. Packs, end of stream, flushes and new segments all go
 * through it, which keeps them in order with each other. Without a queue these calls do nothing.
 */
#include "platform/dshow/dvd/DvdNavigatorPins.h"

#include <cstring>
#include "platform/dshow/FormatBlocks.h"
#include "platform/dshow/MediaGuids.h"

TDvdNavPin::TDvdNavPin(TBCBaseFilter* filter, TBCCritSec* lock, HRESULT* phr, TDvdPinKind kind, const QString& name)
    : TBCBaseOutputPin("DvdNavPin", filter, lock, phr, name), FKind(kind) {
  // Until FFormat gets another subtype, an audio pin offers AC-3.
  FFormat.audioSubtype = MEDIASUBTYPE_DOLBY_AC3;
}

// Built afresh from FFormat on each call, so a changed format shows in the next offer and in the
// next CheckMediaType.
HRESULT TDvdNavPin::GetMediaType(int iPosition, TBCMediaType* mt) {
  if (iPosition < 0) return E_INVALIDARG;
  if (iPosition > 0) return VFW_S_NO_MORE_ITEMS;
  *mt = TBCMediaType();
  mt->majortype = MEDIATYPE_DVD_ENCRYPTED_PACK;
  mt->bFixedSizeSamples = FALSE;
  mt->lSampleSize = 0;
  switch (FKind) {
    case TDvdPinKind::Video: {
      mt->subtype = MEDIASUBTYPE_MPEG2_VIDEO;
      mt->formattype = FORMAT_MPEG2Video;
      auto* v = reinterpret_cast<MPEG2VIDEOINFO*>(mt->AllocFormatBuffer(sizeof(MPEG2VIDEOINFO)));
      if (!v) return E_OUTOFMEMORY;
      std::memset(v, 0, sizeof(*v));
      v->hdr.rcSource = {0, 0, FFormat.width, FFormat.height};
      v->hdr.rcTarget = v->hdr.rcSource;
      v->hdr.AvgTimePerFrame = FFormat.frameTime;
      v->hdr.dwPictAspectRatioX = DWORD(FFormat.aspectX);
      v->hdr.dwPictAspectRatioY = DWORD(FFormat.aspectY);
      v->hdr.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
      v->hdr.bmiHeader.biWidth = FFormat.width;
      v->hdr.bmiHeader.biHeight = FFormat.height;
      v->dwProfile = 4;  // main profile, main level
      v->dwLevel = 8;
      break;
    }
    case TDvdPinKind::Audio: {
      mt->subtype = FFormat.audioSubtype;
      mt->formattype = FORMAT_WaveFormatEx;
      auto* w = reinterpret_cast<WAVEFORMATEX*>(mt->AllocFormatBuffer(sizeof(WAVEFORMATEX)));
      if (!w) return E_OUTOFMEMORY;
      std::memset(w, 0, sizeof(*w));
      w->wFormatTag = FFormat.audioTag;
      w->nChannels = WORD(FFormat.channels);
      w->nSamplesPerSec = DWORD(FFormat.sampleRate);
      w->wBitsPerSample = WORD(FFormat.bits);
      // Bytes for one sample of all channels: 2 channels of 16 bits give 4, which at 48000 Hz
      // makes 192000 bytes per second.
      w->nBlockAlign = WORD(FFormat.channels * FFormat.bits / 8);
      w->nAvgBytesPerSec = w->nSamplesPerSec * w->nBlockAlign;
      break;
    }
    case TDvdPinKind::SubPicture:
      mt->subtype = MEDIASUBTYPE_DVD_SUBPICTURE;
      mt->formattype = GUID_NULL;
      break;
  }
  return S_OK;
}

// The format block is not compared, so a peer that names another picture size or sample rate is
// still accepted.
HRESULT TDvdNavPin::CheckMediaType(const AM_MEDIA_TYPE* pmt) {
  if (!pmt) return E_POINTER;
  TBCMediaType mine;
  if (GetMediaType(0, &mine) != S_OK) return E_FAIL;
  return pmt->majortype == mine.majortype && pmt->subtype == mine.subtype ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT TDvdNavPin::DecideBufferSize(IMemAllocator* pAlloc, ALLOCATOR_PROPERTIES* pProps) {
  // Enough packs of video to cover the sound the audio renderer takes in before it starts.
  pProps->cBuffers = std::max<LONG>(pProps->cBuffers, FKind == TDvdPinKind::Video ? 512 : FKind == TDvdPinKind::Audio ? 96 : 32);
  pProps->cbBuffer = std::max<LONG>(pProps->cbBuffer, 2048);
  pProps->cbAlign = std::max<LONG>(pProps->cbAlign, 1);
  ALLOCATOR_PROPERTIES actual{};
  const HRESULT hr = pAlloc->SetProperties(pProps, &actual);
  if (FAILED(hr)) return hr;
  // A whole DVD pack of 2048 bytes has to fit in one sample, since DeliverPack cuts off what does
  // not.
  return actual.cbBuffer < 2048 ? E_FAIL : S_OK;
}

HRESULT TDvdNavPin::Active() {
  HRESULT hr = TBCBaseOutputPin::Active();
  // An unconnected pin starts without a queue, and its stream's packs are dropped with S_FALSE.
  if (FAILED(hr) || !IsConnected()) return hr;
  FQueue = std::make_unique<TBCOutputQueue>(GetConnected(), &hr, false, true, 1, false, 0, 0);
  return hr;
}

HRESULT TDvdNavPin::Inactive() {
  FQueue.reset();
  return TBCBaseOutputPin::Inactive();
}

// A negative start means the pack has no time of its own: the sample then goes out untimed and not
// as a sync point.
HRESULT TDvdNavPin::DeliverPack(const BYTE* pack, int length, REFERENCE_TIME start, bool discontinuity) {
  if (!FQueue) return S_FALSE;
  IMediaSample* sample = nullptr;
  HRESULT hr = GetDeliveryBuffer(&sample, nullptr, nullptr, 0);
  if (FAILED(hr) || !sample) return hr;
  BYTE* p = nullptr;
  sample->GetPointer(&p);
  const int n = std::min<int>(length, sample->GetSize());
  std::memcpy(p, pack, std::size_t(n));
  sample->SetActualDataLength(n);
  if (start >= 0) {
    // The pack's real duration is not known here, so the stop time is just one 100 ns unit later.
    REFERENCE_TIME stop = start + 1;
    sample->SetTime(&start, &stop);
    sample->SetSyncPoint(TRUE);
  } else {
    sample->SetTime(nullptr, nullptr);
    sample->SetSyncPoint(FALSE);
  }
  sample->SetDiscontinuity(discontinuity ? TRUE : FALSE);
  hr = FQueue->Receive(sample);  // the queue takes its own reference
  sample->Release();
  return hr;
}

void TDvdNavPin::QueueEndOfStream() {
  if (FQueue) FQueue->EOS();
}

void TDvdNavPin::QueueBeginFlush() {
  if (FQueue) FQueue->BeginFlush();
}

void TDvdNavPin::QueueEndFlush() {
  if (FQueue) FQueue->EndFlush();
}

void TDvdNavPin::QueueNewSegment(REFERENCE_TIME start) {
  // The segment is open-ended, with the largest 64-bit time as its stop, and runs at normal rate.
  if (FQueue) FQueue->NewSegment(start, 0x7FFFFFFFFFFFFFFFLL, 1.0);
}
