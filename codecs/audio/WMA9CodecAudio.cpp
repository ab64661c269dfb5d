/*
 * Decodes Windows Media Audio to 16-bit PCM through a DMO created from a DLL. init fixes the input
 * and output types and makes the two media buffers, which live as long as the codec. decode feeds
 * one block and drain signals the end of input; both then let collect pull the output into the
 * caller's area.
 */
#include "codecs/audio/WMA9CodecAudio.h"

#include <algorithm>
#include <cstring>
#include "outside/wmdmo/WmaDecoderDmo.h"
#include "platform/dshow/FormatBlocks.h"
#include "platform/dshow/MediaBuffer.h"
#include "platform/dshow/MediaGuids.h"
#include "platform/dshow/MediaType.h"

// The object is released before its DLL, whose code that release runs. The two Release calls match
// the AddRef calls in init.
TWMA9CodecAudio::~TWMA9CodecAudio() {
  FDMO.Reset();
  if (FDMOHan) FreeDllObjectModule(FDMOHan);
  if (FOutputBuffer) FOutputBuffer->Release();
  if (FInputBuffer) FInputBuffer->Release();
}

bool TWMA9CodecAudio::init(const QString& dllName, std::uint32_t codecId, const AM_MEDIA_TYPE* mt) {
  // Two bytes fewer than WAVEFORMATEX are accepted, which allows a format without its cbSize
  // field.
  if ((codecId != 0x15007 && codecId != 0x15008) || !mt || mt->formattype != FORMAT_WaveFormatEx || !mt->pbFormat ||
      mt->cbFormat < sizeof(WAVEFORMATEX) - 2)
    return false;
  FDMOHan = CreateObjectFromDll(false, dllName, CLSID_CWMADecMediaObject, IMediaObject::iid,
                                reinterpret_cast<void**>(FDMO.ReleaseAndGetAddressOf()));
  if (!FDMO) return false;
  FDLLName = dllName;
  const auto* in = reinterpret_cast<const WAVEFORMATEX*>(mt->pbFormat);
  TBCMediaType input(*mt);
  TBCMediaType output(MEDIATYPE_Audio);
  output.SetSubtype(&MEDIASUBTYPE_PCM);
  output.SetFormatType(&FORMAT_WaveFormatEx);
  output.bFixedSizeSamples = TRUE;
  output.bTemporalCompression = FALSE;
  output.lSampleSize = mt->lSampleSize;
  WAVEFORMATEX wf{};
  wf.wFormatTag = 1;
  wf.nChannels = in->nChannels;
  wf.nSamplesPerSec = in->nSamplesPerSec;
  wf.wBitsPerSample = 16;
  wf.nBlockAlign = WORD(in->nChannels * 2);
  // Stereo at 44100 Hz gives a block of 4 bytes and 176400 bytes per second; the output buffer is
  // created with that figure, one second of PCM.
  wf.nAvgBytesPerSec = wf.nBlockAlign * wf.nSamplesPerSec;
  output.SetFormat(reinterpret_cast<const BYTE*>(&wf), sizeof wf);
  if (FAILED(FDMO->SetInputType(0, &input, 0)) || FAILED(FDMO->SetOutputType(0, &output, 0))) return false;
  // Zero channels or a zero rate would otherwise lead to an output buffer of no size.
  if (wf.nAvgBytesPerSec == 0) return false;
  FOutputBuffer = new TMediaBuffer(wf.nAvgBytesPerSec);
  FOutputBuffer->AddRef();
  FInputBuffer = new TMediaBuffer;
  FInputBuffer->AddRef();
  FChannel = in->nChannels;
  FSampleRate = std::int32_t(in->nSamplesPerSec);
  return true;
}

bool TWMA9CodecAudio::decode(IAudioDelever*, const std::uint8_t* src, std::uint32_t srcLength, std::uint8_t* dst,
                             std::uint32_t dstLength, std::int32_t& actualDstLength) {
  actualDstLength = 0;
  FFrameByte = 1024;
  if (!FDMO || !src || srcLength == 0) return true;
  FInputBuffer->Point(const_cast<BYTE*>(src), srcLength);
  // S_FALSE says the input was taken but there is nothing to output yet, so the call succeeds with
  // a length of 0.
  if (FDMO->ProcessInput(0, FInputBuffer, DMO_INPUT_DATA_BUFFERF_SYNCPOINT, 0, 0) == S_FALSE) return true;
  collect(dst, dstLength, actualDstLength);
  FInputBuffer->Point(nullptr, 0);
  return true;
}

bool TWMA9CodecAudio::drain(std::uint8_t* dst, std::uint32_t dstLength, std::int32_t& actualDstLength) {
  actualDstLength = 0;
  // Discontinuity tells the object that no further input belongs to this run, so it gives up what
  // it was holding back.
  if (FDMO && SUCCEEDED(FDMO->Discontinuity(0))) collect(dst, dstLength, actualDstLength);
  return true;
}

// Up to ten output buffers of what the object made, appended at dst.
void TWMA9CodecAudio::collect(std::uint8_t* dst, std::uint32_t dstLength, std::int32_t& actualDstLength) {
  for (int pass = 0; pass < 10; ++pass) {
    // The buffer is reused on each pass, so its length from the previous one has to be reset.
    FOutputBuffer->SetLength(0);
    DMO_OUTPUT_DATA_BUFFER out{FOutputBuffer, 0, 0, 0};
    DWORD status = 0;
    if (FDMO->ProcessOutput(0, 1, &out, &status) != S_OK) break;
    BYTE* bytes = nullptr;
    DWORD length = 0;
    FOutputBuffer->GetBufferAndLength(&bytes, &length);
    // Never past the caller's area.
    const DWORD room = dstLength - std::uint32_t(actualDstLength);
    const DWORD n = std::min(length, room);
    std::memcpy(dst + actualDstLength, bytes, n);
    actualDstLength += std::int32_t(n);
    FFrameByte = std::max<std::int32_t>(FFrameByte, std::int32_t(n));
    DWORD flags = 0;
    // Accepting input again means the object has no more output waiting. n < length means dst is
    // full: with 307200 bytes and two passes of 176400, the second copies 130800 and the loop
    // ends.
    if (FAILED(FDMO->GetInputStatus(0, &flags)) || (flags & DMO_INPUT_STATUSF_ACCEPT_DATA) || n < length) break;
  }
}
