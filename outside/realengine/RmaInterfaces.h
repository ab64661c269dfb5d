#pragma once
// The RealMedia engine's client interfaces, as the engine module and its host speak them: the
// engine and its players, the audio device the host puts in the engine's place, the video site
// and surface the engine draws into, property sets, buffers and the sinks that hear of errors,
// progress and logins. Records are the native ones shared by host and module.
#include <cstdint>
#include "platform/com/ComPtr.h"
#include "platform/win32/Guid.h"

struct TRMAAudioFormat {
  std::uint16_t uChannels;
  std::uint16_t uBitsPerSample;
  std::uint32_t ulSamplesPerSec;
  std::uint16_t uMaxBlockSize;
};

struct IRMABuffer;
struct TRMAAudioData {
  IRMABuffer* pData;
  std::uint32_t ulAudioTime;  // ms
  std::int32_t uAudioStreamType;
};

struct TRMABitmapInfoHeader {
  std::uint32_t biSize;
  std::int32_t biWidth;
  std::int32_t biHeight;
  std::uint16_t biPlanes;
  std::uint16_t biBitCount;
  std::uint32_t biCompression;
  std::uint32_t biSizeImage;
  std::int32_t biXPelsPerMeter;
  std::int32_t biYPelsPerMeter;
  std::uint32_t biClrUsed;
  std::uint32_t biClrImportant;
  std::uint32_t rcolor, gcolor, bcolor;
};
static_assert(sizeof(TRMABitmapInfoHeader) == 52);

struct PNxPoint {
  std::int32_t x, y;
};
struct PNxSize {
  std::int32_t cx, cy;
};
struct PNxRect {
  std::int32_t left, top, right, bottom;
};
struct PNxEvent {
  std::uint32_t event;
  void* window;
  void* param1;
  void* param2;
  std::uint32_t result;
  BOOL handled;
};
// A site user draws on this event: param1 is the site's video surface.
constexpr std::uint32_t RMA_SURFACE_UPDATE = 0x2001;
constexpr HRESULT RMA_NOT_AUTHORIZED = HRESULT(0x800400CE);

struct IRMABuffer : IUnknown {
  static constexpr GUID iid = "{00001300-0901-11D1-8B06-00A024406D59}"_guid;
  virtual HRESULT Set(const std::uint8_t* data, std::uint32_t size) = 0;
  virtual std::uint8_t* GetBuffer() = 0;
  virtual std::uint32_t GetSize() = 0;
};

struct IRMAValues : IUnknown {
  static constexpr GUID iid = "{00001302-0901-11D1-8B06-00A024406D59}"_guid;
  virtual HRESULT SetPropertyCString(const char* name, IRMABuffer* value) = 0;
  // S_OK with a reference, E_FAIL when the property is not set.
  virtual HRESULT GetPropertyCString(const char* name, IRMABuffer** value) = 0;
};

struct IRMACommonClassFactory : IUnknown {
  static constexpr GUID iid = "{00000000-0901-11D1-8B06-00A024406D59}"_guid;
  // Class ids are the interface ids of IRMAValues and IRMABuffer.
  virtual HRESULT CreateInstance(REFCLSID clsid, void** object) = 0;
};

struct IRMAAudioDeviceResponse : IUnknown {
  static constexpr GUID iid = "{00000701-0901-11D1-8B06-00A024406D59}"_guid;
  virtual HRESULT OnTimeSync(std::uint32_t ms) = 0;
};

struct IRMAAudioDevice : IUnknown {
  static constexpr GUID iid = "{00000700-0901-11D1-8B06-00A024406D59}"_guid;
  virtual HRESULT Open(const TRMAAudioFormat* format, IRMAAudioDeviceResponse* response) = 0;
  virtual HRESULT Close(BOOL flush) = 0;
  virtual HRESULT Resume() = 0;
  virtual HRESULT Pause() = 0;
  virtual HRESULT Write(const TRMAAudioData* data) = 0;
  virtual BOOL InitVolume(std::uint16_t minimum, std::uint16_t maximum) = 0;
  virtual HRESULT SetVolume(std::uint16_t volume) = 0;
  virtual std::uint16_t GetVolume() = 0;
  virtual HRESULT Reset() = 0;
  virtual HRESULT Drain() = 0;
  virtual HRESULT CheckFormat(const TRMAAudioFormat* format) = 0;
  virtual HRESULT GetCurrentAudioTime(std::uint32_t& ms) = 0;
};

struct IRMAAudioDeviceManager : IUnknown {
  static constexpr GUID iid = "{0000070A-0901-11D1-8B06-00A024406D59}"_guid;
  virtual HRESULT Replace(IRMAAudioDevice* device) = 0;
};

struct IRMAAudioPushdown : IUnknown {
  static constexpr GUID iid = "{0000070D-0901-11D1-8B06-00A024406D59}"_guid;
  virtual HRESULT SetAudioPushdown(std::uint32_t ms) = 0;
};

struct IRMAErrorSink : IUnknown {
  static constexpr GUID iid = "{00000800-0901-11D1-8B06-00A024406D59}"_guid;
  virtual HRESULT ErrorOccurred(std::uint8_t severity, std::uint32_t rmaCode, std::uint32_t userCode, const char* userString,
                                const char* moreInfoUrl) = 0;
};

struct IRMAErrorSinkControl : IUnknown {
  static constexpr GUID iid = "{00000802-0901-11D1-8B06-00A024406D59}"_guid;
  virtual HRESULT AddErrorSink(IRMAErrorSink* sink, std::uint8_t lowSeverity, std::uint8_t highSeverity) = 0;
  virtual HRESULT RemoveErrorSink(IRMAErrorSink* sink) = 0;
};

struct IRMAClientAdviseSink : IUnknown {
  static constexpr GUID iid = "{00000B00-0901-11D1-8B06-00A024406D59}"_guid;
  virtual HRESULT OnPosLength(std::uint32_t position, std::uint32_t length) = 0;
  virtual HRESULT OnPresentationOpened() = 0;
  virtual HRESULT OnPresentationClosed() = 0;
  virtual HRESULT OnStatisticsChanged() = 0;
  virtual HRESULT OnPreSeek(std::uint32_t oldTime, std::uint32_t newTime) = 0;
  virtual HRESULT OnPostSeek(std::uint32_t oldTime, std::uint32_t newTime) = 0;
  virtual HRESULT OnStop() = 0;
  virtual HRESULT OnPause(std::uint32_t time) = 0;
  virtual HRESULT OnBegin(std::uint32_t time) = 0;
  virtual HRESULT OnBuffering(std::uint32_t flags, std::uint16_t percent) = 0;
  virtual HRESULT OnContacting(const char* host) = 0;
};

struct IRMAVideoSurface : IUnknown {
  static constexpr GUID iid = "{00002200-0901-11D1-8B06-00A024406D59}"_guid;
  virtual HRESULT Blt(std::uint8_t* image, TRMABitmapInfoHeader* info, PNxRect& destination, PNxRect& source) = 0;
  virtual HRESULT BeginOptimizedBlt(TRMABitmapInfoHeader* info) = 0;
  virtual HRESULT OptimizedBlt(std::uint8_t* bits, PNxRect& destination, PNxRect& source) = 0;
  virtual HRESULT EndOptimizedBlt() = 0;
  virtual HRESULT GetOptimizedFormat(std::uint32_t& compression) = 0;
  virtual HRESULT GetPreferredFormat(std::uint32_t& compression) = 0;
};

struct IRMASite;
struct IRMASiteUser : IUnknown {
  static constexpr GUID iid = "{00000D02-0901-11D1-8B06-00A024406D59}"_guid;
  virtual HRESULT AttachSite(IRMASite* site) = 0;
  virtual HRESULT DetachSite() = 0;
  virtual HRESULT HandleEvent(PNxEvent* event) = 0;
  virtual BOOL NeedsWindowedSites() = 0;
};

struct IRMASiteWatcher : IUnknown {
  static constexpr GUID iid = "{00000D03-0901-11D1-8B06-00A024406D59}"_guid;
  virtual HRESULT AttachSite(IRMASite* site) = 0;
  virtual HRESULT DetachSite() = 0;
  virtual HRESULT ChangingPosition(PNxPoint oldPosition, PNxPoint& newPosition) = 0;
  virtual HRESULT ChangingSize(PNxSize oldSize, PNxSize& newSize) = 0;
};

struct IRMASite : IUnknown {
  static constexpr GUID iid = "{00000D01-0901-11D1-8B06-00A024406D59}"_guid;
  virtual HRESULT AttachUser(IRMASiteUser* user) = 0;
  virtual HRESULT DetachUser() = 0;
  virtual HRESULT GetUser(IRMASiteUser*& user) = 0;
  virtual HRESULT CreateChild(IRMASite*& child) = 0;
  virtual HRESULT DestroyChild(IRMASite* child) = 0;
  virtual HRESULT AttachWatcher(IRMASiteWatcher* watcher) = 0;
  virtual HRESULT DetachWatcher() = 0;
  virtual HRESULT SetPosition(PNxPoint position) = 0;
  virtual HRESULT GetPosition(PNxPoint& position) = 0;
  virtual HRESULT SetSize(PNxSize size) = 0;
  virtual HRESULT GetSize(PNxSize& size) = 0;
  virtual HRESULT DamageRect(PNxRect rect) = 0;
  virtual HRESULT DamageRegion(void* region) = 0;
  virtual HRESULT ForceRedraw() = 0;
};

struct IRMASite2 : IUnknown {
  static constexpr GUID iid = "{00000D0A-0901-11D1-8B06-00A024406D59}"_guid;
  virtual HRESULT UpdateSiteWindow(void* window) = 0;
  virtual HRESULT ShowSite(BOOL show) = 0;
  virtual BOOL IsSiteVisible() = 0;
  virtual HRESULT SetZOrder(std::int32_t order) = 0;
  virtual HRESULT GetZOrder(std::int32_t& order) = 0;
  virtual HRESULT MoveSiteToTop() = 0;
  virtual HRESULT GetVideoSurface(IRMAVideoSurface*& surface) = 0;
  virtual std::uint32_t GetNumberOfChildSites() = 0;
  virtual HRESULT AddPassiveSiteWatcher(IUnknown* watcher) = 0;
  virtual HRESULT RemovePassiveSiteWatcher(IUnknown* watcher) = 0;
  virtual HRESULT SetCursor(void* cursor, void*& oldCursor) = 0;
};

struct IRMASiteWindowless : IUnknown {
  static constexpr GUID iid = "{00000D0B-0901-11D1-8B06-00A024406D59}"_guid;
  virtual HRESULT EventOccurred(PNxEvent* event) = 0;
  virtual void* GetParentWindow() = 0;
};

struct IRMASiteManager : IUnknown {
  static constexpr GUID iid = "{00000D08-0901-11D1-8B06-00A024406D59}"_guid;
  virtual HRESULT AddSite(IRMASite* site) = 0;
  virtual HRESULT RemoveSite(IRMASite* site) = 0;
};

struct IRMASiteSupplier : IUnknown {
  static constexpr GUID iid = "{00000D09-0901-11D1-8B06-00A024406D59}"_guid;
  virtual HRESULT SitesNeeded(std::uint32_t requestId, IRMAValues* siteProperties) = 0;
  virtual HRESULT SitesNotNeeded(std::uint32_t requestId) = 0;
  virtual HRESULT BeginChangeLayout() = 0;
  virtual HRESULT DoneChangeLayout() = 0;
};

struct IRMAAuthenticationManagerResponse : IUnknown {
  static constexpr GUID iid = "{00000F01-0901-11D1-8B06-00A024406D59}"_guid;
  virtual HRESULT AuthenticationRequestDone(HRESULT result, const char* user, const char* password) = 0;
};

struct IRMAAuthenticationManager : IUnknown {
  static constexpr GUID iid = "{00000F00-0901-11D1-8B06-00A024406D59}"_guid;
  virtual HRESULT HandleAuthenticationRequest(IRMAAuthenticationManagerResponse* response) = 0;
};

struct IRMAPlayer : IUnknown {
  static constexpr GUID iid = "{00000402-0901-11D1-8B06-00A024406D59}"_guid;
  virtual BOOL IsDone() = 0;
  virtual BOOL IsLive() = 0;
  virtual std::uint32_t GetCurrentPlayTime() = 0;
  virtual HRESULT OpenURL(const char* url) = 0;
  virtual HRESULT Begin() = 0;
  virtual HRESULT Stop() = 0;
  virtual HRESULT Pause() = 0;
  virtual HRESULT Seek(std::uint32_t ms) = 0;
  // The host's object the player asks for its site supplier and authentication manager.
  virtual HRESULT SetClientContext(IUnknown* context) = 0;
  virtual HRESULT AddAdviseSink(IRMAClientAdviseSink* sink) = 0;
  virtual HRESULT RemoveAdviseSink(IRMAClientAdviseSink* sink) = 0;
};

struct IRMAClientEngine : IUnknown {
  static constexpr GUID iid = "{00000100-0901-11D1-8B06-00A024406D59}"_guid;
  virtual HRESULT CreatePlayer(IRMAPlayer*& player) = 0;
  virtual HRESULT ClosePlayer(IRMAPlayer* player) = 0;
};

// The engine module's exports.
using TCreateEngineFunc = HRESULT (*)(IRMAClientEngine** engine);
using TCloseEngineFunc = HRESULT (*)(IRMAClientEngine* engine);
