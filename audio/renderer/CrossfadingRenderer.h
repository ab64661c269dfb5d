#pragma once
// The system's own audio renderer: one DirectSound streaming buffer per stream, a fade-in when
// playback starts and a fade-out when it pauses, stops, seeks or flushes, and the end of one
// track overlapping the start of the next. A stream that ends with nothing after it plays to
// its last sample. It is the graph's clock and answers IBasicAudio.
#include "pipeline/factory/BuiltInGraphFilter.h"
#include <atomic>
#include <memory>
#include "audio/renderer/PlayThread.h"
#include "platform/dshow/BCPosPassThru.h"
#include "platform/dshow/BCRenderer.h"
#include "platform/dshow/BCSystemClock.h"
#include "platform/dshow/ControlInterfaces.h"
#include "platform/dshow/MediaType.h"


// Set when any renderer reaches the end of its stream; the next start makes its fade-in a
// crossfade.
extern std::atomic<bool> CrossfadePending;

class TCrossfadingDirectSoundRenderer : public TBCBaseRenderer,
                                        public IBasicAudio,
                                        public IReferenceClock,
                                        public IAMFilterMiscFlags {
 public:
  TCrossfadingDirectSoundRenderer(IUnknown* outer, HRESULT* phr);
  ~TCrossfadingDirectSoundRenderer() override;
  ZUV_DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

  HRESULT CheckMediaType(const AM_MEDIA_TYPE* pmt) override;
  HRESULT SetMediaType(const AM_MEDIA_TYPE* pmt) override;
  HRESULT DoRenderSample(IMediaSample* sample) override;
  HRESULT Receive(IMediaSample* sample) override;
  HRESULT EndOfStream() override;
  HRESULT BeginFlush() override;
  HRESULT StartStreaming() override;
  HRESULT Stop() override;
  HRESULT Pause() override;
  HRESULT GetMediaPositionInterface(REFIID riid, void** ppv) override;

  // IBasicAudio
  HRESULT GetTypeInfoCount(UINT* p) override;
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT Invoke(DISPID, REFIID riid, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override;
  HRESULT put_Volume(LONG volume) override;
  HRESULT get_Volume(LONG* volume) override;
  HRESULT put_Balance(LONG balance) override;
  HRESULT get_Balance(LONG* balance) override;
  // IReferenceClock
  HRESULT GetTime(REFERENCE_TIME* time) override { return FRefClock->GetTime(time); }
  HRESULT AdviseTime(REFERENCE_TIME base, REFERENCE_TIME stream, HEVENT event, DWORD_PTR* cookie) override {
    return FRefClock->AdviseTime(base, stream, event, cookie);
  }
  HRESULT AdvisePeriodic(REFERENCE_TIME start, REFERENCE_TIME period, HSEMAPHORE sem, DWORD_PTR* cookie) override {
    return FRefClock->AdvisePeriodic(start, period, sem, cookie);
  }
  HRESULT Unadvise(DWORD_PTR cookie) override { return FRefClock->Unadvise(cookie); }
  // IAMFilterMiscFlags
  ULONG GetMiscFlags() override { return AM_FILTER_MISC_FLAGS_IS_RENDERER; }

  // The fade times in force after capping, the sizes of the current buffer.
  int CurrentFadingSeek() const { return FCurrentFadingSeek; }
  int CurrentFadingCross() const { return FCurrentFadingCross; }
  DWORD BufferSize() const { return FBufferSize; }
  DWORD PreBufferSize() const { return FPreBufferSize; }
  void SetRate(double rate);
  void ResetClockTracking();
  bool IsStopped() const { return FState == State_Stopped; }
  int LongestFade() const { return std::max(FCurrentFadingCross, FCurrentFadingSeek); }

 private:
  enum class TRenew { Stop, Pause, Flush, EndOfStream };
  HRESULT CreateBuffer();
  void StartPlayback();
  void FadeOutAndRenew(TRenew why);

  float FRate = 1.0f;
  GUID FGuid = GUID_NULL;
  int FFadingSeek = 500, FFadingCross = 1000;
  int FLastFade = 0;
  int FCurrentFadingSeek = 500, FCurrentFadingCross = 333;
  bool FFirstRun = true;
  bool FFirstTrans = true;
  std::int64_t FLastSyncTime = 0;
  std::shared_ptr<TDSPlayThread> FPlayThread;
  WAVEFORMATEXTENSIBLE FFormat{};
  DWORD FCurrentBufferSize = 0;
  DWORD FPreBufferSize = 0;
  TBCSystemClock* FRefClock = nullptr;
  LONG FVolume = 0;
  LONG FBalance = 0;
  ComPtr<IDirectSoundBuffer> FBuffer;
  DWORD FPos = 0;
  DWORD FBufferSize = 0;
  TBCMediaType FMediaType;
  bool FHaveType = false;
};

// Registers the renderer's class; safe to call more than once.
void RegisterCrossfadingRenderer();
