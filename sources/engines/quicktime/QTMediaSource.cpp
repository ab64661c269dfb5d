/*
 * Plays a movie through QuickTime and hands the pictures it draws to a DirectShow graph as RGB32
 * samples. OpenQTMedia binds the library, opens the movie and points its drawing at FImgBuffer;
 * the filter's thread then gives QuickTime time through TimerTick. A finished drawing sets the
 * pin's FEvent, which wakes FillBuffer to copy the buffer into a sample. FDataLock keeps that copy
 * apart from drawing on the timer thread or in a seek. BindQuickTimeFunctions must succeed before
 * an entry of the function table is called.
 */
#include "sources/engines/quicktime/QTMediaSource.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <mutex>
#include <thread>
#include "foundation/baseutils/BaseUtils.h"
#include "platform/dshow/FormatBlocks.h"
#include "platform/dshow/MediaGuids.h"
#include "platform/dshow/MediaType.h"
#include "platform/win32/Library.h"

namespace {

// One table serves the whole process, so filters share these entries. They stay null until
// BindQuickTimeFunctions fills them.
struct TQtml {
  HMODULE Library = nullptr;
  TQtmlInitialize InitializeQTML = nullptr;
  TQtmlTerminate TerminateQTML = nullptr;
  TQtmlEnterMovies EnterMovies = nullptr;
  TQtmlExitMovies ExitMovies = nullptr;
  TQtmlFSMakeFSSpec FSMakeFSSpec = nullptr;
  TQtmlOpenMovieFile OpenMovieFile = nullptr;
  TQtmlNewMovieFromFile NewMovieFromFile = nullptr;
  TQtmlCloseMovieFile CloseMovieFile = nullptr;
  TQtmlNewHandleClear NewHandleClear = nullptr;
  TQtmlBlockMove BlockMove = nullptr;
  TQtmlDisposeHandle DisposeHandle = nullptr;
  TQtmlNewMovieFromDataRef NewMovieFromDataRef = nullptr;
  TQtmlMovieBox GetMovieBox = nullptr;
  TQtmlSetMovieBox SetMovieBox = nullptr;
  TQtmlMacOffsetRect MacOffsetRect = nullptr;
  TQtmlSetMovieDrawingCompleteProc SetMovieDrawingCompleteProc = nullptr;
  TQtmlNewGWorldFromPtr NewGWorldFromPtr = nullptr;
  TQtmlGetGWorldDevice GetGWorldDevice = nullptr;
  TQtmlSetMovieGWorld SetMovieGWorld = nullptr;
  TQtmlMovieValue GetMovieTimeScale = nullptr;
  TQtmlMovieValue GetMovieDuration = nullptr;
  TQtmlMovieCall StartMovie = nullptr;
  TQtmlMovieCall StopMovie = nullptr;
  TQtmlMoviesTask MoviesTask = nullptr;
  TQtmlSetMovieTimeValue SetMovieTimeValue = nullptr;
  TQtmlUpdateMovie UpdateMovie = nullptr;
  TQtmlSetMovieVolume SetMovieVolume = nullptr;
  TQtmlIsMovieDone IsMovieDone = nullptr;
  TQtmlMovieCall DisposeMovie = nullptr;
  TQtmlDisposeGWorld DisposeGWorld = nullptr;
  bool Bound = false;
} qt;

// Held while the table is filled, so two filters opening at once cannot both load the library or
// run InitializeQTML twice.
std::mutex bindLock;

// An export the library lacks leaves its entry null, which complete() then detects.
template <class F>
void bind(F& entry, const char* name) {
  entry = reinterpret_cast<F>(GetProcAddress(qt.Library, name));
}

// Every movie call needs all of these; a library without one is not QuickTime enough.
bool complete() {
  // IsMovieDone and ExitMovies are not required here, so FillBuffer and the filter's destructor
  // test them for null before calling. InitializeQTML is checked by the caller.
  return qt.EnterMovies && qt.FSMakeFSSpec && qt.OpenMovieFile && qt.NewMovieFromFile && qt.CloseMovieFile && qt.NewHandleClear &&
         qt.BlockMove && qt.DisposeHandle && qt.NewMovieFromDataRef && qt.GetMovieBox && qt.SetMovieBox && qt.MacOffsetRect &&
         qt.SetMovieDrawingCompleteProc && qt.NewGWorldFromPtr && qt.GetGWorldDevice && qt.SetMovieGWorld &&
         qt.GetMovieTimeScale && qt.GetMovieDuration && qt.StartMovie && qt.StopMovie && qt.MoviesTask &&
         qt.SetMovieTimeValue && qt.UpdateMovie && qt.SetMovieVolume && qt.DisposeMovie && qt.DisposeGWorld;
}

// QuickTime calls this when a drawing is complete; refCon is the filter pointer that OpenQTMedia
// registered. It only raises signals and leaves the copying to FillBuffer.
std::int16_t drawCompleteProc(QTMovie, std::intptr_t refCon) {
  auto* source = reinterpret_cast<TQTMediaSource*>(refCon);
  if (!source) return 0;
  source->FDrawn = true;
  // OpenQTMedia lets the movie draw before it creates the pin, so the pin can still be null here.
  // FDrawn records that early picture all the same.
  if (source->FVideoPin) source->FVideoPin->FEvent.Set();
  return 0;
}

}  // namespace

bool BindQuickTimeFunctions() {
  std::lock_guard lock(bindLock);
  if (qt.Bound) return true;
  // QTClient.dll is tried only if PProcDLL.dll does not load; the entries then all come from the
  // one module that did. The handle is kept after a failed bind, so a later call looks the names
  // up again without reloading.
  if (!qt.Library) qt.Library = LoadAppLibrary(QStringLiteral("PProcDLL.dll"));
  if (!qt.Library) qt.Library = LoadAppLibrary(QStringLiteral("QTClient.dll"));
  if (!qt.Library) return false;
  bind(qt.InitializeQTML, "InitializeQTML");
  bind(qt.TerminateQTML, "TerminateQTML");
  bind(qt.EnterMovies, "EnterMovies");
  bind(qt.ExitMovies, "ExitMovies");
  bind(qt.FSMakeFSSpec, "FSMakeFSSpec");
  bind(qt.OpenMovieFile, "OpenMovieFile");
  bind(qt.NewMovieFromFile, "NewMovieFromFile");
  bind(qt.CloseMovieFile, "CloseMovieFile");
  bind(qt.NewHandleClear, "NewHandleClear");
  bind(qt.BlockMove, "BlockMove");
  bind(qt.DisposeHandle, "DisposeHandle");
  bind(qt.NewMovieFromDataRef, "NewMovieFromDataRef");
  bind(qt.GetMovieBox, "GetMovieBox");
  bind(qt.SetMovieBox, "SetMovieBox");
  bind(qt.MacOffsetRect, "MacOffsetRect");
  bind(qt.SetMovieDrawingCompleteProc, "SetMovieDrawingCompleteProc");
  bind(qt.NewGWorldFromPtr, "NewGWorldFromPtr");
  bind(qt.GetGWorldDevice, "GetGWorldDevice");
  bind(qt.SetMovieGWorld, "SetMovieGWorld");
  bind(qt.GetMovieTimeScale, "GetMovieTimeScale");
  bind(qt.GetMovieDuration, "GetMovieDuration");
  bind(qt.StartMovie, "StartMovie");
  bind(qt.StopMovie, "StopMovie");
  bind(qt.MoviesTask, "MoviesTask");
  bind(qt.SetMovieTimeValue, "SetMovieTimeValue");
  bind(qt.UpdateMovie, "UpdateMovie");
  bind(qt.SetMovieVolume, "SetMovieVolume");
  bind(qt.IsMovieDone, "IsMovieDone");
  bind(qt.DisposeMovie, "DisposeMovie");
  bind(qt.DisposeGWorld, "DisposeGWorld");
  if (!qt.InitializeQTML || !complete()) return false;
  qt.InitializeQTML(0);
  // Set only after InitializeQTML has run, so later calls return early and the library is
  // initialised once.
  qt.Bound = true;
  return true;
}

// ---- the pin

TQTMediaPin::TQTMediaPin(HRESULT* phr, TQTMediaSource* source)
    : TBCSeekingStream("QTFilter", phr, source, QStringLiteral("QTPin")), FSource(source) {
  FDurationPos = FStartPos = FStopPos = 0;
}

// Setting the event releases a FillBuffer that is still waiting for a picture.
TQTMediaPin::~TQTMediaPin() {
  FEvent.Set();
  dropRequest();
}

void TQTMediaPin::dropRequest() {
  DeleteMediaType(FReqMediaType);
  FReqMediaType = nullptr;
  // Zero means that no downstream format is held, so FillBuffer copies the rows without padding.
  FOutWidth = 0;
}

HRESULT TQTMediaPin::GetMediaType(TBCMediaType* mt) {
  if (!mt) return E_POINTER;
  // A format kept by RequestMediaType takes the place of the pin's own, so the connection is made
  // with the width the renderer asked for.
  if (FReqMediaType) {
    *mt = *FReqMediaType;
    return S_OK;
  }
  *mt = TBCMediaType(MEDIATYPE_Video);
  mt->SetSubtype(&MEDIASUBTYPE_RGB32);
  mt->SetFormatType(&FORMAT_VideoInfo);
  mt->bFixedSizeSamples = TRUE;
  VIDEOINFOHEADER vih{};
  vih.bmiHeader.biSize = 40;
  vih.bmiHeader.biWidth = FSource->FWidth;
  vih.bmiHeader.biHeight = -FSource->FHeight;  // top-down
  vih.bmiHeader.biPlanes = 1;
  vih.bmiHeader.biBitCount = 32;
  // Four bytes a pixel without row padding: a 320x240 picture gives 307200.
  vih.bmiHeader.biSizeImage = DWORD(FSource->FWidth) * DWORD(FSource->FHeight) * 4;
  mt->SetSampleSize(vih.bmiHeader.biSizeImage);
  mt->SetFormat(reinterpret_cast<const BYTE*>(&vih), sizeof vih);
  return S_OK;
}

HRESULT TQTMediaPin::RequestMediaType(const AM_MEDIA_TYPE* pmt) {
  if (!pmt) return E_POINTER;
  // The old request goes before the new one is checked, so a refused proposal leaves none behind.
  dropRequest();
  // Only what the pictures are: 32-bit RGB rows, at least as wide as the picture.
  if (pmt->majortype != MEDIATYPE_Video || pmt->formattype != FORMAT_VideoInfo || pmt->cbFormat < sizeof(VIDEOINFOHEADER) ||
      !pmt->pbFormat)
    return E_FAIL;
  const auto* vih = reinterpret_cast<const VIDEOINFOHEADER*>(pmt->pbFormat);
  if (vih->bmiHeader.biCompression != 0 || vih->bmiHeader.biBitCount != 32 || vih->bmiHeader.biWidth < FSource->FWidth ||
      std::abs(vih->bmiHeader.biHeight) != FSource->FHeight)
    return E_FAIL;
  FReqMediaType = CreateMediaType(pmt);
  // This becomes the row length of the output in pixels. A renderer may ask for 384 where the
  // picture is 320 wide.
  FOutWidth = vih->bmiHeader.biWidth;
  return S_OK;
}

// The check has a lasting effect: an accepted type stays stored and shapes the later GetMediaType,
// DecideBufferSize and FillBuffer.
HRESULT TQTMediaPin::CheckMediaType(const AM_MEDIA_TYPE* pmt) {
  if (FAILED(RequestMediaType(pmt))) return E_FAIL;
  TBCMediaType offered;
  GetMediaType(&offered);
  return MediaTypesEqual(offered, *pmt) ? S_OK : E_FAIL;
}

// Forgetting the request lets the next connection start from the picture's own format.
HRESULT TQTMediaPin::BreakConnect() {
  dropRequest();
  return TBCSeekingStream::BreakConnect();
}

HRESULT TQTMediaPin::DecideBufferSize(IMemAllocator* pAlloc, ALLOCATOR_PROPERTIES* pRequest) {
  if (!pAlloc || !pRequest) return E_POINTER;
  pRequest->cBuffers = 1;
  // The wider of picture and requested row is used, with 100 spare rows: 320x240 without a request
  // gives 320 * 340 * 4 = 435200 bytes.
  pRequest->cbBuffer = std::max(FSource->FWidth, FOutWidth) * (FSource->FHeight + 100) * 4;
  pRequest->cbAlign = 1;
  pRequest->cbPrefix = 0;
  ALLOCATOR_PROPERTIES actual{};
  pAlloc->SetProperties(pRequest, &actual);
  return S_OK;
}

HRESULT TQTMediaPin::OnThreadStartPlay() {
  // FillBuffer takes this flag with an exchange, so just the first sample after the thread starts
  // playing is marked.
  FDiscontinuity = true;
  DeliverNewSegment(FStartPos, FStopPos, FRateSeeking);
  return S_OK;
}

HRESULT TQTMediaPin::ChangeStart() {
  MarkSeekChanged();
  // Lifts the stop set by CloseMedia, so that pictures can flow again after a new start position.
  FExitStop = false;
  return S_OK;
}

HRESULT TQTMediaPin::ChangeStop() {
  MarkSeekChanged();
  return S_OK;
}

HRESULT TQTMediaPin::ChangeRate() {
  MarkSeekChanged();
  return S_OK;
}

HRESULT TQTMediaPin::SetPositions(LONGLONG* pCurrent, DWORD dwCurrentFlags, LONGLONG* pStop, DWORD dwStopFlags) {
  const HRESULT hr = TBCSeekingStream::SetPositions(pCurrent, dwCurrentFlags, pStop, dwStopFlags);
  QTMovie movie = FSource->FTheMovie;
  if (pCurrent && movie) {
    const std::int32_t scale = qt.GetMovieTimeScale(movie);
    // Without a time scale the position cannot be converted, and the movie stays where it is.
    if (scale != 0) {
      TBCAutoLock l(&FSource->FDataLock);
      // Converts 100 ns units to movie units, multiplying first to keep fractions of a second:
      // 15000000 at scale 600 gives 900, where dividing first would give 600.
      qt.SetMovieTimeValue(movie, std::int32_t(*pCurrent * scale / 10000000));
      qt.UpdateMovie(movie);
      qt.MoviesTask(movie, 0);
    }
  }
  return hr;
}

HRESULT TQTMediaPin::FillBuffer(IMediaSample* pSample) {
  // S_FALSE ends the stream. A duration of 0 means it is unknown, and then this test is skipped.
  if (FDurationPos > 0 && (FStartPos >= FDurationPos || FStartPos >= FStopPos)) return S_FALSE;
  if (FDiscontinuity.exchange(false)) pSample->SetDiscontinuity(TRUE);
  // Waits roughly 20 seconds at most, as a pass takes up to 10 ms in the wait and 10 ms asleep.
  // After that the buffer goes out as it stands.
  for (int pass = 0; pass < 1001; ++pass) {
    if (FExitStop) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      return S_FALSE;
    }
    if (FEvent.Wait(10)) break;
    // A wake before QuickTime has drawn anything has no picture to give: the empty world
    // would go out as a black first picture.
    if (FSeekChanged && !FSource->FDrawn) {
      FSeekChanged = false;
      return S_FILLBUFFER_RETRY;
    }
    // A seek or a pause ends the wait without a new drawing, so the sample may repeat the picture
    // already in the buffer.
    if (FSeekChanged) break;
    // A movie that has played to its end gives no more pictures: its stream ends.
    if (qt.IsMovieDone && FSource->FTheMovie && qt.IsMovieDone(FSource->FTheMovie)) return S_FALSE;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  FSeekChanged = false;
  const int w = FSource->FWidth, h = FSource->FHeight;
  const long n = long(w) * h * 4;
  BYTE* out = nullptr;
  if (FAILED(pSample->GetPointer(&out)) || !out) return S_FALSE;
  const long room = pSample->GetSize();
  {
    // QuickTime draws the next picture into the same buffer: the copy waits for it.
    TBCAutoLock l(&FSource->FDataLock);
    const std::uint8_t* in = FSource->FImgBuffer.data();
    if (FOutWidth != 0 && FOutWidth != w) {
      // Rows are placed at the requested width but only the picture's part is written: at 384 for
      // 320, row 1 starts at byte 1536 and gets 1280 bytes. The loop stops before a row that would
      // pass the end of the sample.
      for (int y = 0; y < h && long(y) * FOutWidth * 4 + w * 4 <= room; ++y)
        std::memcpy(out + std::size_t(y) * std::size_t(FOutWidth) * 4, in + std::size_t(y) * std::size_t(w) * 4, std::size_t(w) * 4);
    } else {
      std::memcpy(out, in, std::size_t(std::min(n, room)));
    }
  }
  FEvent.Reset();
  pSample->SetActualDataLength(std::min(n, room));
  pSample->SetSyncPoint(TRUE);
  // A sample without times is shown when it arrives, so QuickTime's own clock sets the pace.
  pSample->SetTime(nullptr, nullptr);
  pSample->SetMediaTime(nullptr, nullptr);
  return S_OK;
}

// ---- the filter

TQTMediaSource::TQTMediaSource(const QString& name) : TBCSource(name.toUtf8().constData(), nullptr, CLSID_ZuvQuickTimeSource) {
  // Started in the constructor's body because the thread uses FThreadWake, which is declared after
  // FThread and would not yet exist in the initialiser list. It idles until FActive is set.
  FThread = std::thread([this] {
    while (!FTerminated) {
      if (FActive) TimerTick();
      FThreadWake.Wait(10);
    }
  });
}

// The thread is joined first, since TimerTick could otherwise use a movie already disposed. The
// movie goes before the world it draws into.
TQTMediaSource::~TQTMediaSource() {
  FTerminated = true;
  FThreadWake.Set();
  if (FThread.joinable()) FThread.join();
  if (FTheMovie) qt.DisposeMovie(FTheMovie);
  if (FOffscreenGWorld) qt.DisposeGWorld(FOffscreenGWorld);
  if (qt.Bound && qt.ExitMovies) qt.ExitMovies();
}

void TQTMediaSource::TimerTick() {
  TBCAutoLock l(&FDataLock);
  if (FTheMovie) qt.MoviesTask(FTheMovie, 0);
}

HRESULT TQTMediaSource::OpenQTMedia(const QString& fileName) {
  if (!BindQuickTimeFunctions()) return E_FAIL;
  qt.EnterMovies();
  std::int16_t err = 0;
  if (fileName.contains(QStringLiteral("://"))) {
    const QByteArray url = fileName.toLocal8Bit();
    // The extra byte is already zero and BlockMove does not touch it, so it terminates the
    // address.
    QTHandle handle = qt.NewHandleClear(std::int32_t(url.size()) + 1);
    if (!handle) return E_FAIL;
    qt.BlockMove(url.constData(), *handle, std::int32_t(url.size()));
    std::int16_t id = 0;
    err = qt.NewMovieFromDataRef(&FTheMovie, QTNewMovieActive, &id, handle, QTDataRefTypeURL);
    qt.DisposeHandle(handle);
  } else {
    // QuickTime takes a Pascal string here: a length byte, then the characters, so "clip.mov"
    // starts with 8. Cutting at 255 bytes keeps the length within its byte and the copy within the
    // array.
    const QByteArray name = fileName.toLocal8Bit().left(255);
    std::uint8_t pascal[256] = {std::uint8_t(name.size())};
    std::memcpy(pascal + 1, name.constData(), std::size_t(name.size()));
    QTFSSpec spec{};
    qt.FSMakeFSSpec(0, 0, pascal, &spec);
    std::int16_t file = 0;
    if (qt.OpenMovieFile(&spec, &file, 1) != 0) return E_FAIL;
    err = qt.NewMovieFromFile(&FTheMovie, file, nullptr, nullptr, QTNewMovieActive, nullptr);
    // Closed before err is looked at, so the file is released on failure too.
    qt.CloseMovieFile(file);
  }
  if (err != 0 || !FTheMovie) return E_FAIL;
  qt.GetMovieBox(FTheMovie, &FMovieRect);
  QTRect box = FMovieRect;
  // Moving a copy of the box to the origin turns its right and bottom into width and height: left
  // 10 and right 330 give 320.
  qt.MacOffsetRect(&box, std::int16_t(-box.left), std::int16_t(-box.top));
  qt.SetMovieBox(FTheMovie, &FMovieRect);
  FWidth = box.right;
  FHeight = box.bottom;
  if (FWidth <= 0 || FHeight <= 0) return E_FAIL;
  FImgBuffer.assign(std::size_t(FWidth + 100) * std::size_t(FHeight + 100) * 4, 0);
  qt.SetMovieDrawingCompleteProc(FTheMovie, 0, &drawCompleteProc, reinterpret_cast<std::intptr_t>(this));
  // The world draws straight into FImgBuffer with rows of FWidth * 4 bytes, so the vector must not
  // be reallocated while the world is in use.
  if (qt.NewGWorldFromPtr(&FOffscreenGWorld, QTPixelFormatBGRA, &FMovieRect, nullptr, nullptr, 0, FImgBuffer.data(), FWidth * 4) != 0)
    return E_FAIL;
  qt.SetMovieGWorld(FTheMovie, FOffscreenGWorld, qt.GetGWorldDevice(FOffscreenGWorld));
  // The world holds the movie's first picture before the pin can deliver it, so the graph's
  // first pause shows the movie and not an empty world.
  {
    TBCAutoLock l(&FDataLock);
    qt.MoviesTask(FTheMovie, 0);
  }
  const std::int32_t scale = qt.GetMovieTimeScale(FTheMovie);
  HRESULT hr = S_OK;
  FVideoPin = new TQTMediaPin(&hr, this);
  // Movie units become 100 ns units in steps of 0.1 ms: 1200 at scale 600 gives 20000 * 1000 =
  // 20000000, two seconds. A scale of 0 leaves the duration unknown.
  const LONGLONG duration = scale > 0 ? (LONGLONG(qt.GetMovieDuration(FTheMovie)) * 10000 / scale) * 1000 : 0;
  FVideoPin->FDurationPos = FVideoPin->FStopPos = duration;
  qt.StartMovie(FTheMovie);
  // Set last, so on a first open the timer thread does not touch the movie until its world and pin
  // are ready.
  FActive = true;
  return S_OK;
}

void TQTMediaSource::stopPlayback() {
  // Wakes a waiting FillBuffer so that a paused graph still gets a picture, since a stopped movie
  // may draw no more.
  if (FVideoPin) FVideoPin->MarkSeekChanged();
  if (FTheMovie) qt.StopMovie(FTheMovie);
  FActive = false;
}

HRESULT TQTMediaSource::Pause() {
  stopPlayback();
  return TBCSource::Pause();
}

HRESULT TQTMediaSource::Run(REFERENCE_TIME tStart) {
  if (FTheMovie) qt.StartMovie(FTheMovie);
  FActive = true;
  return TBCSource::Run(tStart);
}

HRESULT TQTMediaSource::Stop() {
  stopPlayback();
  return TBCSource::Stop();
}

void TQTMediaSource::CloseMedia() {
  // FillBuffer sees this on its next pass and ends the stream; ChangeStart clears it.
  if (FVideoPin) FVideoPin->FExitStop = true;
}

int TQTMediaSource::MovieVolumeOf(int vol) {
  // The curve alone would give 1 here, not silence.
  if (vol == -10000) return 0;
  // At 0 the curve gives 257, which the clamp brings to 256; at -1000 it gives 147.
  const double v = std::trunc(std::pow(10.0, double(vol) / 4152.41 + 2.41));
  return int(std::clamp(v, 0.0, 256.0));
}

void TQTMediaSource::SetVolume(int vol) {
  if (FTheMovie) qt.SetMovieVolume(FTheMovie, std::int16_t(MovieVolumeOf(vol)));
}
