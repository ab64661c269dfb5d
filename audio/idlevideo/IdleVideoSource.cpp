/*
 * Pushes RGB32 frames into a DirectShow graph from one back image that persists between samples.
 * Before a sample is filled the pin has the filter choose a picture, which may change the output
 * size; then the filter draws into the back image and its rows are copied to the sample. Sound
 * comes in separately through UpdateSoundData, and drawing takes a moving window of the stored
 * block. FDataLock covers the images and FAudioLock the sound; where both are held, FDataLock is
 * taken first. The media type takes its size from the back image, so that is prepared before a
 * connection.
 */
#include "audio/idlevideo/IdleVideoSource.h"
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <algorithm>
#include <cstring>
#include "audio/idlevideo/IdleVideoHost.h"
#include "audio/visual/VisualizerManager.h"
#include "foundation/options/OptionKeys.h"
#include "foundation/options/OptionVariables.h"
#include "foundation/settings/SettingsStore.h"
#include "pipeline/dshowutil/MediaTypePredicates.h"
#include "platform/com/ComApi.h"
#include "platform/dshow/FormatBlocks.h"
#include "platform/dshow/MediaGuids.h"
#include "platform/win32/Thread.h"
#include "platform/win32/Time.h"

namespace {
TIdleVideoHost defaultHost;
TIdleVideoHost* currentHost = &defaultHost;

constexpr int kStoredFrames = 1024;
constexpr GUID kVideoMixingRenderer7 = "{A0025E90-E45B-11D1-ABE9-00A0C905F375}"_guid;

GUID classOfPin(IPin* pin) {
  PIN_INFO info{};
  GUID clsid{};
  // QueryPinInfo hands out a counted reference to the filter, released here. A null pin or a
  // failed query gives the all-zero GUID.
  if (pin && SUCCEEDED(pin->QueryPinInfo(&info)) && info.pFilter) {
    info.pFilter->GetClassID(&clsid);
    info.pFilter->Release();
  }
  return clsid;
}
}  // namespace

TIdleVideoHost& IdleVideoHost() { return *currentHost; }
// The host is not owned and has to outlive its use; null brings the default host back, so
// currentHost is never null.
void SetIdleVideoHost(TIdleVideoHost* host) { currentHost = host ? host : &defaultHost; }

// Shared by all sources, so a new one goes on in its list where the last stopped.
int TVideoSource::PictureIndex = 0;

// ---- pin ----

TVideoSourceStream::TVideoSourceStream(TVideoSource* owner, HRESULT* phr)
    : TBCSourceStream("VideoSource", phr, owner, QStringLiteral("VideoSource")), FOwner(owner) {}

void TVideoSourceStream::LoadOption() {
  TStoreKeyBlock key(OptionAreaPath());
  const bool open = key.Open();
  FBackFrameRate = std::clamp(open ? ReadOptionInteger(QStringLiteral("FrameRate"), 30) : 30, 1, 120);
  FUseBkgrndSize = open ? ReadOptionBool(QStringLiteral("FollowBkgnd"), true) : true;
  FOutWidth = std::clamp(open ? ReadOptionInteger(QStringLiteral("WindowWidth"), 640) : 640, 16, 8192);
  FOutHeight = std::clamp(open ? ReadOptionInteger(QStringLiteral("WindowHeight"), 480) : 480, 16, 8192);
  FSignHeight = FOutHeight;
}

void TVideoSourceStream::PrepareBackImage(bool aSetSize) {
  TFastDIB source;
  // An image already there is kept and scaled to the new size; the idle picture serves for the
  // first one.
  if (!FBackDIB.Empty()) {
    FBackDIB.Clone(source);
  } else if (const TFastDIB* idle = IdleVideoHost().IdlePicture(); idle && !idle->Empty()) {
    idle->Clone(source);
    if (aSetSize) {
      if (FUseBkgrndSize) {
        // Rounds an odd width up to even: 641 becomes 642.
        FOutWidth = source.Width() + source.Width() % 2;
        FOutHeight = source.Height();
      }
      if (!IdleVideoHost().VisualizerManager()) {
        FOutWidth = std::max(FOutWidth, 300);
        FOutHeight = std::max(FOutHeight, 200);
      }
    }
  }
  if (FOwner->FVisual && AudioVisScreen == 3 && !FOwner->FAlbumList.isEmpty()) {
    if (!IdleVideoHost().VisualizerManager()) {
      // The normal size is put by so that UpdatePicture can go back to it when SVChangeVisRes is
      // switched off.
      FBackWidth = FOutWidth;
      FBackHeight = FOutHeight;
      FOutWidth = std::clamp(SVWidthVis, 16, 8192);
      FOutHeight = std::clamp(SVHeightVis, 16, 8192);
    } else if (const QSize panel = IdleVideoHost().MainPanelSize(); panel.width() > 0 && panel.height() > 0) {
      FOutWidth = FBackWidth = panel.width();
      FOutHeight = FBackHeight = panel.height();
    }
  }
  TBCAutoLock lock(&FOwner->FDataLock);
  FBackDIB.SetSize(FOutWidth, FOutHeight);
  FBackDIB.FillRect(0, 0, FOutWidth, FOutHeight, 0xFF000000u);
  if (!source.Empty()) source.Resize(FBackDIB);
}

void TVideoSourceStream::StorePicture(const std::uint32_t* pixels, int width, int height) {
  TBCAutoLock lock(&FOwner->FDataLock);
  const int w = std::min(width, FBackDIB.Width()), h = std::min(height, FBackDIB.Height());
  for (int y = 0; y < h; ++y) std::memcpy(FBackDIB.GetScanLine(y), pixels + std::size_t(y) * std::size_t(width), std::size_t(w) * 4);
}

HRESULT TVideoSourceStream::GetMediaType(TBCMediaType* pmt) {
  if (!pmt) return E_POINTER;
  pmt->InitMediaType();
  pmt->SetType(&MEDIATYPE_Video);
  pmt->SetSubtype(&MEDIASUBTYPE_RGB32);
  pmt->SetFormatType(&FORMAT_VideoInfo);
  pmt->SetTemporalCompression(false);
  VIDEOINFO vi{};
  vi.bmiHeader.biSize = 40;
  vi.bmiHeader.biWidth = FBackDIB.Width();
  vi.bmiHeader.biHeight = FBackDIB.Height();
  vi.bmiHeader.biPlanes = 1;
  vi.bmiHeader.biBitCount = 32;
  vi.bmiHeader.biCompression = BI_RGB;
  vi.bmiHeader.biSizeImage = DWORD(FBackDIB.Width() * FBackDIB.Height() * 4);
  pmt->SetSampleSize(vi.bmiHeader.biSizeImage);
  pmt->SetFormat(reinterpret_cast<const BYTE*>(&vi), sizeof vi);
  return S_OK;
}

HRESULT TVideoSourceStream::RequestMediaType(const AM_MEDIA_TYPE* pmt) {
  if (!pmt) return E_POINTER;
  if (!IsUncompressedVideo(pmt) || pmt->formattype != FORMAT_VideoInfo || !pmt->pbFormat || pmt->cbFormat < sizeof(VIDEOINFOHEADER))
    return E_FAIL;
  if (pmt->subtype == MEDIASUBTYPE_RGB32) {
    FMediaType = *pmt;
    const auto* vih = reinterpret_cast<const VIDEOINFOHEADER*>(pmt->pbFormat);
    if (vih->bmiHeader.biWidth == 0 || vih->bmiHeader.biHeight == 0) return E_FAIL;
    FOutWidth = std::abs(vih->bmiHeader.biWidth);
    FOutHeight = std::abs(vih->bmiHeader.biHeight);
    // The sign is kept: a positive height means rows run bottom-up, and FillBuffer orders its copy
    // by it.
    FSignHeight = vih->bmiHeader.biHeight;
    PrepareBackImage(false);
    return S_OK;
  }
  return E_FAIL;
}

HRESULT TVideoSourceStream::DecideBufferSize(IMemAllocator* alloc, ALLOCATOR_PROPERTIES* props) {
  if (!alloc || !props) return E_POINTER;
  // With one buffer asked for, ResizeOutput has to run while no sample is outstanding, or its own
  // request would wait.
  props->cBuffers = 1;
  props->cbBuffer = FOutWidth * FOutHeight * 4;
  props->cbAlign = 1;
  props->cbPrefix = 0;
  ALLOCATOR_PROPERTIES actual{};
  const HRESULT hr = alloc->SetProperties(props, &actual);
  if (FAILED(hr)) return hr;
  return actual.cbBuffer < props->cbBuffer ? E_FAIL : S_OK;
}

HRESULT TVideoSourceStream::CompleteConnect(IPin* receivePin) {
  const GUID downstream = classOfPin(receivePin);
  if (downstream == CLSID_OverlayMixer || downstream == kVideoMixingRenderer7) return E_FAIL;
  return TBCSourceStream::CompleteConnect(receivePin);
}

HRESULT TVideoSourceStream::Active() {
  // Set before the base call, so that the streaming thread finds it on its first FillBuffer.
  FFirstThreadStart = true;
  return TBCSourceStream::Active();
}

// Choosing here keeps decoding out of FillBuffer, which holds FDataLock while it draws.
void TVideoSourceStream::OnBeforeDeliveryBuffer() { FOwner->UpdatePicture(); }

HRESULT TVideoSourceStream::FillBuffer(IMediaSample* sample) {
  if (FFirstThreadStart.exchange(false)) SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_LOWEST);
  BYTE* data = nullptr;
  if (FAILED(sample->GetPointer(&data)) || !data) return S_FALSE;
  if (FOwner->FStopVideo) {
    FOwner->FEvent.Wait(2000);
  } else {
    TBCAutoLock lock(&FOwner->FDataLock);
    FOwner->RenderIdleFrame(FBackDIB);
    // The copy stays inside both the picture and the sample, whatever size either has.
    const int rowBytes = std::min(FOutWidth, FBackDIB.Width()) * 4;
    const int rows = std::min(FOutHeight, FBackDIB.Height());
    const long capacity = sample->GetSize();
    const int fit = rowBytes > 0 ? int(std::min<long>(rows, capacity / std::max(1, FOutWidth * 4))) : 0;
    for (int r = 0; r < fit; ++r) {
      // Bottom-up output starts with the last row: of 480 rows, r = 0 takes row 479; with a
      // negative height it takes row 0.
      const std::uint32_t* from = FBackDIB.GetScanLine(FSignHeight < 0 ? r : rows - 1 - r);
      std::memcpy(data + std::size_t(r) * std::size_t(FOutWidth) * 4, from, std::size_t(rowBytes));
    }
    sample->SetActualDataLength(std::min<long>(capacity, long(FOutWidth) * FOutHeight * 4));
  }
  sample->SetSyncPoint(TRUE);
  // Without time stamps a renderer shows the sample on arrival, so the wait below sets the pace:
  // 33 ms at 30 frames a second.
  sample->SetTime(nullptr, nullptr);
  // Woken early when the filter stops.
  FOwner->FEvent.Wait(DWORD(1000 / std::max(1, FBackFrameRate)));
  return S_OK;
}

HRESULT TVideoSourceStream::ResizeOutput(int w, int h) {
  if (FBackDIB.Empty() || (FBackDIB.Width() == w && FBackDIB.Height() == h) || w <= 0 || h <= 0) return S_OK;
  IPin* peer = GetConnected();
  if (!peer) return E_FAIL;
  if (classOfPin(peer) == CLSID_VideoRenderer) {
    FOwner->NotifyEvent(EC_ERRORABORT, E_FAIL, 0);
    return E_FAIL;
  }
  TBCMediaType mt(FMediaType);
  if (!mt.pbFormat || mt.cbFormat < sizeof(VIDEOINFOHEADER)) return E_FAIL;
  auto* vih = reinterpret_cast<VIDEOINFOHEADER*>(mt.pbFormat);
  vih->rcSource = RECT{0, 0, w, h};
  vih->rcTarget = RECT{0, 0, w, h};
  vih->bmiHeader.biXPelsPerMeter = vih->bmiHeader.biYPelsPerMeter = 0;
  vih->bmiHeader.biWidth = w;
  vih->bmiHeader.biHeight = FSignHeight < 0 ? -h : h;
  vih->bmiHeader.biSizeImage = DWORD(w * h * vih->bmiHeader.biBitCount / 8);
  peer->QueryAccept(&mt);
  if (FAILED(peer->ReceiveConnection(this, &mt))) return E_FAIL;
  // Our renderers keep the allocator they were given: it is set up again for the new size
  // (this runs on the streaming thread, between two samples).
  if (IMemAllocator* alloc = PeekAllocator()) {
    ALLOCATOR_PROPERTIES props{1, w * h * 4, 1, 0}, actual{};
    // An allocator refuses new properties while committed, so it is decommitted first.
    alloc->Decommit();
    if (FAILED(alloc->SetProperties(&props, &actual)) || FAILED(alloc->Commit())) return E_FAIL;
  }
  IMediaSample* sample = nullptr;
  if (FAILED(GetDeliveryBuffer(&sample, nullptr, nullptr, 0)) || !sample) return E_FAIL;
  AM_MEDIA_TYPE* given = nullptr;
  // The renderer may attach a type of its own to the buffer, and that one is then used. Otherwise
  // the width is worked out from the buffer: 1228800 bytes over 480 rows at 32 bits gives 640.
  if (sample->GetMediaType(&given) == S_OK && given) {
    mt = *given;
    DeleteMediaType(given);
  } else if (vih->bmiHeader.biBitCount > 0) {
    vih->bmiHeader.biWidth = int(sample->GetSize() / std::max(1, std::abs(int(vih->bmiHeader.biHeight)))) * 8 / vih->bmiHeader.biBitCount;
    sample->SetMediaType(&mt);
  }
  sample->Release();
  {
    TBCAutoLock lock(&FOwner->FDataLock);
    FBackDIB.SetSize(w, h);
    FBackDIB.FillRect(0, 0, w, h, 0xFF000000u);
    FOwner->FOldDIB.reset();
    FOwner->FNewDIB.reset();
    // The picture on show is drawn again at the new size rather than left black until the next.
    FOwner->FNeedAnimation = false;
    if (!FOwner->FAlbumDIB.Empty()) FOwner->FChangedAlbum = true;
  }
  RequestMediaType(&mt);
  // Width in the low word, height in the high: 640 x 480 is sent as 31457920.
  FOwner->NotifyEvent(EC_VIDEO_SIZE_CHANGED, LONG_PTR((h & 0xFFFF) << 16 | (w & 0xFFFF)), 0);
  return S_OK;
}

// ---- filter ----

TVideoSource::TVideoSource(const QString& name, bool aSetImage, bool aSetSize, bool aVisual, const QStringList* PicList, HRESULT* phr)
    : TBCSource(name.toUtf8().constData(), nullptr, NewRandomGuid(), phr), FEvent(false) {
  FVisual = aVisual;
  // A given list makes a slide show of just those files; otherwise pictures come from the current
  // medium's folder plus the folders set in the options, or the user's picture folder when none
  // are set.
  if (PicList) {
    FPicSlider = true;
    for (const QString& file : *PicList)
      if (IsPictureFileName(file)) FAlbumList << file;
    // A list without pictures makes no pin: the caller is told and must not use the filter.
    if (FAlbumList.isEmpty()) {
      if (phr) *phr = E_INVALIDARG;
      return;
    }
  } else {
    FPicSlider = false;
    AddFolderPictures(IdleVideoHost().CurrentMediaFile());
    QStringList folders;
    TStoreKeyBlock key(IdentityKeyPath() + QStringLiteral("\\SVAddFolderList"));
    if (key.Open()) SettingsStore->GetValueNames(folders);
    key.Close();
    if (folders.isEmpty()) {
      const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
      // AddFolderPictures expects a file and searches its folder, so a name is appended; a.avi
      // need not exist.
      if (!pictures.isEmpty() && QFileInfo(pictures).isDir()) AddFolderPictures(pictures + QStringLiteral("/a.avi"));
    } else {
      for (const QString& folder : folders)
        if (QFileInfo(folder).isDir()) AddFolderPictures(folder + QStringLiteral("/a.avi"));
    }
  }
  // 98304 bytes: three windows of 1024 frames for 8 channels of 4 bytes. UpdateSoundData grows it
  // for larger frames.
  FAudioBuffer.assign(std::size_t(3 * kStoredFrames * 8 * 4), 0);
  FSourceStream = new TVideoSourceStream(this, phr);
  FSourceStream->LoadOption();
  if (aSetImage || aSetSize) FSourceStream->PrepareBackImage(aSetImage);
}

// Wakes a streaming thread that sits in one of FillBuffer's waits.
TVideoSource::~TVideoSource() { FEvent.Set(); }

// Goes by the extension alone, in either case; LoadPicture finds out whether the file can be read.
bool TVideoSource::IsPictureFileName(const QString& name) {
  const QString ext = QFileInfo(name).suffix().toUpper();
  return ext == QLatin1String("JPG") || ext == QLatin1String("JPEG") || ext == QLatin1String("BMP") || ext == QLatin1String("PNG") ||
         ext == QLatin1String("GIF");
}

void TVideoSource::AddFolderPictures(const QString& fileInFolder) {
  if (fileInFolder.isEmpty()) return;
  const QDir dir = QFileInfo(fileInFolder).dir();
  if (!dir.exists()) return;
  for (const QString& entry : dir.entryList(QDir::Files, QDir::Unsorted))
    if (IsPictureFileName(entry)) FAlbumList << dir.filePath(entry);
  FAlbumOldTime = 0;
}

void TVideoSource::UpdateSoundData(const void* pSample, int len, int bps, int nch, int srate, bool isFloat) {
  if (FStopVideo) return;
  try {
    TBCAutoLock lock(&FAudioLock);
    if (len > 0 && pSample && nch > 0 && bps >= 8) {
      FSampleRate = srate;
      FSampleCh = nch;
      FSampleBps = bps;
      FSampleFloat = isFloat;
      FSampleMul = nch * bps / 8;
      // For 16-bit stereo a frame is 4 bytes, so at most 4096 bytes are kept, cut to whole frames.
      len = std::min(len, kStoredFrames * FSampleMul);
      len -= len % FSampleMul;
      const std::size_t room = std::size_t(3 * kStoredFrames) * std::size_t(FSampleMul);
      if (FAudioBuffer.size() < room) FAudioBuffer.resize(room, 0);
      std::memcpy(FAudioBuffer.data(), pSample, std::size_t(len));
      // Zeros after the block are what the window in RenderIdleFrame moves into when no new sound
      // arrives; left-over bytes of an earlier block would show up there.
      std::fill(FAudioBuffer.begin() + len, FAudioBuffer.end(), 0);
      FSampleLen = len;
    }
    FOldClock = GetTickCount();
  } catch (...) {
  }
}

void TVideoSource::SelectPrevNextPic(bool IsNext) {
  const int count = int(FAlbumList.size());
  if (count == 0) return;
  // Wraps both ways: with 5 pictures, next from 4 gives 0 and previous from 0 gives 4.
  int i = PictureIndex % count + (IsNext ? 1 : -1);
  if (i < 0) i = count - 1;
  if (i >= count) i = 0;
  PictureIndex = i;
  FCustomSelect = true;
  FAlbumOldTime = 0;
}

int TVideoSource::StoredSoundBytes() {
  TBCAutoLock lock(&FAudioLock);
  return FSampleLen;
}

QImage TVideoSource::LastFrame() {
  // Waits for a frame being drawn to be finished.
  TBCAutoLock lock(&FDataLock);
  return FSourceStream ? FSourceStream->FBackDIB.ToOpaqueImage() : QImage();
}

std::int64_t TVideoSource::NowTime() {
  REFERENCE_TIME t = 0;
  if (FClock && SUCCEEDED(FClock->GetTime(&t))) return t;
  return std::int64_t(GetTickCount());
}

void TVideoSource::RenderIdleFrame(TFastDIB& dib) {
  if (FPauseVisual || !FVisual) return;
  TSoundWindow sound;
  {
    // The window is copied out so that drawing does not hold up UpdateSoundData. The copy is a
    // member, because sound points into it until DrawFrame returns.
    TBCAutoLock lock(&FAudioLock);
    if (FSampleLen > 0 && FSampleMul > 0) {
      const DWORD clock = FOldClock;
      const std::int64_t elapsed = clock ? std::int64_t(GetTickCount() - clock) : 0;
      // The window moves on in real time between two blocks, but never past the stored sound.
      std::int64_t offset = elapsed * FSampleRate * FSampleMul / 1000;
      // Two block lengths at most: offset plus one block then ends within three, the size kept in
      // FAudioBuffer.
      offset = std::clamp<std::int64_t>(offset, 0, 2 * std::int64_t(FSampleLen));
      // A remainder would start the window inside a frame and mix up the channels: 5 ms at 44.1
      // kHz give 882, cut to 880.
      offset -= offset % FSampleMul;
      FDrawAudio.assign(FAudioBuffer.begin() + offset, FAudioBuffer.begin() + offset + FSampleLen);
      sound = {FDrawAudio.data(), FSampleLen, FSampleBps, FSampleCh, FSampleRate, FSampleFloat};
    }
  }
  DrawFrame(dib, sound, NowTime());
}
