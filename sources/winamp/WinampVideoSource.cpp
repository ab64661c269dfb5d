/*
 * Turns pictures pushed by a producer into a DirectShow video stream through a bounded queue.
 * AddFrame waits for room, copies the frame into a buffer of its own and queues it; FillBuffer
 * takes the oldest picture and copies it into a sample without times. Both depend on the image
 * size and plane flags that GetMediaType works out, which is why the filter's constructor calls it
 * once size, code and flip are set. FDataLock guards the queue and the loop flag, and FEvent tells
 * the waiting side to look at them again.
 */
#include "sources/winamp/WinampVideoSource.h"
#include <algorithm>
#include <chrono>
#include <cstring>
#include "pipeline/dshowutil/MediaTypePredicates.h"
#include "platform/com/ComApi.h"
#include "platform/dshow/FormatBlocks.h"
#include "platform/dshow/MediaGuids.h"
#include "sources/winamp/WinampPlugins.h"

TWinampVideoSource* ActiveWinampVideoSource = nullptr;

namespace {
struct TPictureFormat {
  std::uint32_t code;
  const GUID* subtype;
  int bits;
};
// Several codes may lead to one subtype: three give YV12 and three IYUV. GetMediaType multiplies
// bits by width and height to get the image size.
const TPictureFormat kFormats[] = {
    {0x32595559, &MEDIASUBTYPE_YUY2, 16},  {0x32315659, &MEDIASUBTYPE_YV12, 12},   {0x30323449, &MEDIASUBTYPE_IYUV, 12},
    {0x56555949, &MEDIASUBTYPE_IYUV, 12},  {0x59565955, &MEDIASUBTYPE_UYVY, 16},   {0x39555659, &MEDIASUBTYPE_YVU9, 12},
    {0x52474233, &MEDIASUBTYPE_RGB32, 32}, {0x20524742, &MEDIASUBTYPE_RGB24, 24},  {0x52474236, &MEDIASUBTYPE_RGB565, 16},
    {0x52474235, &MEDIASUBTYPE_RGB555, 16}, {0x2A424954, &MEDIASUBTYPE_RGB8, 8},   {0x59555632, &MEDIASUBTYPE_IYUV, 12},
    {0x59555631, &MEDIASUBTYPE_YV12, 12},  {0x59555652, &MEDIASUBTYPE_YV12, 12}};
const TPictureFormat kOther = {0, &MEDIASUBTYPE_IYUV, 12};

const TPictureFormat& formatOf(std::uint32_t code) {
  for (const TPictureFormat& f : kFormats)
    if (f.code == code) return f;
  return kOther;
}


// Rows of one plane into rows `spacing` apart, each cut to the spacing; bottom-up when flipped.
void copyPlane(std::uint8_t* to, int spacing, const WinampYV12Plane& plane, int rows, bool flip) {
  if (!plane.baseAddr || plane.rowBytes <= 0 || spacing <= 0) return;
  // Rows are read rowBytes apart and written spacing apart. With rowBytes 352 and spacing 320 the
  // last 32 bytes of each row are dropped; with a narrower source the rest of the output row is
  // left as it was.
  const int n = std::min(plane.rowBytes, spacing);
  for (int r = 0; r < rows; ++r) {
    const std::uint8_t* from = plane.baseAddr + std::ptrdiff_t(flip ? rows - 1 - r : r) * plane.rowBytes;
    std::memcpy(to + std::ptrdiff_t(r) * spacing, from, std::size_t(n));
  }
}
}  // namespace

// ---- pin ----

TWinampVideoPin::TWinampVideoPin(TWinampVideoSource* pms)
    : TBCSourceStream("WinampVideoPin", nullptr, pms, QStringLiteral("WinampVideoPin")), FOwner(pms) {}

TWinampVideoPin::~TWinampVideoPin() {
  ClearFrames();
  Wake();
}

HRESULT TWinampVideoPin::BreakConnect() {
  FReqMediaType.reset();
  return TBCSourceStream::BreakConnect();
}

HRESULT TWinampVideoPin::DecideBufferSize(IMemAllocator* pAlloc, ALLOCATOR_PROPERTIES* pProps) {
  if (!pAlloc || !pProps) return E_POINTER;
  pProps->cBuffers = 1;
  // Room for four bytes a pixel, the largest format in the table, plus ten spare rows: 320 x 240
  // gives 320 * 250 * 4 + 100 = 320100 bytes.
  pProps->cbBuffer = std::abs(FWidth * (FHeight + 10) * 4 + 100);
  pProps->cbPrefix = 0;
  ALLOCATOR_PROPERTIES actual{};
  pAlloc->SetProperties(pProps, &actual);
  return S_OK;
}

HRESULT TWinampVideoPin::RequestMediaType(const AM_MEDIA_TYPE* pmt) {
  if (!pmt) return E_POINTER;
  // Dropped before the checks, so a refused type also forgets the one accepted earlier and
  // GetMediaType offers the picture's own again.
  FReqMediaType.reset();
  if (!IsUncompressedVideo(pmt) || pmt->formattype != FORMAT_VideoInfo || !pmt->pbFormat || pmt->cbFormat < sizeof(VIDEOINFOHEADER))
    return E_FAIL;
  FReqMediaType = std::make_unique<TBCMediaType>(*pmt);
  FStride = reinterpret_cast<const VIDEOINFOHEADER*>(pmt->pbFormat)->bmiHeader.biWidth;
  return S_OK;
}

// One type for every call: the picture's size and format, or what the renderer asked for.
HRESULT TWinampVideoPin::GetMediaType(TBCMediaType* pmt) {
  if (!pmt) return E_POINTER;
  if (FReqMediaType) {
    *pmt = *FReqMediaType;
    return S_OK;
  }
  // From here on the pin's own state changes too: FIsPlain, FIsYV12, FImageSize and an unset
  // FStride are filled in for AddFrame and FillBuffer.
  const TPictureFormat& f = formatOf(FImageFmt);
  pmt->InitMediaType();
  pmt->SetType(&MEDIATYPE_Video);
  pmt->SetSubtype(f.subtype);
  pmt->SetFormatType(&FORMAT_VideoInfo);
  pmt->SetTemporalCompression(false);
  VIDEOINFO vi{};
  BITMAPINFOHEADER& bmi = vi.bmiHeader;
  bmi.biSize = 40;
  bmi.biWidth = FWidth;
  bmi.biHeight = FHeight;
  const bool planar = *f.subtype == MEDIASUBTYPE_YV12 || *f.subtype == MEDIASUBTYPE_IYUV;
  FIsPlain = planar;
  FIsYV12 = *f.subtype == MEDIASUBTYPE_YV12;
  bmi.biPlanes = planar ? 3 : 1;
  bmi.biBitCount = WORD(f.bits);
  // For 320 x 240 at 12 bits this is 12 * 320 * 240 / 8 = 115200 bytes.
  FImageSize = f.bits * FWidth * FHeight / 8;
  bmi.biSizeImage = DWORD(FImageSize);
  // The GUID of a FourCC subtype carries the code in Data1, so it can serve as biCompression; the
  // 16-, 24- and 32-bit RGB types get their values below.
  bmi.biCompression = f.subtype->Data1;
  if (*f.subtype == MEDIASUBTYPE_RGB565 || *f.subtype == MEDIASUBTYPE_RGB555) {
    // BI_BITFIELDS makes the reader take the colour masks after the header: 5, 6 and 5 bits for
    // RGB565, 5 each for RGB555.
    bmi.biCompression = BI_BITFIELDS;
    const bool r565 = *f.subtype == MEDIASUBTYPE_RGB565;
    vi.dwBitMasks[0] = r565 ? 0xF800 : 0x7C00;
    vi.dwBitMasks[1] = r565 ? 0x07E0 : 0x03E0;
    vi.dwBitMasks[2] = 0x001F;
  } else if (*f.subtype == MEDIASUBTYPE_RGB32 || *f.subtype == MEDIASUBTYPE_RGB24) {
    bmi.biCompression = 0;
  }
  if (FStride <= 0) FStride = FWidth;
  pmt->SetSampleSize(ULONG(FImageSize));
  pmt->SetFormat(reinterpret_cast<const BYTE*>(&vi), sizeof vi);
  return S_OK;
}

void TWinampVideoPin::AddFrame(const void* Frame) {
  if (!Frame || FOwner->Stopped()) return;
  {
    // The producer waits while the queue is full.
    std::unique_lock l(FDataLock);
    // The condition also lets go when the loop has ended or the filter is stopped, so it is
    // checked again afterwards to tell room from shutdown. The lock is given up before the picture
    // is copied.
    FEvent.wait(l, [&] { return int(FQueue.size()) < WinampQueueLimit || !FLoop || FOwner->Stopped(); });
    if (!FLoop || FOwner->Stopped()) return;
  }
  std::vector<std::uint8_t> picture(std::size_t(std::max(0, FImageSize)) + 1000, 0);
  if (FIsPlain) {
    const auto& planes = *static_cast<const WinampYV12Planes*>(Frame);
    const bool flip = FVFlip != 0;
    const int stride = FStride > 0 ? FStride : FWidth;
    copyPlane(picture.data(), stride, planes.y, FHeight, flip);
    // With stride 320 and height 240 the first chroma plane starts at byte 76800 and the second at
    // 76800 + 160 * 120 = 96000.
    std::uint8_t* first = picture.data() + std::ptrdiff_t(stride) * FHeight;
    std::uint8_t* second = first + std::ptrdiff_t(stride / 2) * (FHeight / 2);
    // YV12 keeps V before U.
    copyPlane(first, stride / 2, FIsYV12 ? planes.v : planes.u, FHeight / 2, flip);
    copyPlane(second, stride / 2, FIsYV12 ? planes.u : planes.v, FHeight / 2, flip);
  } else {
    std::memcpy(picture.data(), Frame, std::size_t(std::max(0, FImageSize)));
  }
  {
    std::lock_guard g(FDataLock);
    FQueue.push_back(std::move(picture));
  }
  FEvent.notify_all();
}

void TWinampVideoPin::ClearFrames() {
  {
    std::lock_guard g(FDataLock);
    FQueue.clear();
    FStreamTime = 0;
  }
  FEvent.notify_all();
}

int TWinampVideoPin::FrameCount() {
  std::lock_guard g(FDataLock);
  return int(FQueue.size());
}

void TWinampVideoPin::EndLoop() {
  {
    std::lock_guard g(FDataLock);
    // Changed under the lock, so that a thread between testing the flag and going to sleep cannot
    // miss the wake-up.
    FLoop = false;
  }
  FEvent.notify_all();
}

void TWinampVideoPin::Wake() { FEvent.notify_all(); }

HRESULT TWinampVideoPin::FillBuffer(IMediaSample* pSample) {
  std::vector<std::uint8_t> picture;
  {
    std::unique_lock l(FDataLock);
    // Woken by a picture, a stop or the end; a request to the streaming thread is looked at
    // between waits.
    while (FLoop && FQueue.empty()) {
      if (FEvent.wait_for(l, std::chrono::milliseconds(100)) == std::cv_status::timeout && CheckRequest(nullptr)) break;
      if (FOwner->Stopped()) break;
    }
    // Tested before FLoop: pictures queued before EndLoop are still delivered, and the stream ends
    // after the last of them.
    if (FQueue.empty()) {
      // The medium closed: the stream ends (rather than handing out empty samples for ever).
      if (!FLoop) return S_FALSE;
      // A stop or a pending thread request leads here. An empty sample with S_OK does not end the
      // stream, as S_FALSE would.
      pSample->SetActualDataLength(0);
      return S_OK;
    }
    // Moved out under the lock and copied after it, so the producer can queue the next picture
    // meanwhile.
    picture = std::move(FQueue.front());
    FQueue.pop_front();
  }
  FEvent.notify_all();
  pSample->SetMediaTime(nullptr, nullptr);
  pSample->SetTime(nullptr, nullptr);
  pSample->SetSyncPoint(TRUE);
  BYTE* data = nullptr;
  if (SUCCEEDED(pSample->GetPointer(&data)) && data) {
    const int n = std::min<int>(FImageSize, int(pSample->GetSize()));
    std::memcpy(data, picture.data(), std::size_t(std::max(0, n)));
    pSample->SetActualDataLength(n);
  }
  return S_OK;
}

// ---- filter ----

TWinampVideoSource::TWinampVideoSource(const QString& pName, int Width, int Height, int Img, int VFlip)
    : TBCSource(pName.toUtf8().constData(), nullptr, NewRandomGuid(), nullptr) {
  FVideoPin = new TWinampVideoPin(this);
  FVideoPin->FWidth = Width;
  FVideoPin->FHeight = Height;
  FVideoPin->FImageFmt = std::uint32_t(Img);
  FVideoPin->FVFlip = VFlip;
  TBCMediaType mt;
  FVideoPin->GetMediaType(&mt);  // the picture's layout (size, planes) is known from the start
}

TWinampVideoSource::~TWinampVideoSource() {
  // Cleared just when it still points here, so a source that has taken its place stays registered.
  if (ActiveWinampVideoSource == this) ActiveWinampVideoSource = nullptr;
}

HRESULT TWinampVideoSource::Stop() {
  if (FVideoPin) FVideoPin->Wake();
  return TBCSource::Stop();
}

void TWinampVideoSource::AddFrame(const void* Frame) {
  if (FVideoPin) FVideoPin->AddFrame(Frame);
}
