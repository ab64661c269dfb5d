/*
 * Streams a raw AC-3, E-AC-3 or DTS file as samples that each hold a fixed run of bytes. Load
 * opens the file and reads the format, from which the duration, buffer size and media types
 * follow. Once the worker thread runs, FillBuffer turns the current time position into a file
 * offset, adds DVD headers if the connected type needs them, and stamps the times. Seeking changes
 * go through Restart, which flushes and starts the thread again from FStartPos.
 */
#include "sources/ac3dts/Ac3DtsSource.h"

#include <algorithm>
#include <cstring>
#include "platform/com/ComApi.h"
#include "platform/dshow/FormatBlocks.h"
#include "platform/dshow/MediaGuids.h"
#include "platform/vcl/HandleStream.h"
#include "sources/ac3dts/DvdAudioHeaders.h"

namespace {

void waveFormat(TBCMediaType& mt, WORD tag, const TAc3DtsFormat& f, WORD channels, WORD align) {
  WAVEFORMATEX w{};
  w.wFormatTag = tag;
  w.nChannels = channels;
  w.nSamplesPerSec = DWORD(f.samplesPerSec);
  w.nAvgBytesPerSec = DWORD(f.avgBytesPerSec);
  w.nBlockAlign = align;
  mt.SetFormatType(&FORMAT_WaveFormatEx);
  mt.SetFormat(reinterpret_cast<const BYTE*>(&w), sizeof w);
}

}  // namespace

TAC3DTSStreamPin::TAC3DTSStreamPin(TAC3DTSSource* pms) : TBCSeekingStream("AC3DTS Stream", nullptr, pms, QStringLiteral("AC3DTS Pin")) {
  // With a stop position of zero, FillBuffer ends the stream at once until a file is loaded.
  FDurationPos = FStopPos = 0;
}

TAC3DTSStreamPin::~TAC3DTSStreamPin() = default;

bool TAC3DTSStreamPin::Load(const QString& FileName) {
  // The previous file is released first, so a failed open leaves no stream behind. TFileStream
  // reports failure by throwing, which is turned into false here.
  FStream.reset();
  try {
    FStream = std::make_unique<TFileStream>(FileName, fmOpenRead | fmShareDenyNone);
  } catch (...) {
    FStream.reset();
    return false;
  }
  return ParseHeader();
}

bool TAC3DTSStreamPin::ParseHeader() {
  if (!FStream) return false;
  std::uint8_t head[16] = {};
  const int n = FStream->Read(head, sizeof head);
  // Both values are divisors in SetDurationFromSize and FillBuffer, so a zero must not get past
  // this point.
  if (!ParseAc3DtsHeader(head, n, FFormat) || FFormat.bytesPerFrame <= 0 || FFormat.avgTimePerFrame <= 0) return false;
  FnFileOffset = 0;
  SetDurationFromSize();
  return true;
}

void TAC3DTSStreamPin::SetDurationFromSize() {
  const std::int64_t size = std::max<std::int64_t>(0, FStream->GetSize() - FnFileOffset);
  // Multiplying before dividing counts a partial last run. With runs of 4608 bytes and 960000
  // units, a file of 4608000 bytes lasts 960000000 units, or 96 seconds.
  FDurationPos = FStopPos = FFormat.avgTimePerFrame * size / FFormat.bytesPerFrame;
}

HRESULT TAC3DTSStreamPin::GetMediaType(int iPosition, TBCMediaType* pmt) {
  if (!pmt) return E_POINTER;
  if (iPosition < 0) return E_INVALIDARG;
  TBCAutoLock lock(FFilter->FilterLock());
  const bool waveDts = FFormat.subtype == MEDIASUBTYPE_WAVE_DTS;
  // DTS from a WAVE file has two forms, one for each subtype; other streams have six.
  if (iPosition >= (waveDts ? 2 : 6)) return VFW_S_NO_MORE_ITEMS;
  *pmt = TBCMediaType();
  pmt->SetTemporalCompression(false);
  pmt->SetSampleSize(ULONG(FFormat.bytesPerFrame));
  if (waveDts) {
    pmt->SetType(&MEDIATYPE_Audio);
    pmt->SetSubtype(iPosition == 0 ? &MEDIASUBTYPE_WAVE_DTS : &MEDIASUBTYPE_WAVE_DTS_ALT);
    waveFormat(*pmt, 8, FFormat, WORD(FFormat.channels), 0);
    return S_OK;
  }
  if (iPosition == 5) {
    const GUID sub = FourCCGuid(DWORD(FFormat.formatTag));
    pmt->SetType(&MEDIATYPE_Audio);
    pmt->SetSubtype(&sub);
    waveFormat(*pmt, FFormat.formatTag, FFormat, 2, 1);
    return S_OK;
  }
  static const GUID* majors[5] = {&MEDIATYPE_Audio, &MEDIATYPE_MPEG2_PES, &MEDIATYPE_MPEG2_PES,
                                  &MEDIATYPE_DVD_ENCRYPTED_PACK, &MEDIATYPE_DVD_ENCRYPTED_PACK};
  pmt->SetType(majors[iPosition]);
  pmt->SetSubtype(&FFormat.subtype);
  // Positions 1 and 3 offer the same major types as 2 and 4, but without a format block.
  if (iPosition == 0 || iPosition == 2 || iPosition == 4) waveFormat(*pmt, 1, FFormat, 6, 0);
  else pmt->SetFormatType(&FORMAT_None);
  return S_OK;
}

HRESULT TAC3DTSStreamPin::CheckMediaType(const AM_MEDIA_TYPE* pmt) {
  if (!pmt) return E_POINTER;
  // Any of the DVD forms, whatever their format block.
  const bool dvdMajor = pmt->majortype == MEDIATYPE_MPEG2_PES || pmt->majortype == MEDIATYPE_DVD_ENCRYPTED_PACK ||
                        pmt->majortype == MEDIATYPE_Audio;
  if (dvdMajor && (pmt->subtype == MEDIASUBTYPE_DOLBY_AC3 || pmt->subtype == MEDIASUBTYPE_DTS)) return S_OK;
  if (FFormat.subtype == MEDIASUBTYPE_WAVE_DTS && pmt->majortype == MEDIATYPE_Audio &&
      (pmt->subtype == MEDIASUBTYPE_WAVE_DTS || pmt->subtype == MEDIASUBTYPE_WAVE_DTS_ALT))
    return S_OK;
  return E_INVALIDARG;
}

HRESULT TAC3DTSStreamPin::DecideBufferSize(IMemAllocator* pAlloc, ALLOCATOR_PROPERTIES* pProps) {
  if (!pAlloc || !pProps) return E_POINTER;
  pProps->cBuffers = 8;
  // The buffer must hold a whole run plus the headers FillBuffer may put before it. FillBuffer
  // checks the real size again and ends the stream if a run does not fit.
  pProps->cbBuffer = FFormat.bytesPerFrame + 70;
  pProps->cbAlign = 1;
  pProps->cbPrefix = 0;
  ALLOCATOR_PROPERTIES actual{};
  pAlloc->SetProperties(pProps, &actual);
  return S_OK;
}

HRESULT TAC3DTSStreamPin::OnThreadCreate() {
  // Sample times count from zero at the segment's start, while FPosition is the place in the
  // file's time.
  FSampleTime = 0;
  FPosition = FStartPos;
  return TBCSeekingStream::OnThreadCreate();
}

HRESULT TAC3DTSStreamPin::OnThreadStartPlay() {
  FDiscontinuity = true;
  return DeliverNewSegment(FStartPos, FStopPos, FRateSeeking);
}

HRESULT TAC3DTSStreamPin::FillBuffer(IMediaSample* pSamp) {
  if (FDurationPos > 0 && (FStartPos >= FDurationPos || FStartPos >= FStopPos)) return S_FALSE;
  BYTE* p = nullptr;
  if (FPosition >= FStopPos || !pSamp || FAILED(pSamp->GetPointer(&p)) || !p || !FStream) return S_FALSE;
  // Rounds down to a whole run: position 2500000 with 960000 per run gives k = 2, so reading
  // starts at byte 9216 when a run is 4608 bytes.
  const std::int64_t k = FPosition / FFormat.avgTimePerFrame;
  const GUID major = CurrentMediaType().majortype;
  LONG header = 0;
  if (major == MEDIATYPE_DVD_ENCRYPTED_PACK || major == MEDIATYPE_MPEG2_PES)
    header = WriteDvdAudioHeaders(p, major == MEDIATYPE_DVD_ENCRYPTED_PACK, FFormat.bytesPerFrame, FFormat.streamId);
  // The allocator may have given less than asked: the run never goes past the buffer.
  const LONG room = pSamp->GetSize() - header;
  if (room < FFormat.bytesPerFrame) return S_FALSE;
  // The offset is computed afresh for each sample, so a changed FPosition needs no other step to
  // move the file.
  if (FStream->Seek(FnFileOffset + std::int64_t(FFormat.bytesPerFrame) * k, TSeekOrigin::soBeginning) < 0) return S_FALSE;
  // The last run of a file is usually shorter: it goes out as it is, not lost.
  const int got = FStream->Read(p + header, FFormat.bytesPerFrame);
  if (got <= 0) return S_FALSE;
  // A byte-swapped stream goes out in the decoders' order.
  if (FFormat.swapped)
    for (int i = 0; i + 1 < got; i += 2) std::swap(p[header + i], p[header + i + 1]);
  // The headers were written for a full run; a short one needs them again with the length really
  // read.
  if (got < FFormat.bytesPerFrame && header >= kDvdPesHeaderSize)
    WriteDvdAudioHeaders(p, major == MEDIATYPE_DVD_ENCRYPTED_PACK, got, FFormat.streamId);
  pSamp->SetActualDataLength(header + got);
  // A last run of 2304 bytes out of 4608 gets half the duration, 480000 instead of 960000.
  const std::int64_t duration = FFormat.avgTimePerFrame * got / FFormat.bytesPerFrame;
  // At rate 2.0 a sample at 960000 is stamped 480000 and lasts half as long.
  REFERENCE_TIME start = REFERENCE_TIME(double(FSampleTime) / FRateSeeking);
  REFERENCE_TIME stop = start + REFERENCE_TIME(double(duration) / FRateSeeking);
  pSamp->SetTime(&start, &stop);
  FSampleTime += FFormat.avgTimePerFrame;
  FPosition += FFormat.avgTimePerFrame;
  pSamp->SetSyncPoint(TRUE);
  // Marks the first sample after the thread starts playing, then clears the flag.
  if (std::exchange(FDiscontinuity, false)) pSamp->SetDiscontinuity(TRUE);
  return S_OK;
}

// Without a thread there is nothing to flush, and OnThreadCreate will take the new start.
// Otherwise the flush begins before Stop, so that a worker blocked in a delivery downstream is
// released and can end. The positions are reset while the worker is stopped, and Pause starts it
// again.
void TAC3DTSStreamPin::Restart() {
  if (!ThreadExists()) return;
  FFlushing = true;
  DeliverBeginFlush();
  Stop();
  DeliverEndFlush();
  FFlushing = false;
  FSampleTime = 0;
  FPosition = FStartPos;
  Pause();
}

HRESULT TAC3DTSStreamPin::ChangeStart() {
  FSampleTime = 0;
  FPosition = FStartPos;
  Restart();
  return S_OK;
}

HRESULT TAC3DTSStreamPin::ChangeStop() {
  // A stop still ahead needs no restart, since FillBuffer compares with FStopPos for each sample.
  if (FPosition >= FStopPos) Restart();
  return S_OK;
}

HRESULT TAC3DTSStreamPin::ChangeRate() {
  // Samples already queued carry times divided by the old rate, so they are flushed.
  Restart();
  return S_OK;
}

TAC3DTSSource::TAC3DTSSource(const QString& pName, REFCLSID clsid) : TBCFileSource(pName, clsid) {}

// Without a class id from the caller, each instance gets a random one.
TAC3DTSSource::TAC3DTSSource(const QString& pName) : TAC3DTSSource(pName, NewRandomGuid()) {}

bool TAC3DTSSource::LoadFile(const QString& FileName) {
  // The pin is created on the first load and reused by later ones, which just replace its file.
  if (!FOutput) FOutput = new TAC3DTSStreamPin(this);
  return FOutput->Load(FileName);
}
