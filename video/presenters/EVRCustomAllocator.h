#pragma once
// The presenter the system installs into the enhanced renderer: the Direct3D 9 presenter's frame
// composition, fed by the renderer's mixer through a ring of picture slots and shown by a thread
// of its own at each picture's time on the renderer's clock, with frame-rate detection, quality
// statistics and frame stepping. The device is shared with the mixer through a device manager.
#include <atomic>
#include <thread>
#include "platform/dshow/EVRInterfaces.h"
#include "video/presenters/Allocator9.h"

enum TRENDER_STATE : int {
  RENDER_STATE_STARTED = 0,
  RENDER_STATE_STOPPED = 1,
  RENDER_STATE_PAUSED = 2,
  RENDER_STATE_SHUTDOWN = 3,
};

class TEVRCustomAllocator : public TAllocator9,
                            public IQualProp,
                            public IMFAsyncCallback,
                            public IMFGetService,
                            public IMFVideoDeviceID,
                            public IMFTopologyServiceLookupClient,
                            public IMFRateSupport,
                            public IDirect3DDeviceManager9,
                            public IMFVideoPresenter {
 public:
  static constexpr int kMaxSlots = 20;

  TEVRCustomAllocator(HRESULT& hr, HWND wnd, bool vsync, IBaseFilter* bs);
  ~TEVRCustomAllocator() override;

  HRESULT QueryInterface(REFIID riid, void** ppv) override;
  ULONG AddRef() override { return TBaseAllocator::AddRef(); }
  ULONG Release() override { return TBaseAllocator::Release(); }

  HRESULT CreateVideoSurfaces() override;
  void RecreateDevice() override;

  // IMFTopologyServiceLookupClient
  HRESULT InitServicePointers(IMFTopologyServiceLookup* lookup) override;
  HRESULT ReleaseServicePointers() override;
  // IMFVideoPresenter, IMFClockStateSink
  HRESULT ProcessMessage(MFVP_MESSAGE_TYPE message, ULONG_PTR param) override;
  HRESULT GetCurrentMediaType(IMFVideoMediaType** mediaType) override;
  HRESULT OnClockStart(MFTIME systemTime, LONGLONG clockStartOffset) override;
  HRESULT OnClockStop(MFTIME systemTime) override;
  HRESULT OnClockPause(MFTIME systemTime) override;
  HRESULT OnClockRestart(MFTIME systemTime) override;
  HRESULT OnClockSetRate(MFTIME, float) override { return E_NOTIMPL; }
  // IMFGetService
  HRESULT GetService(REFGUID service, REFIID riid, void** ppv) override;
  // IMFVideoDeviceID
  HRESULT GetDeviceID(IID* deviceID) override;
  // IMFRateSupport
  HRESULT GetSlowestRate(MFRATE_DIRECTION direction, BOOL thin, float* rate) override;
  HRESULT GetFastestRate(MFRATE_DIRECTION direction, BOOL thin, float* rate) override;
  HRESULT IsRateSupported(BOOL thin, float rate, float* nearestSupportedRate) override;
  // IQualProp
  HRESULT get_FramesDroppedInRenderer(int* frames) override;
  HRESULT get_FramesDrawn(int* framesDrawn) override;
  HRESULT get_AvgFrameRate(int* avgFrameRate) override;
  HRESULT get_Jitter(int* jitter) override;
  HRESULT get_AvgSyncOffset(int* avg) override;
  HRESULT get_DevSyncOffset(int* dev) override;
  // IMFAsyncCallback
  HRESULT GetParameters(DWORD*, DWORD*) override { return E_NOTIMPL; }
  HRESULT Invoke(IMFAsyncResult*) override { return E_NOTIMPL; }
  // IDirect3DDeviceManager9, forwarded to the device manager.
  HRESULT ResetDevice(IDirect3DDevice9* device, UINT resetToken) override;
  HRESULT OpenDeviceHandle(HANDLE* handle) override;
  HRESULT CloseDeviceHandle(HANDLE handle) override;
  HRESULT TestDevice(HANDLE handle) override;
  HRESULT LockDevice(HANDLE handle, IDirect3DDevice9** device, BOOL block) override;
  HRESULT UnlockDevice(HANDLE handle, BOOL saveState) override;
  HRESULT GetVideoService(HANDLE handle, REFIID riid, void** service) override;

  // The display control of the render service (IMFVideoDisplayControl).
  IMFVideoDisplayControl* DisplayControl() { return &FDisplayControl; }

  // The frame-rate detection for one sample time (100 ns), and the statistics of a timed picture.
  void DetectFrameRate(LONGLONG t);
  void UpdateStatistics();
  void ResetStatistics();
  // Counts one shown picture against a pending step; `cancel` ends stepping at once.
  void CountStep(bool cancel);
  // How long until a sample of this time is due, in ms, half a refresh early.
  std::int32_t WaitFor(LONGLONG sampleTime, LONGLONG clockTime) const;

  using PDXVA2CreateDirect3DDeviceManager9 = HRESULT (*)(UINT*, IDirect3DDeviceManager9**);
  using PMFCreateDXSurfaceBuffer = HRESULT (*)(REFIID, IUnknown*, BOOL, IMFMediaBuffer**);
  using PMFCreateVideoSampleFromSurface = HRESULT (*)(IUnknown*, IMFSample**);
  using PMFCreateVideoMediaType = HRESULT (*)(const MFVIDEOFORMAT*, IMFVideoMediaType**);
  using PAvSetMmThreadCharacteristicsW = HANDLE (*)(const char16_t*, DWORD*);
  using PAvSetMmThreadPriority = BOOL (*)(HANDLE, int);
  using PAvRevertMmThreadCharacteristics = BOOL (*)(HANDLE);

  PDXVA2CreateDirect3DDeviceManager9 DXVA2CreateDirect3DDeviceManager9 = nullptr;
  PMFCreateDXSurfaceBuffer MFCreateDXSurfaceBuffer = nullptr;
  PMFCreateVideoSampleFromSurface MFCreateVideoSampleFromSurface = nullptr;
  PMFCreateVideoMediaType MFCreateVideoMediaType = nullptr;
  PAvSetMmThreadCharacteristicsW AvSetMmThreadCharacteristicsW = nullptr;
  PAvSetMmThreadPriority AvSetMmThreadPriority = nullptr;
  PAvRevertMmThreadCharacteristics AvRevertMmThreadCharacteristics = nullptr;
  ComPtr<IMFClock> FClock;
  ComPtr<IDirect3DDeviceManager9> FD3DManager;
  ComPtr<IMFTransform> FMixer;
  ComPtr<IMediaEventSink> FSink;
  ComPtr<IMFVideoMediaType> FMediaType;
  HANDLE FEvtQuit = nullptr, FEvtPresent = nullptr, FEvtFrameTimer = nullptr, FEvtFlush = nullptr;
  HANDLE FSemPicture = nullptr, FSemSlot = nullptr;
  std::atomic<std::uint32_t> FFreeSlot{0};
  std::thread FThread;
  std::atomic<TRENDER_STATE> FRenderState{RENDER_STATE_STOPPED};
  std::array<ComPtr<IMFSample>, kMaxSlots> FMFSample;
  UINT FResetToken = 0;
  std::atomic<std::uint32_t> FWaitingSample{0};
  std::atomic<std::uint32_t> FStepCount{0};
  std::uint32_t FFrames = 0;  // FFramesDrawn is the base's count of presented frames
  std::uint32_t FAvgFrameRate = 0;
  std::int32_t FJitter = 100;
  std::uint32_t FAvg = 0, FDev = 0;
  std::int32_t FPictureSlots = 3;
  LONGLONG FrtCandidate = 0;
  LONGLONG FrtTimePerFrame = 0;
  LONGLONG FPerfFrequency = 0;
  HMODULE FDll1 = nullptr, FDll2 = nullptr, FDll3 = nullptr;
  LONGLONG FrtLast = 0;
  std::int32_t FnCount = 0;
  std::atomic<std::int32_t> FWaitTime{50};

 private:
  // The render service's display control: a face of its own, so that the Direct3D 9 presenter's
  // windowless control keeps its answers.
  struct TDisplayControl final : IMFVideoDisplayControl {
    TEVRCustomAllocator* FOwner;
    explicit TDisplayControl(TEVRCustomAllocator* owner) : FOwner(owner) {}
    HRESULT QueryInterface(REFIID riid, void** ppv) override { return FOwner->QueryInterface(riid, ppv); }
    ULONG AddRef() override { return FOwner->AddRef(); }
    ULONG Release() override { return FOwner->Release(); }
    HRESULT GetNativeVideoSize(SIZE* videoSize, SIZE* aspectRatioSize) override;
    HRESULT GetIdealVideoSize(SIZE*, SIZE*) override { return E_NOTIMPL; }
    HRESULT SetVideoPosition(const MFVideoNormalizedRect*, const RECT*) override { return S_OK; }
    HRESULT GetVideoPosition(MFVideoNormalizedRect* source, RECT* destination) override;
    HRESULT SetAspectRatioMode(DWORD) override { return E_NOTIMPL; }
    HRESULT GetAspectRatioMode(DWORD*) override { return E_NOTIMPL; }
    HRESULT SetVideoWindow(HWND) override { return S_OK; }
    HRESULT GetVideoWindow(HWND*) override { return E_NOTIMPL; }
    HRESULT RepaintVideo() override { return E_NOTIMPL; }
    HRESULT GetCurrentImage(BITMAPINFOHEADER*, BYTE**, DWORD*, LONGLONG*) override { return E_NOTIMPL; }
    HRESULT SetBorderColor(COLORREF) override { return E_NOTIMPL; }
    HRESULT GetBorderColor(COLORREF*) override { return E_NOTIMPL; }
    HRESULT SetRenderingPrefs(DWORD) override { return E_NOTIMPL; }
    HRESULT GetRenderingPrefs(DWORD*) override { return E_NOTIMPL; }
    HRESULT SetFullscreen(BOOL) override { return E_NOTIMPL; }
    HRESULT GetFullscreen(BOOL*) override { return E_NOTIMPL; }
  };

  HRESULT RenegotiateMediaType();
  HRESULT IsMediaTypeSupported(IMFMediaType* type);
  HRESULT CreateOptimalMediaType(IMFMediaType* proposed, ComPtr<IMFVideoMediaType>& optimal);
  HRESULT SetMediaType(IMFVideoMediaType* type);
  // Fetches the mixer's output into free slots while it has any (S_FALSE: no slot came free).
  HRESULT FetchOutput();
  // The thread; and a waiting notification served after a slot came free.
  void StartPresentThread();
  void StopPresentThread();
  void PresentThread();
  void ServeWaitingSample();
  // The presentation clock's time, false without a clock or an answer.
  bool ClockTime(LONGLONG& t) const;
  void UpdateWaitTime(LONGLONG sampleTime);
  // The sink hears of the stream's end once no picture waits any more.
  void NotifyCompleteWhenDrained();

  TDisplayControl FDisplayControl{this};
  LONGLONG FLastPresent = 0;  // the statistics' previous time (us), 0 before the first
  std::uint32_t FIntervals = 0;
  UINT FTimerPeriod = 1;
  UINT FFrameTimerID = 0;
  std::atomic<bool> FEndOfStream{false};
};
