#pragma once
// The system's audio renderer ("DirectSound Renderer"): plays PCM and float audio through an
// audio sink, is the graph's reference clock while it plays (the time follows the sink's played
// position), and answers IBasicAudio for volume and balance.
#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>
#include "platform/audio/AudioSink.h"
#include "platform/dshow/BCRenderer.h"
#include "platform/dshow/renderers/AudioRendererClock.h"

class TDSoundRenderer : public TBCBaseRenderer, public IBasicAudio, public IAMFilterMiscFlags {
 public:
  using TSinkFactory = std::function<std::unique_ptr<TAudioSink>(const TAudioFormat&)>;

  // For COM creation (OpenAudioSink picks the sink).
  explicit TDSoundRenderer(IUnknown* outer);
  // factory: opens the sink for a format (null: OpenAudioSink); now: the monotonic clock in ns.
  TDSoundRenderer(IUnknown* outer, HRESULT* phr, TSinkFactory factory, TAudioRendererClock::TNowFunction now = nullptr);
  ~TDSoundRenderer() override;
  ZUV_DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

  // TBCBaseRenderer
  HRESULT CheckMediaType(const AM_MEDIA_TYPE* pmt) override;
  HRESULT SetMediaType(const AM_MEDIA_TYPE* pmt) override;
  HRESULT DoRenderSample(IMediaSample* pMediaSample) override;
  HRESULT Receive(IMediaSample* pMediaSample) override;
  HRESULT ShouldDrawSampleNow(IMediaSample*, REFERENCE_TIME*, REFERENCE_TIME*) override { return S_OK; }
  HRESULT BreakConnect() override;
  HRESULT NotifyEndOfStream() override;
  HRESULT BeginFlush() override;
  HRESULT EndFlush() override;
  HRESULT Stop() override;
  HRESULT Pause() override;
  HRESULT Run(REFERENCE_TIME StartTime) override;

  // IBasicAudio
  ZUV_DECLARE_IDISPATCH
  HRESULT put_Volume(LONG lVolume) override;
  HRESULT get_Volume(LONG* plVolume) override;
  HRESULT put_Balance(LONG lBalance) override;
  HRESULT get_Balance(LONG* plBalance) override;
  // IAMFilterMiscFlags
  ULONG GetMiscFlags() override { return AM_FILTER_MISC_FLAGS_IS_RENDERER; }

  // The sink in use (null before a connection); for diagnostics and tests.
  QString SinkName();
  IReferenceClock* Clock() { return FRefClock; }

  // The format a media type carries, or false when it is not one the renderer plays.
  static bool FormatFromMediaType(const AM_MEDIA_TYPE* pmt, TAudioFormat* fmt);

 private:
  struct Anchor {
    int64_t frame;          // sink frame index
    REFERENCE_TIME stream;  // stream time of that frame
  };
  bool AudioTime(REFERENCE_TIME* t);
  void QueueFrames(const uint8_t* data, size_t frames);
  // Writes the queued frames; false when a pause or flush interrupted it (FPendingLock held).
  bool WritePending();
  // Writes until done or interrupted; returns the frames left (sink writes only).
  size_t WriteToSink(const uint8_t* data, size_t frames);
  void ApplyGains();
  TAudioGains CurrentGains() const;
  void CancelDrain();
  void ResetPlayback();  // drops queued audio and the time bookkeeping

  TSinkFactory FFactory;
  TAudioRendererClock* FRefClock = nullptr;
  std::mutex FSinkLock;  // guards FSink, FFormat, FAnchors, FRunStart
  std::unique_ptr<TAudioSink> FSink;
  TAudioFormat FFormat;
  std::vector<Anchor> FAnchors;
  REFERENCE_TIME FRunStart = 0;
  std::mutex FPendingLock;
  std::vector<uint8_t> FPending;  // frames queued for the sink: the sample being written, or what a pause left
  std::atomic<bool> FInterrupt{false};
  void InterruptWrites();
  std::atomic<bool> FRunning{false};
  std::atomic<LONG> FVolume{0};
  std::atomic<LONG> FBalance{0};
  // Waits for the last sample to be heard, then signals completion. Started and cancelled
  // under FInterfaceLock (end of stream, run, flush, stop) so only one exists at a time.
  std::thread FDrain;
  std::atomic<bool> FDrainCancel{false};
  std::atomic<bool> FDrainPending{false};
};
