/*
 * Declares two pins that are each both a DirectShow source stream and an object the engine calls,
 * and the filter that holds engine, player and pins together. What the engine delivers through the
 * device and site methods waits in a queue until the pin's FillBuffer passes it to the graph.
 * Several flags and counters are atomics because engine callbacks, streaming threads and the
 * opening thread share them. The pins point back to the filter by plain pointers, so the filter
 * must outlive them.
 */
#pragma once
// "Zuv RealMedia Source Filter": a RealMedia file or stream played by the RealMedia engine
// ("pnen3260.dll" of the program folder). The engine writes its sound into the audio pin, which
// stands in as its audio device (16-bit PCM, seekable), and blits its pictures into the video
// pin, which stands in as its video site (uncompressed pictures, made when the engine asks for a
// site). A login dialog answers the engine's requests for a user name and password.
#include <QString>
#include <atomic>
#include <deque>
#include <vector>
#include "outside/realengine/RmaInterfaces.h"
#include "pipeline/dshowutil/SeekingStream.h"
#include "platform/dshow/BCPosPassThru.h"
#include "platform/dshow/BCSource.h"
#include "platform/dshow/BCSync.h"

// The pins point to the filter and the filter to its pins, so these names are needed ahead of the
// classes.
class TRealVideoPin;
class TRealMediaSource;

// The engine writes at its own pace through IRMAAudioDevice, and the streaming thread takes the
// blocks in FillBuffer. Seeks and rate changes arrive through the Change methods and SetRate,
// which restart the thread. FStartPos, FStopPos and FDurationPos come from the base class and
// count in 100 ns units.
class TRealAudioPin final : public TBCSeekingStream, public IRMAAudioDevice {
 public:
  TRealAudioPin(HRESULT* phr, TRealMediaSource* source, IRMAPlayer* player);
  ~TRealAudioPin() override;
  ZUV_DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

  // IRMAAudioDevice
  HRESULT Open(const TRMAAudioFormat* format, IRMAAudioDeviceResponse* response) override;
  HRESULT Close(BOOL flush) override;
  HRESULT Resume() override;
  HRESULT Pause() override;
  HRESULT Write(const TRMAAudioData* data) override;
  BOOL InitVolume(std::uint16_t, std::uint16_t) override { return TRUE; }
  HRESULT SetVolume(std::uint16_t volume) override;
  std::uint16_t GetVolume() override { return FVolume; }
  // Only lifts the pause; queued blocks stay until Drain or a flushing Close.
  HRESULT Reset() override { return Resume(); }
  HRESULT Drain() override;
  // Accepts what the engine proposes; GetMediaType then describes it downstream as PCM.
  HRESULT CheckFormat(const TRMAAudioFormat*) override { return S_OK; }
  HRESULT GetCurrentAudioTime(std::uint32_t& ms) override;

  // The pin
  HRESULT FillBuffer(IMediaSample* pSample) override;
  using TBCSourceStream::GetMediaType;
  HRESULT GetMediaType(TBCMediaType* pMediaType) override;
  HRESULT DecideBufferSize(IMemAllocator* pAlloc, ALLOCATOR_PROPERTIES* pRequest) override;
  HRESULT OnThreadStartPlay() override;
  HRESULT ChangeStart() override;
  HRESULT ChangeStop() override;
  HRESULT ChangeRate() override;
  HRESULT SetRate(double dRate) override;

  // True from the engine's Open with a response until Close. OpenRealMedia waits for this to know
  // that the device is in use.
  bool HasResponse() const { return bool(FStreamResponse); }
  std::uint32_t BytesPerSecond() const { return FBitsPerSec; }

  // Set for a new block, and by Stop and restarts to cut a wait short. It is only a hint: the
  // queue tells whether there is data.
  TBCAMEvent FEvent;
  // Set by CloseMedia and cleared by a seek.
  std::atomic<bool> FExitStop{false};
  TRealVideoPin* FVideoPin = nullptr;

 private:
  void restartStreaming();
  // One write of the engine. The reference keeps the engine's buffer alive until FillBuffer has
  // copied it; AudioTime is the engine's time for it in ms.
  struct TBlock {
    ComPtr<IRMABuffer> Data;
    std::uint32_t AudioTime = 0;
  };
  ComPtr<IRMAPlayer> FPlayer;
  // Stands until the engine opens the device: stereo, 16 bits, 44100 Hz, blocks of up to 8192
  // bytes. Its byte rate is the 176400 that FBitsPerSec starts with.
  TRMAAudioFormat FAudioFormat{2, 16, 44100, 8192};
  ComPtr<IRMAAudioDeviceResponse> FStreamResponse;
  std::atomic<bool> FPaused{false};
  std::uint32_t FGranularity = 0;
  // Remembered for GetVolume; the samples are not scaled by it.
  std::uint16_t FVolume = 100;
  std::deque<TBlock> FQueue;
  // Time of the block last taken from the queue, which serves as the clock while the graph has
  // none.
  std::atomic<std::uint32_t> FCurrentAudioClock{0};
  std::uint32_t FBitsPerSec = 176400;  // bytes per second, despite the name
  TBCCritSec FDataLock;
  bool FDiscontinuity = false;
  // False from a seek until the next block arrives.
  std::atomic<bool> FWritten{false};
  // After a seek to 5 s the first is 0 and the second 50000000: one stamps the samples, the other
  // is held against the stop position and the duration.
  REFERENCE_TIME FSampleTime = 0, FMediaTime = 0;
  TRealMediaSource* FSource;
};

// The engine announces a format with BeginOptimizedBlt and then delivers pictures with
// OptimizedBlt, each copied into FQueue. Type negotiation works from the last announced format, so
// connecting the pin makes sense only after a first blit, which OpenRealMedia waits for.
class TRealVideoPin final : public TBCSourceStream, public IRMAVideoSurface, public IRMASiteWindowless, public IRMASite2, public IRMASite {
 public:
  TRealVideoPin(HRESULT* phr, TRealMediaSource* source, IRMAPlayer* player);
  ~TRealVideoPin() override;
  ZUV_DECLARE_IUNKNOWN
  // The pin's interfaces, then those of its property set.
  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

  // IRMAVideoSurface
  HRESULT Blt(std::uint8_t* image, TRMABitmapInfoHeader* info, PNxRect& destination, PNxRect& source) override;
  HRESULT BeginOptimizedBlt(TRMABitmapInfoHeader* info) override;
  HRESULT OptimizedBlt(std::uint8_t* bits, PNxRect& destination, PNxRect& source) override;
  // Nothing needs undoing, as each picture was copied when it came.
  HRESULT EndOptimizedBlt() override { return S_OK; }
  HRESULT GetOptimizedFormat(std::uint32_t& compression) override;
  HRESULT GetPreferredFormat(std::uint32_t& compression) override;
  // IRMASite
  HRESULT AttachUser(IRMASiteUser* user) override;
  HRESULT DetachUser() override;
  HRESULT GetUser(IRMASiteUser*& user) override;
  HRESULT CreateChild(IRMASite*& child) override;
  HRESULT DestroyChild(IRMASite*) override { return S_OK; }
  HRESULT AttachWatcher(IRMASiteWatcher* watcher) override;
  HRESULT DetachWatcher() override;
  HRESULT SetPosition(PNxPoint position) override;
  HRESULT GetPosition(PNxPoint& position) override;
  HRESULT SetSize(PNxSize size) override;
  HRESULT GetSize(PNxSize& size) override;
  HRESULT DamageRect(PNxRect) override;
  HRESULT DamageRegion(void*) override;
  HRESULT ForceRedraw() override;
  // IRMASite2
  HRESULT UpdateSiteWindow(void*) override { return S_OK; }
  HRESULT ShowSite(BOOL show) override;
  BOOL IsSiteVisible() override { return FIsVisible ? TRUE : FALSE; }
  HRESULT SetZOrder(std::int32_t order) override;
  HRESULT GetZOrder(std::int32_t& order) override;
  HRESULT MoveSiteToTop() override { return S_OK; }
  HRESULT GetVideoSurface(IRMAVideoSurface*& surface) override;
  std::uint32_t GetNumberOfChildSites() override { return 0; }
  HRESULT AddPassiveSiteWatcher(IUnknown*) override { return S_OK; }
  HRESULT RemovePassiveSiteWatcher(IUnknown*) override { return S_OK; }
  HRESULT SetCursor(void*, void*&) override { return 1; }
  // IRMASiteWindowless
  HRESULT EventOccurred(PNxEvent*) override { return E_NOTIMPL; }
  // The site has no window behind it, so there is no parent to name.
  void* GetParentWindow() override { return nullptr; }

  // The pin
  HRESULT FillBuffer(IMediaSample* pSample) override;
  using TBCSourceStream::GetMediaType;
  HRESULT GetMediaType(TBCMediaType* pMediaType) override;
  HRESULT CheckMediaType(const AM_MEDIA_TYPE* pmt) override;
  HRESULT DecideBufferSize(IMemAllocator* pAlloc, ALLOCATOR_PROPERTIES* pRequest) override;
  HRESULT BreakConnect() override;
  // Keeps a VIDEOINFOHEADER type that downstream proposes; E_FAIL for others.
  HRESULT RequestMediaType(const AM_MEDIA_TYPE* pmt);

  bool HasPicture();
  // 0 until the engine first announces a format; OpenRealMedia reads that as a clip without usable
  // pictures.
  int BitCount() const { return FBitmapInfo.biBitCount; }
  // A borrowed pointer without a reference of its own, null if the player had no class factory.
  IRMAValues* Values() const { return FRMAValues.Get(); }

  TBCAMEvent FEvent;
  std::atomic<bool> FExitStop{false};

 private:
  ComPtr<IRMAPlayer> FPlayer;
  PNxPoint FPosition{0, 0};
  PNxSize FSize{0, 0};
  // The site counts as visible from the start, so a redraw works before any ShowSite call.
  bool FDamaged = false, FInRedraw = false, FIsVisible = true;
  std::int32_t FZOrder = 0;
  ComPtr<IRMACommonClassFactory> FCCF;
  ComPtr<IRMASiteWatcher> FWatcher;
  ComPtr<IRMAValues> FRMAValues;
  ComPtr<IRMASiteUser> FUser;
  TRMABitmapInfoHeader FBitmapInfo{};
  // Owned by the pin; null means that the type follows FBitmapInfo.
  AM_MEDIA_TYPE* FReqMediaType = nullptr;
  TBCCritSec FDataLock;
  // Signed height of the last offer that was not RGB, 0 before the first.
  int FOldHeight = 0;
  // Oldest picture first, guarded by FDataLock together with FSpare. An empty vector cannot stand
  // for a picture, since FillBuffer reads it as nothing new.
  std::deque<std::vector<std::uint8_t>> FQueue;
  std::vector<std::vector<std::uint8_t>> FSpare;  // delivered pictures' buffers, for the next ones
  // Set by the first picture and not cleared again, so HasPicture means that one has come at some
  // time, not that one is waiting.
  std::atomic<bool> FWriten{false};
  TRealMediaSource* FSource;
};

// The constructor loads the engine, IsRealInit tells whether that worked, and OpenRealMedia then
// builds player and pins. The engine reports length, buffering, site and login requests straight
// to this object through the inherited callback interfaces.
class TRealMediaSource final : public TBCSource,
                               public IAMNetworkStatus,
                               public IRMAErrorSink,
                               public IRMASiteSupplier,
                               public IRMAAuthenticationManager,
                               public IRMAClientAdviseSink {
 public:
  explicit TRealMediaSource(const QString& name);
  ~TRealMediaSource() override;
  ZUV_DECLARE_IUNKNOWN
  ZUV_DECLARE_IDISPATCH
  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

  // Must be true before OpenRealMedia can succeed; it is false when the module or either of its
  // two entry points was not found.
  bool IsRealInit() const { return FCreateRealEngine != nullptr; }
  // 0 when the engine took the name and its sound device is in place.
  int OpenRealMedia(const QString& fileName);
  void CloseEngine();
  // Tells the pins to end and forgets them; player and engine stay until CloseEngine.
  void CloseMedia();
  HRESULT Pause() override;
  HRESULT Run(REFERENCE_TIME tStart) override;
  HRESULT Stop() override;
  // The login dialog; user and password are read and written.
  static bool ShowRealPassForm(const QString& caption, QString& user, QString& password);

  // IAMNetworkStatus
  HRESULT get_ReceivedPackets(LONG*) override { return E_NOTIMPL; }
  HRESULT get_RecoveredPackets(LONG*) override { return E_NOTIMPL; }
  HRESULT get_LostPackets(LONG*) override { return E_NOTIMPL; }
  HRESULT get_ReceptionQuality(LONG*) override { return E_NOTIMPL; }
  HRESULT get_BufferingCount(LONG*) override { return E_NOTIMPL; }
  HRESULT get_IsBroadcast(VARIANT_BOOL* broadcast) override;
  HRESULT get_BufferingProgress(LONG* progress) override;
  // IRMAErrorSink: the engine's errors are heard and not acted on.
  HRESULT ErrorOccurred(std::uint8_t, std::uint32_t, std::uint32_t, const char*, const char*) override { return S_OK; }
  // IRMASiteSupplier
  HRESULT SitesNeeded(std::uint32_t requestId, IRMAValues* siteProperties) override;
  HRESULT SitesNotNeeded(std::uint32_t requestId) override;
  HRESULT BeginChangeLayout() override { return E_NOTIMPL; }
  HRESULT DoneChangeLayout() override { return S_OK; }
  // IRMAAuthenticationManager
  HRESULT HandleAuthenticationRequest(IRMAAuthenticationManagerResponse* response) override;
  // IRMAClientAdviseSink
  HRESULT OnPosLength(std::uint32_t, std::uint32_t length) override;
  HRESULT OnPresentationOpened() override { return S_OK; }
  HRESULT OnPresentationClosed() override { return S_OK; }
  HRESULT OnStatisticsChanged() override { return S_OK; }
  HRESULT OnPreSeek(std::uint32_t, std::uint32_t) override { return S_OK; }
  HRESULT OnPostSeek(std::uint32_t, std::uint32_t) override { return S_OK; }
  HRESULT OnStop() override { return S_OK; }
  HRESULT OnPause(std::uint32_t) override { return S_OK; }
  HRESULT OnBegin(std::uint32_t) override { return S_OK; }
  HRESULT OnBuffering(std::uint32_t, std::uint16_t percent) override;
  HRESULT OnContacting(const char*) override { return S_OK; }

  // The stream time in ms while the filter has a clock, else -1.
  std::int64_t StreamTimeMs();
  // While this is false the pins slow down by 10 ms a sample.
  bool IsRunning() const { return FState == State_Running; }
  bool IsDone();

  // Null before OpenRealMedia, after CloseMedia, and when the engine did not open its sound device
  // in time, so users must test it.
  TRealAudioPin* FAudioPin = nullptr;
  // Null until the engine asks for a site, and again if no picture format came.
  TRealVideoPin* FVideoPin = nullptr;
  std::atomic<std::uint32_t> FTotalTime{0};
  // In percent. Starts at 100, so a clip that never reports buffering counts as ready.
  std::atomic<int> FBuffering{100};
  // True while the login dialog is open, so OpenRealMedia does not count that time against its
  // wait for the sound device.
  std::atomic<bool> FOnAuthentication{false};
  // The name the engine was given ("file:" + path for a local file).
  QByteArray FFileName;

 private:
  void loadRealEngine();
  void unloadRealEngine();
  void removePin(TBCSourceStream*& pin);
  ComPtr<IRMASiteManager> FSiteManager;
  // This and the next pointer are valid only while the module is loaded; after loading, both are
  // set or both are null.
  TCreateEngineFunc FCreateRealEngine = nullptr;
  TCloseEngineFunc FCloseRealEngine = nullptr;
  HMODULE FhRealHandle = nullptr;
  bool FPaused = false;
  std::uint32_t FPausedPos = 0;
  ComPtr<IRMAClientEngine> FRealEngine;
  ComPtr<IRMAPlayer> FRealPlayer;
};
