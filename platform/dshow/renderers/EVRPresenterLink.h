#pragma once
// The enhanced renderer with a presenter of another party (IMFVideoRenderer::InitializeRenderer):
// frames go through the mixer, whose output the presenter asks for on each notification; the
// presenter finds the mixer, the renderer's event sink and the presentation clock through the
// service lookup here, and is told of every state change and flush.
#include <atomic>
#include <functional>
#include <mutex>
#include "platform/com/ComPtr.h"
#include "platform/dshow/EVRInterfaces.h"
#include "platform/dshow/renderers/VideoFrameFormat.h"

class TEVRPresenterLink final : public IMFTopologyServiceLookup, public IMFClock, public IMediaEventSink {
 public:
  struct Host {
    // An event for the graph; the presenter's completion ends the renderer's stream.
    std::function<void(LONG, LONG_PTR, LONG_PTR)> notify;
    std::function<void()> complete;
  };
  TEVRPresenterLink(IUnknown* owner, Host host) : FOwner(owner), FHost(std::move(host)) {}
  ~TEVRPresenterLink();

  HRESULT QueryInterface(REFIID riid, void** ppv) override;
  ULONG AddRef() override { return FOwner->AddRef(); }
  ULONG Release() override { return FOwner->Release(); }

  // IMFVideoRenderer::InitializeRenderer: the mixer (null: `ownMixer`) and the presenter (null:
  // none, the renderer draws for itself again).
  HRESULT Initialize(IMFTransform* mixer, IMFVideoPresenter* presenter, IMFTransform* ownMixer);
  bool HasPresenter();
  // A service of the presenter (its IMFGetService), E_NOINTERFACE without one.
  HRESULT PresenterService(REFGUID service, REFIID riid, void** ppv);
  ComPtr<IMFTransform> Mixer();
  // The input's type, given to the mixer; the presenter then negotiates its output again.
  void SetInputType(const AM_MEDIA_TYPE* mt);
  // One frame into the mixer (waiting while it is full and the clock runs), then the presenter's
  // notification. S_FALSE: the frame was not taken.
  HRESULT Render(const std::uint8_t* data, std::size_t length, REFERENCE_TIME start, REFERENCE_TIME stop);
  void Pause();
  // Running from `start` on the graph's clock (none: the time stays 0).
  void Run(REFERENCE_TIME start, IReferenceClock* clock);
  void Stop();
  void BeginFlush();
  // Ends a wait for room in the mixer (a flush is coming); EndFlush, Pause and Run allow waits again.
  void Interrupt();
  bool Running();
  void EndFlush();
  void EndOfStream();
  // The presenter lets go of its services. A presenter holds the renderer through them: its owner
  // frees it, and it goes back to no presenter then (InitializeRenderer(null, null)).
  void Shutdown();

  // IMFTopologyServiceLookup
  HRESULT LookupService(DWORD type, DWORD index, REFGUID service, REFIID riid, void** objects, DWORD* nObjects) override;
  // IMFClock: the stream time, held while paused.
  HRESULT GetCorrelatedTime(DWORD reserved, LONGLONG* clockTime, MFTIME* systemTime) override;
  HRESULT GetState(DWORD reserved, MFCLOCK_STATE* state) override;
  // IMediaEventSink
  HRESULT Notify(LONG code, LONG_PTR param1, LONG_PTR param2) override;

 private:
  static MFTIME SystemTime();
  // The stream time on the clock given at Run; the caller holds FLock.
  LONGLONG StreamTimeLocked();
  ComPtr<IMFVideoPresenter> Presenter();

  IUnknown* FOwner;
  const Host FHost;
  std::mutex FLock;  // the fields only: the presenter and mixer are never called with it held
  ComPtr<IMFTransform> FMixer;
  ComPtr<IMFVideoPresenter> FPresenter;
  ComPtr<IMFMediaType> FInputType;
  MFCLOCK_STATE FState = MFCLOCK_STATE_STOPPED;
  LONGLONG FPausedAt = 0;
  ComPtr<IReferenceClock> FReferenceClock;
  REFERENCE_TIME FStart = 0;
  bool FStreaming = false;
  std::atomic<bool> FInterrupt{false};  // a flush or stop lets a waiting frame go
  std::atomic<bool> FEndSent{false};    // the stream's end told to the presenter (once a stream)
};
