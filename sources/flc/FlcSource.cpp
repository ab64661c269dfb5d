/*
 * Plays an FLI or FLC file as one stream of 32-bit video. LoadFile makes the pin, and Load opens
 * the file, indexes its frames and clears the picture; FillBuffer turns the playing position into
 * a frame number, decodes up to it and writes the pixels through the palette into the sample.
 * FPicture and FnLastFrameNum belong together, because a delta frame is drawn over what the frame
 * before it left. Seeks and rate changes go through Restart.
 */
#include "sources/flc/FlcSource.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include "platform/com/ComApi.h"
#include "platform/dshow/FormatBlocks.h"
#include "platform/dshow/MediaGuids.h"
#include "platform/dshow/MediaType.h"
#include "platform/vcl/HandleStream.h"

namespace {

// The block's size is checked before the cast, so a short or unknown format gives null and
// FillBuffer ends the stream.
const BITMAPINFOHEADER* bitmapOf(const AM_MEDIA_TYPE& mt) {
  if (!mt.pbFormat) return nullptr;
  if (mt.formattype == FORMAT_VideoInfo && mt.cbFormat >= sizeof(VIDEOINFOHEADER))
    return &reinterpret_cast<const VIDEOINFOHEADER*>(mt.pbFormat)->bmiHeader;
  if (mt.formattype == FORMAT_VideoInfo2 && mt.cbFormat >= sizeof(VIDEOINFOHEADER2))
    return &reinterpret_cast<const VIDEOINFOHEADER2*>(mt.pbFormat)->bmiHeader;
  return nullptr;
}

// Turns media time into stream time: at rate 2 a frame of 400,000 units lasts 200,000.
REFERENCE_TIME scaled(std::int64_t t, double rate) { return REFERENCE_TIME(std::nearbyint(double(t) / rate)); }

}  // namespace

TFLCStreamPin::TFLCStreamPin(TFLCSource* pms) : TBCSeekingStream("FLC Stream", nullptr, pms, QStringLiteral("FLC Pin")) {
  FDurationPos = FStopPos = 0;
}

TFLCStreamPin::~TFLCStreamPin() = default;

HRESULT TFLCStreamPin::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  if (riid == IAMFilterMiscFlags::iid) return GetInterface(static_cast<IAMFilterMiscFlags*>(this), ppv);
  return TBCSeekingStream::NonDelegatingQueryInterface(riid, ppv);
}

bool TFLCStreamPin::Load(const QString& FileName) {
  // The old file and index go first, so a failed load cannot leave the previous animation playing.
  Fflic.reset();
  Fframes.clear();
  try {
    Fflic = std::make_unique<TFileStream>(FileName, fmOpenRead | fmShareDenyNone);
  } catch (...) {
    return false;
  }
  if (!ReadFlcHeader(*Fflic, Fhdr)) return false;
  FAvgTimePerFrame = FlcFrameDuration(Fhdr);
  Fframes = IndexFlcFrames(*Fflic);
  // -1 means that nothing is decoded yet, so decoding begins at frame 0.
  FnLastFrameNum = -1;
  FPicture.x = Fhdr.x;
  FPicture.y = Fhdr.y;
  std::fill(std::begin(FPicture.palette), std::end(FPicture.palette), 0u);
  FPicture.pixels.assign(std::size_t(Fhdr.x) * Fhdr.y, 0);
  // 75 frames of 400,000 units last 30,000,000, or 3 s. An empty index gives 0, which makes the
  // load fail below.
  FDurationPos = FStopPos = FAvgTimePerFrame * std::int64_t(Fframes.size());
  return FDurationPos > 0 && Fhdr.x > 0 && Fhdr.y > 0;
}

HRESULT TFLCStreamPin::GetMediaType(int iPosition, TBCMediaType* pmt) {
  if (!pmt) return E_POINTER;
  if (iPosition < 0) return E_INVALIDARG;
  if (iPosition > 0) return VFW_S_NO_MORE_ITEMS;
  TBCAutoLock lock(FFilter->FilterLock());
  const ULONG size = ULONG(Fhdr.x) * Fhdr.y * 4;
  *pmt = TBCMediaType();
  pmt->SetType(&MEDIATYPE_Video);
  pmt->SetSubtype(&MEDIASUBTYPE_RGB32);
  pmt->SetTemporalCompression(true);
  pmt->SetSampleSize(size);
  VIDEOINFOHEADER vi{};
  vi.AvgTimePerFrame = FAvgTimePerFrame;
  vi.bmiHeader.biSize = 40;
  vi.bmiHeader.biWidth = Fhdr.x;
  // A negative height means the top row comes first, the order in which FPicture keeps its rows.
  vi.bmiHeader.biHeight = -LONG(Fhdr.y);
  vi.bmiHeader.biPlanes = 1;
  vi.bmiHeader.biBitCount = 32;
  vi.bmiHeader.biSizeImage = size;
  pmt->SetFormatType(&FORMAT_VideoInfo);
  pmt->SetFormat(reinterpret_cast<const BYTE*>(&vi), sizeof vi);
  return S_OK;
}

HRESULT TFLCStreamPin::CheckMediaType(const AM_MEDIA_TYPE* pmt) {
  if (!pmt) return E_POINTER;
  if (pmt->majortype == MEDIATYPE_Video || pmt->subtype == MEDIASUBTYPE_RGB32 || pmt->formattype == FORMAT_VideoInfo)
    return S_OK;
  return E_INVALIDARG;
}

HRESULT TFLCStreamPin::DecideBufferSize(IMemAllocator* pAlloc, ALLOCATOR_PROPERTIES* pProps) {
  if (!pAlloc || !pProps) return E_POINTER;
  pProps->cBuffers = 1;
  pProps->cbBuffer = LONG(Fhdr.x) * Fhdr.y * 4;
  pProps->cbAlign = 1;
  pProps->cbPrefix = 0;
  ALLOCATOR_PROPERTIES actual{};
  pAlloc->SetProperties(pProps, &actual);
  return S_OK;
}

HRESULT TFLCStreamPin::Notify(IBaseFilter*, Quality) { return E_NOTIMPL; }

HRESULT TFLCStreamPin::OnThreadCreate() {
  FrtSampleTime = 0;
  // Sample times count from 0 wherever playing starts, while the position counts from the start of
  // the file.
  FrtPosition = FStartPos;
  return TBCSeekingStream::OnThreadCreate();
}

HRESULT TFLCStreamPin::OnThreadStartPlay() {
  FbDiscontinuity = true;
  return DeliverNewSegment(FStartPos, FStopPos, FRateSeeking);
}

// Prepares FnLastFrameNum so that FillBuffer's loop decodes as little as it can. With frame 10
// decoded, t = 5 and key frames 0 and 3, it ends at 2, and frames 3, 4 and 5 are decoded. Without
// a key frame on the way, a step back starts at frame 0 and a step forward goes on from the
// current frame.
void TFLCStreamPin::SeekToFrame(int t) {
  if (t == FnLastFrameNum || t == FnLastFrameNum + 1) return;
  if (t < FnLastFrameNum) FnLastFrameNum = -1;
  const int last = std::min<int>(t, int(Fframes.size()));
  for (int j = FnLastFrameNum + 1; j < last; ++j)
    if (Fframes[std::size_t(j)].KeyFrame) FnLastFrameNum = j - 1;
}

HRESULT TFLCStreamPin::FillBuffer(IMediaSample* pSamp) {
  TBCAutoLock lock(FFilter->FilterLock());
  BYTE* out = nullptr;
  if (FrtPosition >= FStopPos || !pSamp || FAILED(pSamp->GetPointer(&out)) || !out || !Fflic || Fframes.empty())
    return S_FALSE;
  AM_MEDIA_TYPE* changed = nullptr;
  // A sample can carry a new format from downstream. It is taken over before the row length is
  // worked out from the current type, and the copy received is freed here.
  if (pSamp->GetMediaType(&changed) == S_OK && changed) {
    SetMediaType(changed);
    DeleteMediaType(changed);
  }
  const BITMAPINFOHEADER* bih = bitmapOf(CurrentMediaType());
  if (!bih) return S_FALSE;
  const int W = bih->biWidth, H = std::abs(bih->biHeight);
  const LONG rowLength = LONG(bih->biBitCount) * W / 8;
  if (W <= 0 || rowLength <= 0) return S_FALSE;
  // Position 1,000,000 at 400,000 a frame gives frame 2; the upper limit keeps the index inside
  // Fframes.
  const int t = int(std::min<std::int64_t>(FrtPosition / FAvgTimePerFrame, std::int64_t(Fframes.size()) - 1));
  SeekToFrame(t);
  // The frames in between are decoded too, since each may change only part of the picture. A flush
  // ends the loop early so that Restart need not wait for a long run.
  while (FnLastFrameNum < t && !FbFlushing) {
    ++FnLastFrameNum;
    TFLCFrameEntry& f = Fframes[std::size_t(FnLastFrameNum)];
    // What the decoding found replaces the index's first judgement, for later seeks.
    f.KeyFrame = DecodeFlcFrame(*Fflic, f, FPicture);
  }
  // Four bytes a pixel whatever depth the connection names: a shorter row takes fewer pixels,
  // and the rows stop where the sample does.
  const int rows = std::min<int>({H, int(Fhdr.y), int(pSamp->GetSize() / rowLength)});
  const int pixels = std::min<int>(Fhdr.x, rowLength / 4);
  for (int r = 0; r < rows; ++r) {
    auto* dst = reinterpret_cast<std::uint32_t*>(out + std::ptrdiff_t(r) * rowLength);
    const std::uint8_t* src = FPicture.pixels.data() + std::size_t(r) * Fhdr.x;
    // On a little-endian machine 0x00RRGGBB lies in memory as blue, green, red, 0, as RGB32
    // expects. memcpy is used because a row length need not be a multiple of 4.
    for (int c = 0; c < pixels; ++c) std::memcpy(dst + c, &FPicture.palette[src[c]], 4);
  }
  pSamp->SetActualDataLength(rowLength * rows);
  REFERENCE_TIME start = scaled(FrtSampleTime, FRateSeeking);
  REFERENCE_TIME stop = start + scaled(FAvgTimePerFrame, FRateSeeking);
  pSamp->SetTime(&start, &stop);
  FrtSampleTime += FAvgTimePerFrame;
  FrtPosition += FAvgTimePerFrame;
  // Each sample holds a whole picture, even when the frame in the file was a delta.
  pSamp->SetSyncPoint(TRUE);
  if (std::exchange(FbDiscontinuity, false)) pSamp->SetDiscontinuity(TRUE);
  return S_OK;
}

void TFLCStreamPin::Restart(bool fromStart) {
  if (!ThreadExists()) {
    if (fromStart) FrtSampleTime = 0, FrtPosition = FStartPos;
    return;
  }
  // The flag stops the decoding loop, and the flush frees a delivery that is blocked downstream;
  // both come before Stop, which waits for the streaming thread. The flush ends only after that,
  // so no old sample can follow it.
  FbFlushing = true;
  DeliverBeginFlush();
  Stop();
  DeliverEndFlush();
  FbFlushing = false;
  // Moved only once the streaming thread has stopped.
  if (fromStart) FrtSampleTime = 0, FrtPosition = FStartPos;
  Pause();
}

HRESULT TFLCStreamPin::ChangeStart() {
  Restart(true);
  return S_OK;
}

HRESULT TFLCStreamPin::ChangeStop() {
  // A stop still ahead needs no restart, because FillBuffer compares with FStopPos for each
  // sample.
  if (FrtPosition >= FStopPos) Restart(false);
  return S_OK;
}

HRESULT TFLCStreamPin::ChangeRate() {
  // Streaming that starts again announces the new rate in OnThreadStartPlay; the position is kept.
  Restart(false);
  return S_OK;
}

TFLCSource::TFLCSource(const QString& pName) : TBCFileSource(pName, NewRandomGuid()) {}

bool TFLCSource::LoadFile(const QString& FileName) {
  // The pin is made at the first load and used again for later files.
  if (!FPin) FPin = new TFLCStreamPin(this);
  return FPin->Load(FileName);
}
