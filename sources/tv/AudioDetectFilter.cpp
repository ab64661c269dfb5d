/*
 * Recognises MPEG audio and AC-3 by the first two bytes of a sample and attaches the new media
 * type to that sample when the format changes. Transform compares the type seen last with the one
 * announced last and acts only on a difference. put_MediaType sets the same field from outside, so
 * both work under FAudioLock.
 */
#include "sources/tv/AudioDetectFilter.h"

#include "platform/dshow/FormatBlocks.h"
#include "platform/dshow/MediaGuids.h"
#include "platform/dshow/MediaType.h"

TAudioDetectFilter::TAudioDetectFilter(REFCLSID clsid)
    : TBCTransInPlaceFilter("Audio Detect Filter", nullptr, clsid, nullptr, true) {}

HRESULT TAudioDetectFilter::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (riid == IAudioDetectFilter::iid) return GetInterface(static_cast<IAudioDetectFilter*>(this), ppv);
  return TBCTransInPlaceFilter::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT TAudioDetectFilter::put_MediaType(TAudioMediaType type) {
  std::lock_guard lock(FAudioLock);
  FMediaType = type;
  return S_OK;
}

HRESULT TAudioDetectFilter::Transform(IMediaSample* pSample) {
  BYTE* data = nullptr;
  if (FAILED(pSample->GetPointer(&data)) || !data) return S_OK;
  std::lock_guard lock(FAudioLock);
  if (pSample->GetActualDataLength() >= 2) {
    // FF FD counts as MPEG, 0B 77 as AC-3. Other bytes leave the last type standing, so a sample
    // that starts inside a frame changes nothing.
    if (data[0] == 0xFF && data[1] >= 0xE0) FMediaType = mtMP2;
    else if (data[0] == 0x0B && data[1] == 0x77) FMediaType = mtAC3;
  }
  // The fields start out different, so an MPEG stream is announced with its first sample.
  if (FMediaType == FCurrentType) return S_OK;
  FCurrentType = FMediaType;
  if (FCurrentType != mtMP2 && FCurrentType != mtAC3) return S_OK;
  TBCMediaType mt;
  mt.SetType(&MEDIATYPE_Audio);
  mt.SetFormatType(&FORMAT_WaveFormatEx);
  WAVEFORMATEX wf{};
  wf.nChannels = 2;
  wf.nSamplesPerSec = 48000;
  if (FCurrentType == mtMP2) {
    mt.SetSubtype(&MEDIASUBTYPE_MPEG2_AUDIO);
    wf.wFormatTag = 0x50;
    wf.nAvgBytesPerSec = 32000;
    wf.nBlockAlign = 768;
  } else {
    mt.SetSubtype(&MEDIASUBTYPE_DOLBY_AC3);
    wf.wFormatTag = 0x2000;
  }
  mt.SetFormat(reinterpret_cast<const BYTE*>(&wf), sizeof wf);
  if (OutputPin() && OutputPin()->QueryAccept(&mt) == S_OK) {
    pSample->SetMediaType(&mt);
    pSample->SetDiscontinuity(TRUE);
  }
  return S_OK;
}
