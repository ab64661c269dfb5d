#pragma once
// A player of the RealMedia engine stand-in: FFmpeg demuxes and decodes on the player's thread;
// the sound goes as 16-bit blocks to the audio device the host put in place (up to the pushdown
// ahead of the time the device reports), and each picture, when that time reaches it, is drawn
// by the player's site user into the site the host supplied (I420 as decoded when it can, else
// BGRA). A clip without sound still writes silence, so that the device's time runs.
#include <QString>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>
#include "outside/realengine/RmaObjects.h"

struct AVFormatContext;
struct AVCodecContext;
struct AVFrame;
struct SwsContext;
struct SwrContext;

// Draws the picture it was last given into the surface of the site's redraw event.
class TRmSiteUser final : public TComObject<TBCUnknown, IRMASiteUser> {
 public:
  HRESULT AttachSite(IRMASite* site) override;
  HRESULT DetachSite() override;
  HRESULT HandleEvent(PNxEvent* event) override;
  BOOL NeedsWindowedSites() override { return FALSE; }
  // BGRA bottom-up, or I420 planes; the picture it replaces is handed back for reuse.
  std::vector<std::uint8_t> SetPicture(std::vector<std::uint8_t> pixels, int width, int height, bool i420);

 private:
  std::mutex FLock;
  std::vector<std::uint8_t> FPixels;
  TRMABitmapInfoHeader FInfo{};
  IRMASite* FSite = nullptr;  // the site holds us
};

class TRmPlayer final : public TComObject<TBCUnknown, IRMAPlayer, IRMAAudioPushdown, IRMAErrorSinkControl, IRMASiteManager,
                                          IRMACommonClassFactory, IRMAAudioDeviceResponse> {
 public:
  TRmPlayer();
  ~TRmPlayer() override;
  // The engine's audio device (the host's replacement when it gave one).
  void SetAudioDevice(IRMAAudioDevice* device);
  // Ends the thread and lets go of everything the host gave.
  void Close();

  BOOL IsDone() override;
  BOOL IsLive() override;
  std::uint32_t GetCurrentPlayTime() override;
  HRESULT OpenURL(const char* url) override;
  HRESULT Begin() override;
  HRESULT Stop() override;
  HRESULT Pause() override;
  HRESULT Seek(std::uint32_t ms) override;
  HRESULT SetClientContext(IUnknown* context) override;
  HRESULT AddAdviseSink(IRMAClientAdviseSink* sink) override;
  HRESULT RemoveAdviseSink(IRMAClientAdviseSink* sink) override;
  HRESULT SetAudioPushdown(std::uint32_t ms) override;
  HRESULT AddErrorSink(IRMAErrorSink* sink, std::uint8_t low, std::uint8_t high) override;
  HRESULT RemoveErrorSink(IRMAErrorSink* sink) override;
  HRESULT AddSite(IRMASite* site) override;
  HRESULT RemoveSite(IRMASite* site) override;
  HRESULT CreateInstance(REFCLSID clsid, void** object) override;
  HRESULT OnTimeSync(std::uint32_t ms) override;

 private:
  struct TPicture {
    std::int64_t Ms;
    std::vector<std::uint8_t> Pixels;
    bool I420 = false;
  };
  bool open(const std::string& url);
  void close();
  void run();
  // One packet read and decoded; false at the end of the clip.
  bool feed();
  void writeSound(AVFrame* frame);
  void writeBlock(std::vector<std::uint8_t> bytes);
  void queuePicture(AVFrame* frame);
  void error(std::uint8_t severity, HRESULT code, const char* text);
  template <class F>
  void advise(F f);
  // The clip's time: where the device's time (from 0 at each start or seek) has got to.
  std::int64_t clockMs() const { return FBaseMs + FSyncMs; }

  std::mutex FLock;
  std::condition_variable FWake;
  std::thread FThread;
  ComPtr<IUnknown> FContext;
  ComPtr<IRMAAudioDevice> FDevice;
  ComPtr<IRMASite> FSite;
  ComPtr<TRmSiteUser> FUser{new TRmSiteUser};
  std::vector<ComPtr<IRMAClientAdviseSink>> FAdvise;
  std::vector<ComPtr<IRMAErrorSink>> FErrors;

  AVFormatContext* FFormat = nullptr;
  AVCodecContext *FVideo = nullptr, *FAudio = nullptr;
  SwsContext* FScale = nullptr;
  SwrContext* FResample = nullptr;
  int FVideoStream = -1, FAudioStream = -1, FWidth = 0, FHeight = 0;
  int FRate = 44100, FChannels = 2;
  std::uint32_t FLengthMs = 0;
  bool FLive = false, FDeviceOpen = false, FSiteAsked = false;

  std::deque<TPicture> FPictures;
  std::vector<std::vector<std::uint8_t>> FSpare;  // buffers of pictures drawn, for the next ones
  std::vector<std::uint8_t> FPending;  // sound short of a whole block
  std::atomic<std::uint32_t> FSyncMs{0};
  std::int64_t FWrittenMs = 0, FLastPictureMs = 0, FBaseMs = 0;
  std::uint32_t FPushdown = 300;
  bool FRunning = false, FEnd = false, FQuit = false, FSeekPending = false;
  std::uint32_t FSeekMs = 0;
};
