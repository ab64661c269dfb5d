#pragma once
// Renderer base: one input pin; each sample is scheduled against the reference clock and
// rendered when due on the upstream thread. Pause completes when the first sample arrives (or
// the stream ends); end of stream becomes EC_COMPLETE once the last sample was rendered.
#include <condition_variable>
#include <mutex>
#include "platform/dshow/BCBasePin.h"
#include "platform/dshow/BCPosPassThru.h"

class TBCBaseRenderer;

class TBCRendererInputPin : public TBCBaseInputPin {
 public:
  TBCRendererInputPin(TBCBaseRenderer* renderer, HRESULT* phr, const QString& name);

  HRESULT EndOfStream() override;
  HRESULT BeginFlush() override;
  HRESULT EndFlush() override;
  HRESULT Receive(IMediaSample* pSample) override;
  HRESULT BreakConnect() override;
  HRESULT CompleteConnect(IPin* pReceivePin) override;
  HRESULT SetMediaType(const AM_MEDIA_TYPE* pmt) override;
  HRESULT CheckMediaType(const AM_MEDIA_TYPE* pmt) override;
  HRESULT Active() override;
  HRESULT Inactive() override;
  HRESULT QueryId(LPWSTR* Id) override;
  // A renderer pin leads to no output pin.
  HRESULT QueryInternalConnections(IPin** apPin, ULONG* nPin) override;
  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;
  IMemAllocator* CreateAllocator() override;

 protected:
  TBCBaseRenderer* FRenderer;
};

class TBCBaseRenderer : public TBCBaseFilter {
 public:
  TBCBaseRenderer(REFCLSID clsid, const char* name, IUnknown* outer, HRESULT* phr);
  ~TBCBaseRenderer() override;
  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

  // What a derived renderer must answer.
  virtual HRESULT CheckMediaType(const AM_MEDIA_TYPE* pmt) = 0;
  virtual HRESULT DoRenderSample(IMediaSample* pMediaSample) = 0;

  // IMediaFilter
  HRESULT Stop() override;
  HRESULT Pause() override;
  HRESULT Run(REFERENCE_TIME StartTime) override;
  HRESULT GetState(DWORD dwMSecs, FILTER_STATE* State) override;
  HRESULT FindPin(LPCWSTR Id, IPin** ppPin) override;
  int GetPinCount() override { return 1; }
  TBCBasePin* GetPin(int n) override;

  // Hooks.
  // An interface the input pin answers for the renderer (E_NOINTERFACE: none).
  virtual HRESULT InputPinInterface(REFIID, void** ppv) {
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  virtual HRESULT SetMediaType(const AM_MEDIA_TYPE*) { return S_OK; }
  // The input pin's own allocator (null: the pin's usual one).
  virtual IMemAllocator* CreateInputAllocator() { return nullptr; }
  virtual HRESULT BreakConnect();
  virtual HRESULT CompleteConnect(IPin*) { return S_OK; }
  virtual HRESULT Active() { return S_OK; }
  virtual HRESULT Inactive();
  virtual void OnReceiveFirstSample(IMediaSample*) {}
  virtual void OnRenderStart(IMediaSample*) {}
  virtual void OnRenderEnd(IMediaSample*) {}
  virtual HRESULT OnStartStreaming() { return S_OK; }
  virtual HRESULT OnStopStreaming() { return S_OK; }
  // S_OK renders now, S_FALSE schedules at the start time, an error drops the sample.
  virtual HRESULT ShouldDrawSampleNow(IMediaSample* pMediaSample, REFERENCE_TIME* ptrStart, REFERENCE_TIME* ptrEnd);
  // The seeking object answering IMediaSeeking/IMediaPosition; made on first use.
  virtual HRESULT GetMediaPositionInterface(REFIID riid, void** ppv);

  // Streaming, called by the input pin.
  virtual HRESULT Receive(IMediaSample* pMediaSample);
  virtual HRESULT EndOfStream();
  virtual HRESULT BeginFlush();
  virtual HRESULT EndFlush();
  // A flush is coming: called before it takes the interface lock, which a Receive waiting for room
  // further on (a full mixer) holds, so that such a wait ends first.
  virtual void FlushComing() {}

  virtual HRESULT PrepareReceive(IMediaSample* pMediaSample);
  virtual HRESULT GetSampleTimes(IMediaSample* pMediaSample, REFERENCE_TIME* pStartTime, REFERENCE_TIME* pEndTime);
  virtual bool ScheduleSample(IMediaSample* pMediaSample);
  virtual HRESULT Render(IMediaSample* pMediaSample);
  virtual HRESULT SendEndOfStream();
  virtual HRESULT NotifyEndOfStream();
  virtual HRESULT StartStreaming();
  virtual HRESULT StopStreaming();
  HRESULT ResetEndOfStream();
  HRESULT ClearPendingSample();
  HRESULT CancelNotification();
  HRESULT CompleteStateChange(FILTER_STATE OldState);
  void SourceThreadCanWait(bool bCanWait);
  void Ready() { FCompleteEvent.Set(); }
  void NotReady() { FCompleteEvent.Reset(); }

  bool IsEndOfStream() const { return FEOS; }
  bool IsEndOfStreamDelivered() const { return FEOSDelivered; }
  bool IsStreaming() const { return FStreaming; }
  bool HaveCurrentSample();
  // The sample waiting to be rendered, with a reference added (or null).
  IMediaSample* GetCurrentSample();
  TBCRendererInputPin* InputPin() { return FInputPin; }
  TBCCritSec* InterfaceLock() { return &FInterfaceLock; }
  TBCCritSec* RendererLock() { return &FRendererLock; }

 protected:
  // Waits for the sample's time (or for a flush/stop); VFW_E_STATE_CHANGED when woken by those.
  HRESULT WaitForRenderTime();
  void WaitForReceiveToComplete();
  void SetInReceive(bool b);

  TBCCritSec FInterfaceLock;  // the filter lock
  TBCCritSec FRendererLock;   // guards the sample and the flags below
  TBCRendererInputPin* FInputPin = nullptr;
  TBCRendererPosPassThru* FPosition = nullptr;  // holds a reference
  TBCAMEvent FRenderEvent{true};    // set by the clock when the sample is due
  TBCAMEvent FCompleteEvent{true};  // set when a state change has completed
  IMediaSample* FMediaSample = nullptr;
  DWORD_PTR FAdvisedCookie = 0;
  REFERENCE_TIME FSignalTime = 0;
  std::atomic<bool> FEOS{false};
  std::atomic<bool> FEOSDelivered{false};
  std::atomic<bool> FStreaming{false};
  bool FAbort = false;
  bool FThreadSignalled = false;  // flush or stop: a waiting Receive must give up
  std::mutex FReceiveMutex;
  std::condition_variable FReceiveCond;
  bool FInReceive = false;
};

// Video renderer base: the renderer plus the frame counts a video renderer reports.
class TBCBaseVideoRenderer : public TBCBaseRenderer {
 public:
  TBCBaseVideoRenderer(REFCLSID clsid, const char* name, IUnknown* outer, HRESULT* phr);
  void OnRenderStart(IMediaSample* pMediaSample) override;
  void OnRenderEnd(IMediaSample* pMediaSample) override;
  HRESULT OnStartStreaming() override;
  HRESULT ShouldDrawSampleNow(IMediaSample* pMediaSample, REFERENCE_TIME* ptrStart, REFERENCE_TIME* ptrEnd) override;
  LONG FramesDrawn() const { return FFramesDrawn.load(); }
  LONG FramesDropped() const { return FFramesDropped.load(); }

 protected:
  std::atomic<LONG> FFramesDrawn{0};
  std::atomic<LONG> FFramesDropped{0};
};
