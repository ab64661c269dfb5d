/*
 * Bridges an engine that pushes sound and pictures at its own pace to a DirectShow graph that
 * pulls samples. OpenRealMedia creates engine and player, puts the audio pin in place as the sound
 * device, opens the name and handles events until the device is open and, where a site was asked
 * for, a first picture has come or the wait runs out. From then on Write and OptimizedBlt append
 * to queues guarded by each pin's FDataLock, and the FillBuffer methods take from them on the
 * streaming side. Timing flows back the other way: the audio pin reports the graph's stream time
 * to the engine through OnTimeSync.
 */
#include "sources/engines/realmedia/RealMediaSource.h"

#include <QApplication>
#include <QFileInfo>
#include <QThread>
#include <cstring>
#include "platform/com/ComApi.h"
#include "platform/dshow/FormatBlocks.h"
#include "platform/dshow/MediaGuids.h"
#include "platform/dshow/MediaType.h"
#include "platform/win32/Library.h"
#include "platform/win32/Program.h"
#include "sources/engines/realmedia/RealPassForm.h"

namespace {

// Stops taking new events after 5 ms, so a long backlog cannot hold up the loop that calls it.
void pump() { QCoreApplication::processEvents(QEventLoop::AllEvents, 5); }

// OpenRealMedia measures its time limits in calls of this: 100 passes of 40 ms give about 4
// seconds, plus the time spent on events.
void sleepPumping(int ms) {
  pump();
  QThread::msleep(ms);
}

// The subtype of an engine picture by its compression and bit count (GUID_NULL: none fits).
GUID pictureSubtype(std::uint32_t compression, int bits) {
  // Codes are written in memory order, first character in the lowest byte: "YUY2" is 0x32595559.
  // Several codes lead to one subtype, so the subtype alone does not tell which code the engine
  // used.
  static const std::pair<const char*, GUID> named[] = {
      {"YUY2", MEDIASUBTYPE_YUY2},   {"YV12", MEDIASUBTYPE_YV12},   {"I420", MEDIASUBTYPE_IYUV},   {"IYUV", MEDIASUBTYPE_IYUV},
      {"UYVY", MEDIASUBTYPE_UYVY},   {"YVU9", MEDIASUBTYPE_YVU9},   {"3BGR", MEDIASUBTYPE_RGB32},  {"BGR ", MEDIASUBTYPE_RGB24},
      {"6BGR", MEDIASUBTYPE_RGB565}, {"5BGR", MEDIASUBTYPE_RGB555}, {"TIB*", MEDIASUBTYPE_RGB8},   {"2VUY", MEDIASUBTYPE_IYUV},
      {"1VUY", MEDIASUBTYPE_YV12},   {"RVUY", MEDIASUBTYPE_YV12}};
  for (const auto& [text, sub] : named)
    if (compression == MAKEFOURCC(text[0], text[1], text[2], text[3])) return sub;
  // 0 and 3 are BI_RGB and BI_BITFIELDS, which name no pixel layout themselves, so the depth
  // decides: 24 bits give RGB24, 8 bits give GUID_NULL. The zeroed header a pin has before its
  // first blit also ends in GUID_NULL.
  if (compression == 0 || compression == 3) {
    switch (bits) {
      case 32: return MEDIASUBTYPE_RGB32;
      case 24: return MEDIASUBTYPE_RGB24;
      case 16: return MEDIASUBTYPE_RGB565;
      case 15: return MEDIASUBTYPE_RGB555;
      default: return GUID_NULL;
    }
  }
  // An unlisted code is taken as IYUV, so GUID_NULL comes back only for the two uncompressed
  // values.
  return MEDIASUBTYPE_IYUV;
}

// With no player or no class factory, values is left untouched. The video pin ignores the result
// and tests its property set for null instead.
HRESULT createValues(IRMAPlayer* player, ComPtr<IRMACommonClassFactory>& factory, ComPtr<IRMAValues>& values) {
  if (!player || FAILED(player->QueryInterface(IRMACommonClassFactory::iid, reinterpret_cast<void**>(factory.ReleaseAndGetAddressOf()))))
    return E_FAIL;
  return factory->CreateInstance(IRMAValues::iid, reinterpret_cast<void**>(values.ReleaseAndGetAddressOf()));
}

// Gives the property a buffer of its own, filled from the engine's one, so the two do not share
// memory. The result is null when there is no factory; from must not be null.
ComPtr<IRMABuffer> textBuffer(IRMACommonClassFactory* factory, IRMABuffer* from) {
  ComPtr<IRMABuffer> b;
  if (factory && SUCCEEDED(factory->CreateInstance(IRMABuffer::iid, reinterpret_cast<void**>(b.ReleaseAndGetAddressOf()))))
    b->Set(from->GetBuffer(), from->GetSize());
  return b;
}

}  // namespace

// ---- audio pin

TRealAudioPin::TRealAudioPin(HRESULT* phr, TRealMediaSource* source, IRMAPlayer* player)
    : TBCSeekingStream("RealAudioFilter", phr, source, QStringLiteral("RealAudioPin")), FPlayer(player), FSource(source) {
  FEvent.Reset();
  // Passing no response fills in the byte rate of the default format while HasResponse stays
  // false, so OpenRealMedia can still tell when the engine itself opens the device.
  Open(&FAudioFormat, nullptr);
}

TRealAudioPin::~TRealAudioPin() { Drain(); }

HRESULT TRealAudioPin::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (riid == IRMAAudioDevice::iid) return GetInterface(static_cast<IRMAAudioDevice*>(this), ppv);
  return TBCSeekingStream::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT TRealAudioPin::Open(const TRMAAudioFormat* format, IRMAAudioDeviceResponse* response) {
  if (!format) return E_POINTER;
  FAudioFormat = *format;
  FStreamResponse = response;
  // Dividing by 8 makes this bytes per second: 1 channel of 16 bits at 22050 Hz gives 44100. The
  // floor of 1 keeps a format with zeros from causing a division by zero here and in FillBuffer.
  FBitsPerSec = std::max<std::uint32_t>(1, std::uint32_t(FAudioFormat.uChannels) * FAudioFormat.uBitsPerSample * FAudioFormat.ulSamplesPerSec / 8);
  FGranularity = std::uint32_t(FAudioFormat.uMaxBlockSize) * 1000 / FBitsPerSec;
  return S_OK;
}

// Without a response Write refuses further blocks. Those already queued stay for FillBuffer unless
// flush is set, so the tail of a clip can still be played.
HRESULT TRealAudioPin::Close(BOOL flush) {
  FStreamResponse.Reset();
  if (flush) Drain();
  return S_OK;
}

HRESULT TRealAudioPin::Resume() {
  FPaused = false;
  return S_OK;
}

HRESULT TRealAudioPin::Pause() {
  FPaused = true;
  return S_OK;
}

HRESULT TRealAudioPin::SetVolume(std::uint16_t volume) {
  FVolume = volume;
  return S_OK;
}

// The lock is needed because the streaming thread may be taking a block at the same moment.
// Clearing also releases the engine buffers the blocks hold.
HRESULT TRealAudioPin::Drain() {
  TBCAutoLock lock(&FDataLock);
  FQueue.clear();
  return S_OK;
}

// The graph's clock has priority. Without one, StreamTimeMs gives -1 and the time of the block
// last taken by FillBuffer stands in, so the engine's time still moves forward.
HRESULT TRealAudioPin::GetCurrentAudioTime(std::uint32_t& ms) {
  const std::int64_t t = FSource->StreamTimeMs();
  ms = t >= 0 ? std::uint32_t(t) : FCurrentAudioClock.load();
  return S_OK;
}

HRESULT TRealAudioPin::Write(const TRMAAudioData* data) {
  // 1 is not S_OK, yet FAILED() does not see it as an error; a caller has to compare with S_OK to
  // notice that the block was not queued.
  if (!data || !data->pData || !FStreamResponse) return 1;
  {
    TBCAutoLock lock(&FDataLock);
    FQueue.push_back({ComPtr<IRMABuffer>(data->pData), data->ulAudioTime});
    // The first block after construction or a seek starts the sample stamps at zero. ChangeStart
    // clears the flag to bring this about again.
    if (!FWritten) {
      FSampleTime = 0;
      FWritten = true;
    }
  }
  FEvent.Set();
  return S_OK;
}

HRESULT TRealAudioPin::GetMediaType(TBCMediaType* mt) {
  *mt = TBCMediaType(MEDIATYPE_Audio);
  mt->SetSubtype(&MEDIASUBTYPE_PCM);
  mt->SetFormatType(&FORMAT_WaveFormatEx);
  auto* w = reinterpret_cast<WAVEFORMATEX*>(mt->AllocFormatBuffer(sizeof(WAVEFORMATEX)));
  w->wFormatTag = WAVE_FORMAT_PCM;
  w->nChannels = FAudioFormat.uChannels;
  w->nSamplesPerSec = FAudioFormat.ulSamplesPerSec;
  w->wBitsPerSample = FAudioFormat.uBitsPerSample;
  // For stereo 16-bit sound a frame is 2 * (16 / 8) = 4 bytes, and at 44100 Hz the average rate
  // becomes 176400, the same figure Open derives.
  w->nBlockAlign = WORD(FAudioFormat.uChannels * (FAudioFormat.uBitsPerSample / 8));
  w->nAvgBytesPerSec = w->nBlockAlign * w->nSamplesPerSec;
  w->cbSize = 0;
  mt->SetSampleSize(w->nBlockAlign);
  return S_OK;
}

HRESULT TRealAudioPin::DecideBufferSize(IMemAllocator* a, ALLOCATOR_PROPERTIES* p) {
  p->cBuffers = 4;
  // Room for two of the engine's largest blocks: 16384 bytes for the default 8192. FillBuffer cuts
  // a block that is longer than its sample.
  p->cbBuffer = 2 * long(FAudioFormat.uMaxBlockSize);
  p->cbAlign = 1;
  p->cbPrefix = 0;
  ALLOCATOR_PROPERTIES actual{};
  a->SetProperties(p, &actual);
  return S_OK;
}

// Runs at each start of streaming, so after a seek or rate change downstream gets the new segment
// before any sample, and the first sample is marked as a break in the sound.
HRESULT TRealAudioPin::OnThreadStartPlay() {
  FDiscontinuity = true;
  return DeliverNewSegment(FStartPos, FStopPos, FRateSeeking);
}

// Sends one queued block per sample, stamped by its byte count, or an empty sample when the engine
// is slow. S_FALSE ends the stream: at the stop position, on FExitStop, or once the engine is done
// and the queue is empty.
HRESULT TRealAudioPin::FillBuffer(IMediaSample* s) {
  // OpenRealMedia sets a duration of 0 for live streams, which therefore never end here. Positions
  // are in 100 ns units and the engine counts in ms: an end at 600000000 with a start of 0 is
  // reported as 60000.
  if (FDurationPos > 0 && (FMediaTime >= FDurationPos || FMediaTime >= FStopPos)) {
    // The device has played its part: the engine's time goes to the end, so that its last
    // pictures are drawn even when no clock runs on.
    if (FStreamResponse) FStreamResponse->OnTimeSync(std::uint32_t((std::min(FDurationPos, FStopPos) - FStartPos) / 10000));
    return S_FALSE;
  }
  if (FDiscontinuity) {
    s->SetDiscontinuity(TRUE);
    FDiscontinuity = false;
  }
  bool queued = false;
  // Waits at most about 110 ms. The event may still be set for a block that is already gone, so
  // the queue is looked at again after each wait and decides alone.
  for (int i = 0; i < 11 && !queued; ++i) {
    if (FExitStop) return S_FALSE;
    {
      TBCAutoLock lock(&FDataLock);
      queued = !FQueue.empty();
    }
    if (!queued) FEvent.Wait(10);
  }
  HRESULT hr = S_OK;
  // An empty sample moves neither FSampleTime nor FMediaTime, so the next block is stamped
  // directly after the last one.
  if (!queued) {
    BYTE* p = nullptr;
    s->GetPointer(&p);
    if (p) std::memset(p, 0, std::size_t(s->GetSize()));
    s->SetActualDataLength(0);
    QThread::msleep(10);
  } else {
    TBlock block;
    {
      // The lock covers only the removal. Moving the block out keeps its buffer alive after the
      // pop, and the copy below does not hold up the engine's Write.
      TBCAutoLock lock(&FDataLock);
      block = std::move(FQueue.front());
      FQueue.pop_front();
    }
    try {
      BYTE* p = nullptr;
      s->GetPointer(&p);
      const long n = std::min<long>(long(block.Data->GetSize()), s->GetSize());
      FCurrentAudioClock = block.AudioTime;
      if (p && n > 0) std::memcpy(p, block.Data->GetBuffer(), std::size_t(n));
      s->SetActualDataLength(n);
      REFERENCE_TIME start = FSampleTime;
      // Duration in 100 ns units from the bytes sent: 17640 bytes at 176400 per second give
      // 1000000, which is 100 ms. Both counters advance by it, one counting from the last seek and
      // one from the start of the clip.
      const REFERENCE_TIME step = REFERENCE_TIME(n) * 10000000 / FBitsPerSec;
      FSampleTime += step;
      FMediaTime += step;
      s->SetTime(&start, &FSampleTime);
      s->SetMediaTime(nullptr, nullptr);
      s->SetSyncPoint(TRUE);
      // The engine times itself by what the graph plays (without a clock: by what was taken).
      std::uint32_t now = 0;
      GetCurrentAudioTime(now);
      if (FStreamResponse) FStreamResponse->OnTimeSync(now);
    } catch (...) {
    }
  }
  // A block written just before this reset loses its signal but not its turn, since the next call
  // tests the queue before it waits.
  FEvent.Reset();
  // The engine may be done while blocks it made still wait here: the stream ends after them.
  if (FSource->IsDone()) {
    TBCAutoLock lock(&FDataLock);
    if (FQueue.empty()) hr = S_FALSE;
  }
  // Outside the running state this slows the thread down, so it neither spins nor empties the
  // queue at full speed.
  if (!FSource->IsRunning()) QThread::msleep(10);
  return hr;
}

// The order matters. The begin of the flush frees a thread blocked in delivery downstream, so that
// Stop can finish; the flush ends only when no old sample can follow; then Pause sets streaming
// off again. Without a thread there is nothing to restart.
void TRealAudioPin::restartStreaming() {
  if (!ThreadExists()) return;
  FEvent.Set();
  DeliverBeginFlush();
  TBCSourceStream::Stop();
  DeliverEndFlush();
  TBCSourceStream::Pause();
}

// Seeks the engine and starts the stream afresh. Sample stamps return to 0 while FMediaTime takes
// the position in the clip, because the end test compares it with absolute positions. All of this
// comes before restartStreaming, so the new run finds the new values. A start of 50000000 is 5000
// ms for the engine.
HRESULT TRealAudioPin::ChangeStart() {
  Drain();
  FSampleTime = 0;
  FMediaTime = FStartPos;
  FWritten = false;
  Resume();
  if (FPlayer) FPlayer->Seek(std::uint32_t(FStartPos / 10000));
  restartStreaming();
  FPaused = false;
  FExitStop = false;
  return S_OK;
}

HRESULT TRealAudioPin::ChangeStop() {
  FPaused = true;
  // A stop position past the start needs no restart: for a clip with a duration, FillBuffer
  // compares FMediaTime with the current FStopPos on each call.
  if (!(FStopPos > 0 && FStopPos > FStartPos)) restartStreaming();
  return S_OK;
}

HRESULT TRealAudioPin::ChangeRate() {
  restartStreaming();
  return S_OK;
}

HRESULT TRealAudioPin::SetRate(double dRate) {
  // The rate is taken only once sound has arrived since the last seek. It reaches downstream with
  // the new segment that the restart brings.
  if (FWritten) FRateSeeking = dRate;
  restartStreaming();
  return S_OK;
}

// ---- video pin

TRealVideoPin::TRealVideoPin(HRESULT* phr, TRealMediaSource* source, IRMAPlayer* player)
    : TBCSourceStream("RealVideoFilter", phr, source, QStringLiteral("RealVideoPin")), FPlayer(player), FSource(source) {
  FEvent.Reset();
  // If this fails FRMAValues stays null, which the interface query and SitesNeeded both check.
  createValues(player, FCCF, FRMAValues);
}

TRealVideoPin::~TRealVideoPin() {
  if (FReqMediaType) DeleteMediaType(FReqMediaType);
}

HRESULT TRealVideoPin::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (riid == IRMAVideoSurface::iid) return GetInterface(static_cast<IRMAVideoSurface*>(this), ppv);
  if (riid == IRMASiteWindowless::iid) return GetInterface(static_cast<IRMASiteWindowless*>(this), ppv);
  if (riid == IRMASite2::iid) return GetInterface(static_cast<IRMASite2*>(this), ppv);
  if (riid == IRMASite::iid) return GetInterface(static_cast<IRMASite*>(this), ppv);
  const HRESULT hr = TBCSourceStream::NonDelegatingQueryInterface(riid, ppv);
  // SitesNeeded stores the channel or layout name in this property set; the fallback lets whoever
  // holds the site reach it by an interface query.
  if (hr == S_OK || !FRMAValues) return hr;
  return FRMAValues->QueryInterface(riid, ppv);
}

// A one-call blit is run as the begin and picture steps. Both rectangles are ignored and the whole
// picture is queued.
HRESULT TRealVideoPin::Blt(std::uint8_t* image, TRMABitmapInfoHeader* info, PNxRect&, PNxRect&) {
  if (HRESULT hr = BeginOptimizedBlt(info); FAILED(hr)) return hr;
  PNxRect none{};
  return OptimizedBlt(image, none, none);
}

HRESULT TRealVideoPin::BeginOptimizedBlt(TRMABitmapInfoHeader* info) {
  if (!info) return E_POINTER;
  TBCAutoLock lock(&FDataLock);
  FBitmapInfo = *info;
  // The size is worked out from the dimensions instead of being taken from the engine: 320 x 240
  // at 12 bits gives 115200. Absolute values are used since a negative height only marks a
  // top-down picture.
  FBitmapInfo.biSizeImage = std::uint32_t(std::abs(info->biWidth) * std::abs(info->biHeight) * info->biBitCount / 8);
  return S_OK;
}

// Needs a BeginOptimizedBlt first, because biSizeImage from there decides how many bytes are read
// from bits. The picture is copied, so the queue does not depend on the engine's memory.
HRESULT TRealVideoPin::OptimizedBlt(std::uint8_t* bits, PNxRect&, PNxRect&) {
  if (!bits) return E_POINTER;
  {
    TBCAutoLock lock(&FDataLock);
    std::vector<std::uint8_t> picture;
    if (!FSpare.empty()) {
      picture = std::move(FSpare.back());
      FSpare.pop_back();
    }
    // A recycled buffer that is already large enough is refilled without a new allocation.
    picture.reserve(std::size_t(FBitmapInfo.biSizeImage) + 1000);
    picture.assign(bits, bits + FBitmapInfo.biSizeImage);
    FQueue.push_back(std::move(picture));
    FWriten = true;
  }
  FEvent.Set();
  return S_OK;
}

HRESULT TRealVideoPin::GetOptimizedFormat(std::uint32_t& compression) {
  compression = 0;
  return S_OK;
}

HRESULT TRealVideoPin::GetPreferredFormat(std::uint32_t& compression) {
  compression = 0;
  return S_OK;
}

// One user at a time: a second one gets 1 until the first is detached. FUser is set only when the
// user accepts the site, so a refusal leaves the site free.
HRESULT TRealVideoPin::AttachUser(IRMASiteUser* user) {
  if (FUser) return 1;
  if (!user) return E_POINTER;
  const HRESULT hr = user->AttachSite(this);
  if (SUCCEEDED(hr)) FUser = user;
  return hr;
}

HRESULT TRealVideoPin::DetachUser() {
  if (!FUser) return 1;
  // The user is released only after it has let go of the site; if that fails it stays attached.
  const HRESULT hr = FUser->DetachSite();
  if (SUCCEEDED(hr)) FUser.Reset();
  return hr;
}

// The caller receives a reference of its own and has to release it. 1 means no user, and user is
// then null.
HRESULT TRealVideoPin::GetUser(IRMASiteUser*& user) {
  user = FUser.Get();
  if (!user) return 1;
  user->AddRef();
  return S_OK;
}

HRESULT TRealVideoPin::CreateChild(IRMASite*& child) {
  child = nullptr;
  return S_OK;
}

HRESULT TRealVideoPin::AttachWatcher(IRMASiteWatcher* watcher) {
  if (FWatcher) return 1;
  if (!watcher) return E_POINTER;
  FWatcher = watcher;
  watcher->AttachSite(this);
  return S_OK;
}

HRESULT TRealVideoPin::DetachWatcher() {
  if (!FWatcher) return 1;
  FWatcher->DetachSite();
  FWatcher.Reset();
  return S_OK;
}

HRESULT TRealVideoPin::SetPosition(PNxPoint position) {
  HRESULT hr = S_OK;
  // The watcher hears of the move before it happens and can refuse it; the old position then
  // stays.
  if (FWatcher) hr = FWatcher->ChangingPosition(FPosition, position);
  if (SUCCEEDED(hr)) FPosition = position;
  return hr;
}

HRESULT TRealVideoPin::GetPosition(PNxPoint& position) {
  position = FPosition;
  return S_OK;
}

HRESULT TRealVideoPin::SetSize(PNxSize size) {
  FSize = size;
  return S_OK;
}

HRESULT TRealVideoPin::GetSize(PNxSize& size) {
  size = FSize;
  return S_OK;
}

HRESULT TRealVideoPin::DamageRect(PNxRect) {
  FDamaged = true;
  return S_OK;
}

HRESULT TRealVideoPin::DamageRegion(void*) {
  FDamaged = true;
  return S_OK;
}

// Has the user paint into this surface, but only when something was damaged and the site is
// visible. FInRedraw stops a handler that calls back in here from recursing. The damage mark is
// cleared even when no user is attached.
HRESULT TRealVideoPin::ForceRedraw() {
  if (FInRedraw || !FDamaged || !FIsVisible) return S_OK;
  FInRedraw = true;
  if (FUser) {
    PNxEvent event{RMA_SURFACE_UPDATE, nullptr, static_cast<IRMAVideoSurface*>(this), nullptr, 0, FALSE};
    FUser->HandleEvent(&event);
  }
  FInRedraw = false;
  FDamaged = false;
  return S_OK;
}

HRESULT TRealVideoPin::ShowSite(BOOL show) {
  FIsVisible = show != FALSE;
  return S_OK;
}

HRESULT TRealVideoPin::SetZOrder(std::int32_t order) {
  FZOrder = order;
  return S_OK;
}

HRESULT TRealVideoPin::GetZOrder(std::int32_t& order) {
  order = FZOrder;
  return S_OK;
}

HRESULT TRealVideoPin::GetVideoSurface(IRMAVideoSurface*& surface) {
  surface = this;
  surface->AddRef();
  return S_OK;
}

bool TRealVideoPin::HasPicture() { return FWriten; }

// Hands on the oldest picture after waiting up to 33 ms for one. The lock is held only to take the
// picture and to return its buffer, so the copy does not block the engine's next blit. The stream
// ends only when the engine is done and the queue is empty, so waiting pictures are still shown.
HRESULT TRealVideoPin::FillBuffer(IMediaSample* s) {
  if (FExitStop) return S_FALSE;
  bool empty = false;
  {
    TBCAutoLock lock(&FDataLock);
    empty = FQueue.empty();
  }
  if (empty) FEvent.Wait(33);
  std::vector<std::uint8_t> picture;
  {
    TBCAutoLock lock(&FDataLock);
    if (!FQueue.empty()) {
      picture = std::move(FQueue.front());
      FQueue.pop_front();
    }
  }
  // Nothing new: no sample goes (a stale buffer would show as a picture again).
  if (picture.empty()) return FSource->IsDone() ? S_FALSE : S_FILLBUFFER_RETRY;
  // The engine blits each picture when it is due: it shows at once.
  REFERENCE_TIME zero = 0;
  s->SetTime(&zero, &zero);
  BYTE* p = nullptr;
  s->GetPointer(&p);
  const long n = std::min<long>(long(picture.size()), s->GetSize());
  if (p && n > 0) std::memcpy(p, picture.data(), std::size_t(n));
  s->SetActualDataLength(n);
  {
    TBCAutoLock lock(&FDataLock);
    // The bytes are in the sample by now, so the buffer can serve a later picture. At most four
    // are kept; beyond that the memory is freed when picture goes out of scope.
    if (FSpare.size() < 4) FSpare.push_back(std::move(picture));
  }
  if (!FSource->IsRunning()) QThread::msleep(10);
  FEvent.Reset();
  return S_OK;
}

// A type kept by RequestMediaType is offered as it is. Otherwise the type is built from the header
// of the last blit, so the engine must have blitted before this can describe a picture.
HRESULT TRealVideoPin::GetMediaType(TBCMediaType* mt) {
  if (FReqMediaType) {
    *mt = *FReqMediaType;
    return S_OK;
  }
  TBCAutoLock lock(&FDataLock);
  const GUID sub = pictureSubtype(FBitmapInfo.biCompression, FBitmapInfo.biBitCount);
  *mt = TBCMediaType(MEDIATYPE_Video);
  mt->SetSubtype(&sub);
  mt->SetFormatType(&FORMAT_VideoInfo);
  auto* vi = reinterpret_cast<VIDEOINFO*>(mt->AllocFormatBuffer(sizeof(VIDEOINFO)));
  std::memset(vi, 0, sizeof(VIDEOINFO));
  std::memcpy(&vi->bmiHeader, &FBitmapInfo, sizeof(BITMAPINFOHEADER));
  vi->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  // 16-bit pictures go out as BI_BITFIELDS with the engine's own colour masks, since 565 and 555
  // layouts have the same depth and differ only in the masks.
  if (sub == MEDIASUBTYPE_RGB565 || sub == MEDIASUBTYPE_RGB555) {
    vi->bmiHeader.biCompression = 3;
    vi->dwBitMasks[0] = FBitmapInfo.rcolor;
    vi->dwBitMasks[1] = FBitmapInfo.gcolor;
    vi->dwBitMasks[2] = FBitmapInfo.bcolor;
  } else if (sub == MEDIASUBTYPE_RGB32 || sub == MEDIASUBTYPE_RGB24) {
    vi->bmiHeader.biCompression = 0;
  } else {
    // The GUID of a FourCC subtype carries the code in Data1, so header and subtype agree, even
    // where the engine used another code for the same layout.
    vi->bmiHeader.biCompression = sub.Data1;
    // Each offer after the first turns the last one's height over.
    if (FOldHeight != 0) vi->bmiHeader.biHeight = -FOldHeight;
    // For a picture 240 high, successive offers carry 240, -240 and 240. Zero stands for no offer
    // made yet.
    FOldHeight = vi->bmiHeader.biHeight;
  }
  mt->SetSampleSize(FBitmapInfo.biSizeImage);
  return S_OK;
}

HRESULT TRealVideoPin::CheckMediaType(const AM_MEDIA_TYPE* pmt) {
  if (!pmt || pmt->majortype != MEDIATYPE_Video) return E_FAIL;
  // A kept type takes the place of the engine's format altogether: only its subtype passes then.
  if (FReqMediaType) return pmt->subtype == FReqMediaType->subtype ? S_OK : E_FAIL;
  TBCAutoLock lock(&FDataLock);
  return pmt->subtype == pictureSubtype(FBitmapInfo.biCompression, FBitmapInfo.biBitCount) ? S_OK : E_FAIL;
}

HRESULT TRealVideoPin::RequestMediaType(const AM_MEDIA_TYPE* pmt) {
  // The size test makes sure that a whole VIDEOINFOHEADER is present in the format block.
  if (!pmt || pmt->formattype != FORMAT_VideoInfo || pmt->cbFormat < sizeof(VIDEOINFOHEADER)) return E_FAIL;
  if (FReqMediaType) DeleteMediaType(FReqMediaType);
  // The pin owns this copy. It is freed on replacement, in BreakConnect or in the destructor.
  FReqMediaType = CreateMediaType(pmt);
  return S_OK;
}

// Forgetting the requested type lets the next connection start from the engine's own format again.
// The pointer must become null, or the destructor would free it a second time.
HRESULT TRealVideoPin::BreakConnect() {
  if (FReqMediaType) DeleteMediaType(FReqMediaType);
  FReqMediaType = nullptr;
  return TBCSourceStream::BreakConnect();
}

HRESULT TRealVideoPin::DecideBufferSize(IMemAllocator* a, ALLOCATOR_PROPERTIES* p) {
  p->cBuffers = 1;
  // Counts four bytes a pixel whatever the format, with some rows and bytes to spare: 320 x 240
  // gives 320 * 250 * 4 + 200 = 320200.
  p->cbBuffer = std::abs(FBitmapInfo.biWidth * (FBitmapInfo.biHeight + 10) * 4 + 200);
  p->cbAlign = 1;
  p->cbPrefix = 0;
  ALLOCATOR_PROPERTIES actual{};
  a->SetProperties(p, &actual);
  return S_OK;
}

// ---- the filter

TRealMediaSource::TRealMediaSource(const QString& name) : TBCSource(name.toUtf8().constData(), nullptr, NewRandomGuid()) {
  loadRealEngine();
}

// The engine has to be closed first: unloading clears FCloseRealEngine, without which CloseEngine
// does nothing, and takes away the code behind the engine's objects.
TRealMediaSource::~TRealMediaSource() {
  CloseEngine();
  unloadRealEngine();
}

HRESULT TRealMediaSource::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (riid == IAMNetworkStatus::iid) return GetInterface(static_cast<IAMNetworkStatus*>(this), ppv);
  // IAMNetworkStatus derives from IDispatch, so its pointer answers for both.
  if (riid == IDispatch::iid) return GetInterface(static_cast<IAMNetworkStatus*>(this), ppv);
  if (riid == IRMAErrorSink::iid) return GetInterface(static_cast<IRMAErrorSink*>(this), ppv);
  if (riid == IRMASiteSupplier::iid) return GetInterface(static_cast<IRMASiteSupplier*>(this), ppv);
  if (riid == IRMAAuthenticationManager::iid) return GetInterface(static_cast<IRMAAuthenticationManager*>(this), ppv);
  if (riid == IRMAClientAdviseSink::iid) return GetInterface(static_cast<IRMAClientAdviseSink*>(this), ppv);
  return TBCSource::NonDelegatingQueryInterface(riid, ppv);
}

void TRealMediaSource::loadRealEngine() {
  // Only the program's own engine module: a path from the registry could plant any library.
  FhRealHandle = SafeLoadLibrary(GetProgramFolder() + QStringLiteral("pnen3260.dll"));
  if (!FhRealHandle) return;
  FCreateRealEngine = reinterpret_cast<TCreateEngineFunc>(GetProcAddress(FhRealHandle, "CreateEngine"));
  FCloseRealEngine = reinterpret_cast<TCloseEngineFunc>(GetProcAddress(FhRealHandle, "CloseEngine"));
  // One entry point without the other is of no use, so the module goes again and IsRealInit
  // reports false.
  if (!FCreateRealEngine || !FCloseRealEngine) unloadRealEngine();
}

void TRealMediaSource::unloadRealEngine() {
  FCreateRealEngine = nullptr;
  FCloseRealEngine = nullptr;
  if (FhRealHandle) FreeLibrary(FhRealHandle);
  FhRealHandle = nullptr;
}

std::int64_t TRealMediaSource::StreamTimeMs() {
  if (!FClock) return -1;
  REFERENCE_TIME t = 0;
  if (FAILED(StreamTime(t))) return -1;
  // Times before the start count as 0, which leaves -1 free to mean that there is no clock.
  // 25000000 becomes 2500 ms.
  return std::max<REFERENCE_TIME>(t, 0) / 10000;
}

bool TRealMediaSource::IsDone() { return FRealPlayer && FRealPlayer->IsDone(); }

// Both ends are disconnected before the delete, so the peer does not keep a pointer to a pin that
// is gone. The caller's pointer is null afterwards even if a step throws.
void TRealMediaSource::removePin(TBCSourceStream*& pin) {
  if (!pin) return;
  try {
    if (IPin* peer = pin->GetConnected()) peer->Disconnect();
    pin->Disconnect();
    delete pin;
  } catch (...) {
  }
  pin = nullptr;
}

// Returns 0 on success, otherwise 1 or the engine's own code from OpenURL. The calling thread is
// held during the waits, but its events are still handled, so callbacks and the login dialog can
// run meanwhile.
int TRealMediaSource::OpenRealMedia(const QString& fileName) {
  if (!FCreateRealEngine) return 1;
  IRMAClientEngine* engine = nullptr;
  if (FAILED(FCreateRealEngine(&engine)) || !engine) return 1;
  // Attach takes over the reference that creation handed out; assigning the pointer instead would
  // add a second one and leak it.
  FRealEngine.Attach(engine);
  IRMAPlayer* player = nullptr;
  if (FAILED(FRealEngine->CreatePlayer(player)) || !player) return 1;
  FRealPlayer.Attach(player);
  if (auto pushdown = QueryAs<IRMAAudioPushdown>(FRealPlayer.Get())) pushdown->SetAudioPushdown(300);

  HRESULT hr = S_OK;
  // The pin takes the device's place before the name is opened, so the engine finds it there when
  // it comes to open its sound output.
  FAudioPin = new TRealAudioPin(&hr, this, FRealPlayer.Get());
  auto devices = QueryAs<IRMAAudioDeviceManager>(FRealEngine.Get());
  if (!devices || FAILED(devices->Replace(FAudioPin))) return 1;
  if (auto errors = QueryAs<IRMAErrorSinkControl>(FRealPlayer.Get())) errors->AddErrorSink(this, 0, 6);
  FRealPlayer->AddAdviseSink(this);
  // Through this context the engine can ask the filter for its site supplier and authentication
  // manager, so it too must be set before the name is opened.
  FRealPlayer->SetClientContext(GetOwner());
  FSiteManager = QueryAs<IRMASiteManager>(FRealPlayer.Get());

  // An existing file such as C:/a.rm becomes file:C:/a.rm; any other name, such as a stream
  // address, goes through unchanged. It is a member because Pause opens it again.
  FFileName = QFileInfo(fileName).isFile() ? (QStringLiteral("file:") + fileName).toLocal8Bit() : fileName.toLocal8Bit();
  if (HRESULT r = FRealPlayer->OpenURL(FFileName.constData()); r != S_OK) return r ? int(r) : 1;
  FRealPlayer->Begin();

  // The engine opens its sound device; a login dialog's time does not count.
  for (int pass = 0; pass < 100 && !FAudioPin->HasResponse();) {
    sleepPumping(40);
    if (!FOnAuthentication) ++pass;
  }
  if (!FAudioPin->HasResponse()) {
    // removePin needs a pointer of the base type by reference, hence the local. The member is
    // cleared first, so nothing reaches the pin through it during the removal.
    TBCSourceStream* pin = FAudioPin;
    FAudioPin = nullptr;
    removePin(pin);
    CloseEngine();
    return 1;
  }
  // SitesNeeded made this pin if the engine asked for a site during the wait above. Passes count
  // only while buffering stands at 0 or at 100 and more, so a slow stream does not use up the
  // limit of about 2 seconds.
  if (FVideoPin) {
    for (int pass = 0; pass < 100 && !FVideoPin->HasPicture();) {
      sleepPumping(20);
      if (FBuffering == 0 || FBuffering >= 100) ++pass;
    }
    // A bit count of 0 means that no blit header has come, so the pin has no format to offer and
    // the clip goes on with sound alone. The engine gives up the site before the pin is deleted.
    if (FVideoPin->BitCount() == 0) {
      if (FSiteManager) FSiteManager->RemoveSite(FVideoPin);
      TBCSourceStream* pin = FVideoPin;
      FVideoPin = nullptr;
      FAudioPin->FVideoPin = nullptr;
      removePin(pin);
    }
  }
  if (FRealPlayer->IsLive()) {
    FAudioPin->FDurationPos = FAudioPin->FStopPos = 0;
  } else {
    // From ms to 100 ns units: 180000 becomes 1800000000. The widening comes before the
    // multiplication because a 32-bit product would overflow for clips of more than about 7
    // minutes.
    FAudioPin->FDurationPos = FAudioPin->FStopPos = LONGLONG(FTotalTime.load()) * 10000;
  }
  FRealPlayer->Begin();
  return 0;
}

// The sinks are removed before the player closes, so the engine makes no more calls through them,
// and the player goes before the engine that made it. A repeated call returns at once, as
// FRealEngine is null by then.
void TRealMediaSource::CloseEngine() {
  if (!FCloseRealEngine || !FRealEngine) return;
  try {
    if (FRealPlayer) {
      FRealPlayer->Stop();
      if (auto errors = QueryAs<IRMAErrorSinkControl>(FRealPlayer.Get())) errors->RemoveErrorSink(this);
      FRealPlayer->RemoveAdviseSink(this);
      FRealEngine->ClosePlayer(FRealPlayer.Get());
      FRealPlayer.Reset();
    }
    FSiteManager.Reset();
    FCloseRealEngine(FRealEngine.Get());
    FRealEngine.Reset();
  } catch (...) {
  }
}

void TRealMediaSource::CloseMedia() {
  // Makes a FillBuffer that is still running end its stream with S_FALSE.
  if (FAudioPin) FAudioPin->FExitStop = true;
  if (FVideoPin) FVideoPin->FExitStop = true;
  // The pins go with the filter now.
  FAudioPin = nullptr;
  FVideoPin = nullptr;
}

HRESULT TRealMediaSource::Pause() {
  const HRESULT hr = TBCSource::Pause();
  if (FRealPlayer) {
    FPaused = true;
    FPausedPos = FRealPlayer->GetCurrentPlayTime();
    // A clip that has played out is made ready to play again.
    if (FRealPlayer->IsDone()) FRealPlayer->OpenURL(FFileName.constData());
  }
  return hr;
}

HRESULT TRealMediaSource::Run(REFERENCE_TIME tStart) {
  const HRESULT hr = TBCSource::Run(tStart);
  FPaused = false;
  return hr;
}

// The events are set before the base class stops, so a FillBuffer waiting for the engine wakes at
// once and does not delay the end of its thread.
HRESULT TRealMediaSource::Stop() {
  if (FAudioPin) FAudioPin->FEvent.Set();
  if (FVideoPin) FVideoPin->FEvent.Set();
  return TBCSource::Stop();
}

HRESULT TRealMediaSource::get_IsBroadcast(VARIANT_BOOL* broadcast) {
  if (!broadcast) return E_POINTER;
  *broadcast = VARIANT_TRUE;
  return S_OK;
}

HRESULT TRealMediaSource::get_BufferingProgress(LONG* progress) {
  if (!progress) return E_POINTER;
  // There is no audio pin before a name is opened or after CloseMedia, so no progress can be
  // given.
  if (!FAudioPin) {
    *progress = 0;
    return E_UNEXPECTED;
  }
  *progress = FBuffering;
  return S_OK;
}

// The pin is made at the first request and used again for later ones. "playto" is stored as
// "channel"; "name" is looked at only when "playto" is missing and becomes "LayoutGroup". The site
// is added last, so its properties are in place when the engine takes it.
HRESULT TRealMediaSource::SitesNeeded(std::uint32_t, IRMAValues* siteProperties) {
  if (!FVideoPin) {
    HRESULT hr = S_OK;
    FVideoPin = new TRealVideoPin(&hr, this, FRealPlayer.Get());
    if (FAudioPin) FAudioPin->FVideoPin = FVideoPin;
  }
  ComPtr<IRMACommonClassFactory> factory = QueryAs<IRMACommonClassFactory>(FRealPlayer.Get());
  if (siteProperties && FVideoPin->Values()) {
    ComPtr<IRMABuffer> text;
    if (SUCCEEDED(siteProperties->GetPropertyCString("playto", text.ReleaseAndGetAddressOf())) && text) {
      if (auto copy = textBuffer(factory.Get(), text.Get())) FVideoPin->Values()->SetPropertyCString("channel", copy.Get());
    } else if (SUCCEEDED(siteProperties->GetPropertyCString("name", text.ReleaseAndGetAddressOf())) && text) {
      if (auto copy = textBuffer(factory.Get(), text.Get())) FVideoPin->Values()->SetPropertyCString("LayoutGroup", copy.Get());
    }
  }
  return FSiteManager ? FSiteManager->AddSite(FVideoPin) : E_FAIL;
}

// Only the engine's use of the site ends here; the pin stays with the filter and can be added
// again.
HRESULT TRealMediaSource::SitesNotNeeded(std::uint32_t) {
  if (FSiteManager && FVideoPin) FSiteManager->RemoveSite(FVideoPin);
  return S_OK;
}

HRESULT TRealMediaSource::HandleAuthenticationRequest(IRMAAuthenticationManagerResponse* response) {
  if (!response) return E_POINTER;
  QString user, password;
  FOnAuthentication = true;
  const bool ok = ShowRealPassForm(QStringLiteral("RealMediaAuthentication"), user, password);
  FOnAuthentication = false;
  if (ok) {
    // The converted strings are temporaries that live until this statement ends, so the pointers
    // hold only during the call.
    response->AuthenticationRequestDone(S_OK, user.toLocal8Bit().constData(), password.toLocal8Bit().constData());
    return S_OK;
  }
  // A cancelled dialog is answered too, so each request gets exactly one reply.
  return response->AuthenticationRequestDone(RMA_NOT_AUTHORIZED, nullptr, nullptr);
}

HRESULT TRealMediaSource::OnPosLength(std::uint32_t, std::uint32_t length) {
  // OpenRealMedia turns this length, in ms, into the audio pin's duration once its waits are over.
  FTotalTime = length;
  return S_OK;
}

HRESULT TRealMediaSource::OnBuffering(std::uint32_t, std::uint16_t percent) {
  FBuffering = percent;
  return S_OK;
}

bool TRealMediaSource::ShowRealPassForm(const QString& caption, QString& user, QString& password) {
  TRealPassForm form(caption, user, password);
  // Any result other than 1 leaves the caller's user and password as they were.
  if (form.ShowModal() != 1) return false;
  user = form.UserName();
  password = form.Password();
  return true;
}
