/*
 * Keeps the presenter's side of the exchange with the enhanced renderer: it binds the system entry
 * points, shares the Direct3D 9 device through a manager, negotiates the output type and answers
 * messages and clock calls. InitServicePointers collects the mixer, event sink and clock and
 * starts the presenting thread. An invalidate message then picks a type and builds the picture
 * ring, and an input notification pulls mixer output into that ring. Renegotiation stops the
 * thread first, because the thread indexes the same slots and uses the same service pointers.
 * FObjectLock covers the building of surfaces and the thread's use of them, while the render state
 * is atomic.
 */
#include "video/presenters/EVRCustomAllocator.h"

#include <cmath>
#include "platform/dshow/MediaGuids.h"
#include "platform/dshow/MediaType.h"
#include "platform/win32/Library.h"
#include "platform/win32/Sync.h"
#include "platform/win32/Time.h"

// Failure is reported through hr alone. The object can still be destroyed after an early return,
// because the library handles, service pointers and events keep the null defaults given in the
// class.
TEVRCustomAllocator::TEVRCustomAllocator(HRESULT& hr, HWND wnd, bool vsync, IBaseFilter* bs)
    : TAllocator9(hr, wnd, vsync, bs) {
  FDll1 = LoadLibraryW(QStringLiteral("dxva2.dll"));
  if (FDll1) BindProc(FDll1, DXVA2CreateDirect3DDeviceManager9, "DXVA2CreateDirect3DDeviceManager9");
  FDll2 = LoadLibraryW(QStringLiteral("evr.dll"));
  if (FDll2) {
    BindProc(FDll2, MFCreateDXSurfaceBuffer, "MFCreateDXSurfaceBuffer");
    BindProc(FDll2, MFCreateVideoSampleFromSurface, "MFCreateVideoSampleFromSurface");
    BindProc(FDll2, MFCreateVideoMediaType, "MFCreateVideoMediaType");
  }
  FDll3 = LoadLibraryW(QStringLiteral("AVRT.dll"));
  if (FDll3) {
    BindProc(FDll3, AvSetMmThreadCharacteristicsW, "AvSetMmThreadCharacteristicsW");
    BindProc(FDll3, AvSetMmThreadPriority, "AvSetMmThreadPriority");
    BindProc(FDll3, AvRevertMmThreadCharacteristics, "AvRevertMmThreadCharacteristics");
  }
  // These four are required. The AVRT entries are left out of the test because PresentThread
  // checks each pointer before calling it and does without the multimedia scheduling if they are
  // absent.
  if (!DXVA2CreateDirect3DDeviceManager9 || !MFCreateDXSurfaceBuffer || !MFCreateVideoSampleFromSurface ||
      !MFCreateVideoMediaType) {
    hr = E_FAIL;
    return;
  }
  FrtCandidate = FrtTimePerFrame = 0;
  FFPS = 0;
  LARGE_INTEGER f{};
  QueryPerformanceFrequency(&f);
  FPerfFrequency = f.QuadPart;
  FrtLast = 0;
  FnCount = 0;
  FResetToken = 0;
  // The manager is created together with its token, and ResetDevice accepts a device only with
  // that token, so FResetToken must be kept for RecreateDevice.
  hr = DXVA2CreateDirect3DDeviceManager9(&FResetToken, FD3DManager.ReleaseAndGetAddressOf());
  if (SUCCEEDED(hr)) hr = FD3DManager->ResetDevice(FD3DDev.Get(), FResetToken);
  ResetStatistics();
  // StartPresentThread lets the mixer fill all slots but two, so six slots allow four pictures
  // ahead and three slots allow one.
  FPictureSlots = FRenderType == 3 ? 6 : 3;
  FRenderState = RENDER_STATE_STOPPED;
  FWaitingSample = 0;
  FStepCount = 0;
  // FetchOutput waits up to 50 ms for a free slot until UpdateWaitTime has a better value.
  FWaitTime = 50;
}

TEVRCustomAllocator::~TEVRCustomAllocator() {
  // The renderer must not call a freed presenter: it goes back to none.
  if (FSink) {
    ComPtr<IMFVideoRenderer> renderer;
    if (SUCCEEDED(FSink->QueryInterface(IMFVideoRenderer::iid, reinterpret_cast<void**>(renderer.ReleaseAndGetAddressOf()))))
      renderer->InitializeRenderer(nullptr, nullptr);
  }
  // The thread uses the clock, mixer, sink and surfaces, so it must have ended before the pointers
  // below are dropped.
  StopPresentThread();
  FMediaType.Reset();
  FClock.Reset();
  FMixer.Reset();
  FSink.Reset();
  FD3DManager.Reset();
  // The libraries go last: the manager's code lives in dxva2.dll, and releasing an object after
  // its library is unloaded would call into unmapped code.
  for (HMODULE m : {FDll3, FDll2, FDll1})
    if (m) FreeLibrary(m);
}

HRESULT TEVRCustomAllocator::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  // The device manager's own interface, never this object's face of it.
  if (riid == IDirect3DDeviceManager9::iid) return FD3DManager ? FD3DManager->QueryInterface(riid, ppv) : E_NOINTERFACE;
  // With several COM bases each interface has its own address inside the object, so each answer
  // needs its own static_cast; returning plain this would hand out the wrong method table.
  if (riid == IQualProp::iid) *ppv = static_cast<IQualProp*>(this);
  else if (riid == IMFAsyncCallback::iid) *ppv = static_cast<IMFAsyncCallback*>(this);
  else if (riid == IMFGetService::iid) *ppv = static_cast<IMFGetService*>(this);
  else if (riid == IMFVideoDeviceID::iid) *ppv = static_cast<IMFVideoDeviceID*>(this);
  else if (riid == IMFTopologyServiceLookupClient::iid) *ppv = static_cast<IMFTopologyServiceLookupClient*>(this);
  else if (riid == IMFVideoDisplayControl::iid) *ppv = static_cast<IMFVideoDisplayControl*>(&FDisplayControl);
  else if (riid == IMFRateSupport::iid) *ppv = static_cast<IMFRateSupport*>(this);
  else if (riid == IMFClockStateSink::iid || riid == IMFVideoPresenter::iid) *ppv = static_cast<IMFVideoPresenter*>(this);
  else return TAllocator9::QueryInterface(riid, ppv);
  // This one count also covers the display control, whose AddRef and Release forward to this
  // object. The base call above does not reach this line, so nothing is counted twice.
  AddRef();
  return S_OK;
}

HRESULT TEVRCustomAllocator::CreateVideoSurfaces() {
  FPictureSlots = FRenderType == 3 ? 6 : 3;
  HRESULT hr = TAllocator9::CreateVideoSurfaces();
  if (FAILED(hr)) return hr;
  // The whole ring is emptied first, so slots beyond FPictureSlots do not keep surfaces of an
  // earlier size or render type.
  for (auto& s : FVideoSurface) s.Reset();
  for (auto& t : FVideoTexture) t.Reset();
  for (std::size_t i = 0; i < std::size_t(FPictureSlots) && SUCCEEDED(hr); ++i) {
    hr = FD3DDev->CreateTexture(UINT(FVideoWidth), UINT(FVideoHeight), 1, D3DUSAGE_RENDERTARGET,
                                FTextureType ? D3DFMT_X8R8G8B8 : D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                                FVideoTexture[i].ReleaseAndGetAddressOf(), nullptr);
    if (SUCCEEDED(hr)) hr = FVideoTexture[i]->GetSurfaceLevel(0, FVideoSurface[i].ReleaseAndGetAddressOf());
    // Only render type 3 keeps the textures. For the others the level 0 surface is enough, and it
    // keeps the underlying texture alive by itself.
    if (FRenderType != 3) FVideoTexture[i].Reset();
  }
  return hr;
}

void TEVRCustomAllocator::RecreateDevice() {
  TAllocator9::RecreateDevice();
  if (!FD3DDev) return;
  // Giving the manager the new device makes handles opened on the old one invalid, which is how
  // the mixer learns that it must reopen them. The sink is told afterwards, when the new device
  // can already be fetched.
  if (FD3DManager) FD3DManager->ResetDevice(FD3DDev.Get(), FResetToken);
  if (FSink) FSink->Notify(EC_DISPLAY_CHANGED, 0, 0);
}

// The renderer's services.

HRESULT TEVRCustomAllocator::InitServicePointers(IMFTopologyServiceLookup* lookup) {
  HRESULT hr = E_FAIL;
  if (lookup) {
    // The count is both input and output, so it is set back to 1 before each lookup.
    DWORD n = 1;
    lookup->LookupService(MF_SERVICE_LOOKUP_GLOBAL, 0, MR_VIDEO_MIXER_SERVICE, IMFTransform::iid,
                          reinterpret_cast<void**>(FMixer.ReleaseAndGetAddressOf()), &n);
    n = 1;
    lookup->LookupService(MF_SERVICE_LOOKUP_GLOBAL, 0, MR_VIDEO_RENDER_SERVICE, IMediaEventSink::iid,
                          reinterpret_cast<void**>(FSink.ReleaseAndGetAddressOf()), &n);
    n = 1;
    lookup->LookupService(MF_SERVICE_LOOKUP_GLOBAL, 0, MR_VIDEO_RENDER_SERVICE, IMFClock::iid,
                          reinterpret_cast<void**>(FClock.ReleaseAndGetAddressOf()), &n);
    // The clock is optional: without it ClockTime returns false, the computed wait is 0 and
    // pictures are shown as they arrive.
    if (FMixer && FSink) hr = S_OK;
  }
  StartPresentThread();
  return hr;
}

HRESULT TEVRCustomAllocator::ReleaseServicePointers() {
  // Stopping joins the thread, so the pointers below are no longer in use by it. The caller must
  // not hold FObjectLock, which the thread may need to finish its current picture.
  StopPresentThread();
  FMixer.Reset();
  FSink.Reset();
  FClock.Reset();
  return S_OK;
}

// The presenter's messages and clock.

HRESULT TEVRCustomAllocator::ProcessMessage(MFVP_MESSAGE_TYPE message, ULONG_PTR param) {
  switch (message) {
    case MFVP_MESSAGE_FLUSH:
      FEndOfStream = false;
      if (!FEvtFlush) return S_OK;
      SetEvent(FEvtFlush);
      // The thread resets it once every waiting picture is gone; without a thread nobody would.
      while (FThread.joinable() && WaitForSingleObject(FEvtFlush, 0) == WAIT_OBJECT_0) Sleep(1);
      // The flush cancelled the frame timer, which may have been the only wake-up still to come.
      // Without this event the thread would not look for the first picture after the flush.
      SetEvent(FEvtPresent);
      return S_OK;
    case MFVP_MESSAGE_INVALIDATEMEDIATYPE:
      if (!FMixer) return E_FAIL;
      RenegotiateMediaType();
      return S_OK;
    case MFVP_MESSAGE_PROCESSINPUTNOTIFY:
      FetchOutput();
      return S_OK;
    case MFVP_MESSAGE_BEGINSTREAMING: {
      FEndOfStream = false;
      {
        TBCAutoLock l(&FObjectLock);  // the thread updates them under the lock
        ResetStatistics();
      }
      // The thread takes pictures only after a present or timer event, so this gives it the first
      // push; later ones come from its own loop.
      if (FEvtPresent) SetEvent(FEvtPresent);
      return S_OK;
    }
    case MFVP_MESSAGE_ENDOFSTREAM:
      // The stream is complete once the pictures still waiting have been shown.
      FEndOfStream = true;
      // Covers the case where nothing waits any more. Otherwise the thread makes the same check
      // after each picture it shows, and the last one reports the end.
      NotifyCompleteWhenDrained();
      return S_OK;
    case MFVP_MESSAGE_STEP:
      // PresentThread counts this down by one for each picture shown, and shows pictures without
      // timing while it is above zero.
      FStepCount = std::uint32_t(param);
      return S_OK;
    case MFVP_MESSAGE_CANCELSTEP:
      CountStep(true);
      return S_OK;
    default:
      return S_OK;
  }
}

HRESULT TEVRCustomAllocator::GetCurrentMediaType(IMFVideoMediaType** mediaType) {
  if (!mediaType) return E_POINTER;
  *mediaType = nullptr;
  TBCAutoLock l(&FObjectLock);
  // Shutdown is tested before the missing type, so a caller can tell a stopped presenter from one
  // that has not negotiated yet. On success the caller receives a reference of its own, which it
  // must release.
  if (FRenderState == RENDER_STATE_SHUTDOWN) return MF_E_SHUTDOWN;
  if (!FMediaType) return MF_E_NOT_INITIALIZED;
  *mediaType = ComPtr<IMFVideoMediaType>(FMediaType).Detach();
  return S_OK;
}

HRESULT TEVRCustomAllocator::OnClockStart(MFTIME, LONGLONG) {
  FRenderState = RENDER_STATE_STARTED;
  // A timer event that fires while the clock is not running is discarded by the thread, so the
  // start has to wake it again.
  if (FEvtPresent) SetEvent(FEvtPresent);
  return S_OK;
}

HRESULT TEVRCustomAllocator::OnClockRestart(MFTIME t) { return OnClockStart(t, 0); }

HRESULT TEVRCustomAllocator::OnClockPause(MFTIME) {
  // Only the state changes here. A timer already set may still fire, and the thread drops that
  // event when it sees the state.
  FRenderState = RENDER_STATE_PAUSED;
  return S_OK;
}

HRESULT TEVRCustomAllocator::OnClockStop(MFTIME) {
  FRenderState = RENDER_STATE_STOPPED;
  return E_NOTIMPL;
}

// Output type negotiation.

HRESULT TEVRCustomAllocator::IsMediaTypeSupported(IMFMediaType* type) {
  AM_MEDIA_TYPE* mt = nullptr;
  HRESULT hr = type->GetRepresentation(FORMAT_VideoInfo2, reinterpret_cast<void**>(&mt));
  if (FAILED(hr)) return hr;
  // A type without the attribute leaves this at 0, which is not the progressive value, so it is
  // refused.
  UINT32 interlace = 0;
  type->GetUINT32(MF_MT_INTERLACE_MODE, &interlace);
  const bool ok = mt->majortype == MEDIATYPE_Video && interlace == MFVideoInterlace_Progressive &&
                  (mt->subtype == MEDIASUBTYPE_RGB32 || mt->subtype == MEDIASUBTYPE_RGB24 ||
                   mt->subtype == MEDIASUBTYPE_YUY2 || mt->subtype == MEDIASUBTYPE_NV12);
  // The representation was allocated by the type and must go back to it on both outcomes, so the
  // verdict is computed into ok beforehand.
  type->FreeRepresentation(FORMAT_VideoInfo2, mt);
  return ok ? S_OK : MF_E_INVALIDMEDIATYPE;
}

HRESULT TEVRCustomAllocator::CreateOptimalMediaType(IMFMediaType* proposed, ComPtr<IMFVideoMediaType>& optimal) {
  MFVIDEOFORMAT* f = nullptr;
  HRESULT hr = proposed->GetRepresentation(FORMAT_MFVideoFormat, reinterpret_cast<void**>(&f));
  if (FAILED(hr)) return hr;
  hr = MFCreateVideoMediaType(f, optimal.ReleaseAndGetAddressOf());
  // Both sizes are copied out now because f is freed on the next line, before the result of the
  // creation is checked.
  const UINT32 w = f->videoInfo.dwWidth, h = f->videoInfo.dwHeight;
  proposed->FreeRepresentation(FORMAT_MFVideoFormat, f);
  if (FAILED(hr)) return hr;
  // Pairs are packed with the first value in the upper 32 bits: 1280 x 720 becomes (1280 << 32) |
  // 720. The pixel aspect ratio below is packed in the same way.
  optimal->SetUINT64(MF_MT_FRAME_SIZE, (UINT64(w) << 32) | h);
  optimal->SetUINT32(MF_MT_PAN_SCAN_ENABLED, 0);
  optimal->SetUINT32(MF_MT_VIDEO_NOMINAL_RANGE, MFNominalRange_0_255);
  optimal->SetUINT64(MF_MT_PIXEL_ASPECT_RATIO, (UINT64(1) << 32) | 1);
  // The aperture starts at offset 0 and spans the full frame, so the type describes no cropping.
  MFVideoArea area{};
  area.Area = SIZE{LONG(w), LONG(h)};
  optimal->SetBlob(MF_MT_GEOMETRIC_APERTURE, reinterpret_cast<const UINT8*>(&area), sizeof area);
  // A starting value only: SetMediaType replaces it when the type's format block carries one of
  // the two known headers.
  FAspectRatio = SIZE{1, 1};
  return S_OK;
}

HRESULT TEVRCustomAllocator::SetMediaType(IMFVideoMediaType* type) {
  TBCAutoLock l(&FObjectLock);
  // The old surfaces go before the new size is known, so a failure below leaves the presenter
  // without surfaces until a later type succeeds.
  ReleaseSurfaces();
  AM_MEDIA_TYPE* mt = nullptr;
  HRESULT hr = type->GetRepresentation(FORMAT_VideoInfo2, reinterpret_cast<void**>(&mt));
  if (FAILED(hr)) return hr;
  if (mt->formattype == FORMAT_VideoInfo2 && mt->cbFormat >= sizeof(VIDEOINFOHEADER2)) {
    const auto* vi = reinterpret_cast<const VIDEOINFOHEADER2*>(mt->pbFormat);
    FVideoWidth = vi->bmiHeader.biWidth;
    // The height is negative for top-down pictures, for example -720, while the surfaces need the
    // plain 720.
    FVideoHeight = std::abs(vi->bmiHeader.biHeight);
    FAspectRatio = SIZE{LONG(vi->dwPictAspectRatioX), LONG(vi->dwPictAspectRatioY)};
  } else if (mt->formattype == FORMAT_VideoInfo && mt->cbFormat >= sizeof(VIDEOINFOHEADER)) {
    const auto* vi = reinterpret_cast<const VIDEOINFOHEADER*>(mt->pbFormat);
    FVideoWidth = vi->bmiHeader.biWidth;
    FVideoHeight = std::abs(vi->bmiHeader.biHeight);
    FAspectRatio = SIZE{FVideoWidth, FVideoHeight};
  }
  type->FreeRepresentation(FORMAT_VideoInfo2, mt);
  hr = CreateVideoSurfaces();
  // The type is stored only once its surfaces exist, so a set FMediaType means that the ring was
  // built for it.
  if (SUCCEEDED(hr)) FMediaType = ComPtr<IMFVideoMediaType>(type);
  return hr;
}

HRESULT TEVRCustomAllocator::RenegotiateMediaType() {
  if (!FMixer) return MF_E_INVALIDREQUEST;
  // The thread counts the slots it started with: it starts again with the new ring.
  const bool restart = FThread.joinable();
  // StartPresentThread sets the state to stopped, so the present one is saved here and put back by
  // the guard below. The guard runs on every way out, including a failed negotiation.
  const TRENDER_STATE state = FRenderState;
  if (restart) StopPresentThread();
  struct Restart {
    TEVRCustomAllocator* self;
    bool on;
    TRENDER_STATE state;
    ~Restart() {
      if (!on) return;
      self->StartPresentThread();
      self->FRenderState = state;
    }
  } again{this, restart, state};
  HRESULT hr = S_OK;
  // Walks the mixer's proposals in its order of preference until one is taken. When the mixer has
  // no more, its failure code ends the loop and is returned.
  for (DWORD index = 0;; ++index) {
    FMediaType.Reset();
    ComPtr<IMFMediaType> proposed;
    hr = FMixer->GetOutputAvailableType(0, index, proposed.ReleaseAndGetAddressOf());
    if (FAILED(hr)) break;
    ComPtr<IMFVideoMediaType> optimal;
    // The checks run from cheap to costly. The test-only call asks the mixer first, so that
    // SetMediaType does not rebuild all surfaces for a type that would be refused.
    if (FAILED(IsMediaTypeSupported(proposed.Get())) || FAILED(CreateOptimalMediaType(proposed.Get(), optimal)) ||
        FAILED(FMixer->SetOutputType(0, optimal.Get(), MFT_SET_TYPE_TEST_ONLY)) || FAILED(SetMediaType(optimal.Get())))
      continue;
    hr = FMixer->SetOutputType(0, optimal.Get(), 0);
    // The mixer refused the type for real, so GetCurrentMediaType must not go on reporting it.
    if (FAILED(hr)) FMediaType.Reset();
    break;
  }
  return hr;
}

// Services and faces.

HRESULT TEVRCustomAllocator::GetService(REFGUID service, REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (service == MR_VIDEO_RENDER_SERVICE) return QueryInterface(riid, ppv);
  // The mixer asks for this service to reach the shared device, so the answer is the manager held
  // in FD3DManager and not this object.
  if (service == MR_VIDEO_ACCELERATION_SERVICE)
    return FD3DManager ? FD3DManager->QueryInterface(IDirect3DDeviceManager9::iid, ppv) : E_NOINTERFACE;
  return E_NOINTERFACE;
}

// The renderer compares this with the mixer's device ID, and the two must match for them to work
// together.
HRESULT TEVRCustomAllocator::GetDeviceID(IID* deviceID) {
  if (!deviceID) return E_POINTER;
  *deviceID = IID_IDirect3DDevice9;
  return S_OK;
}

HRESULT TEVRCustomAllocator::GetSlowestRate(MFRATE_DIRECTION, BOOL, float* rate) {
  if (rate) *rate = 0;
  return S_OK;
}

HRESULT TEVRCustomAllocator::GetFastestRate(MFRATE_DIRECTION direction, BOOL, float* rate) {
  TBCAutoLock l(&FObjectLock);
  if (!rate) return E_POINTER;
  if (FRenderState == RENDER_STATE_SHUTDOWN) return MF_E_SHUTDOWN;
  *rate = direction == MFRATE_REVERSE ? -32767.0f : 32767.0f;
  return S_OK;
}

HRESULT TEVRCustomAllocator::IsRateSupported(BOOL, float rate, float* nearest) {
  TBCAutoLock l(&FObjectLock);
  if (!nearest) return E_POINTER;
  if (FRenderState == RENDER_STATE_SHUTDOWN) return MF_E_SHUTDOWN;
  // Rates within the limits are echoed back unchanged. A rate of -40000 gives -32767 as the
  // nearest one together with the error.
  if (std::fabs(rate) > 32767.0f) {
    *nearest = rate < 0 ? -32767.0f : 32767.0f;
    return MF_E_UNSUPPORTED_RATE;
  }
  *nearest = rate;
  return S_OK;
}

// FFrames goes up each time the thread finds no time left to wait after showing a picture.
HRESULT TEVRCustomAllocator::get_FramesDroppedInRenderer(int* v) {
  if (v) *v = int(FFrames);
  return S_OK;
}
HRESULT TEVRCustomAllocator::get_FramesDrawn(int* v) {
  if (v) *v = int(FFramesDrawn.load());
  return S_OK;
}
// The value is in hundredths of a frame per second: 2500 stands for 25.
HRESULT TEVRCustomAllocator::get_AvgFrameRate(int* v) {
  if (v) *v = int(FAvgFrameRate);
  return S_OK;
}
// In milliseconds, from the latest interval between pictures and not an average.
HRESULT TEVRCustomAllocator::get_Jitter(int* v) {
  if (v) *v = FJitter;
  return S_OK;
}
HRESULT TEVRCustomAllocator::get_AvgSyncOffset(int* v) {
  if (v) *v = int(FAvg);
  return S_OK;
}
HRESULT TEVRCustomAllocator::get_DevSyncOffset(int* v) {
  if (v) *v = int(FDev);
  return S_OK;
}

// QueryInterface answers requests for this interface with the manager itself, so these forwards
// serve callers that hold this object's own type.
HRESULT TEVRCustomAllocator::ResetDevice(IDirect3DDevice9* device, UINT token) {
  return FD3DManager ? FD3DManager->ResetDevice(device, token) : E_FAIL;
}
HRESULT TEVRCustomAllocator::OpenDeviceHandle(HANDLE* handle) {
  return FD3DManager ? FD3DManager->OpenDeviceHandle(handle) : E_FAIL;
}
HRESULT TEVRCustomAllocator::CloseDeviceHandle(HANDLE handle) {
  return FD3DManager ? FD3DManager->CloseDeviceHandle(handle) : E_FAIL;
}
HRESULT TEVRCustomAllocator::TestDevice(HANDLE handle) { return FD3DManager ? FD3DManager->TestDevice(handle) : E_FAIL; }
HRESULT TEVRCustomAllocator::LockDevice(HANDLE handle, IDirect3DDevice9** device, BOOL block) {
  // Cleared first, so that a failed lock leaves no stale device pointer with the caller.
  if (device) *device = nullptr;
  return FD3DManager ? FD3DManager->LockDevice(handle, device, block) : E_FAIL;
}
HRESULT TEVRCustomAllocator::UnlockDevice(HANDLE handle, BOOL saveState) {
  return FD3DManager ? FD3DManager->UnlockDevice(handle, saveState) : E_FAIL;
}
HRESULT TEVRCustomAllocator::GetVideoService(HANDLE handle, REFIID riid, void** service) {
  return FD3DManager ? FD3DManager->GetVideoService(handle, riid, service) : E_FAIL;
}

HRESULT TEVRCustomAllocator::TDisplayControl::GetNativeVideoSize(SIZE* videoSize, SIZE* aspectRatioSize) {
  TEVRCustomAllocator& o = *FOwner;
  if (videoSize) *videoSize = SIZE{o.FVideoWidth, o.FVideoHeight};
  if (aspectRatioSize) *aspectRatioSize = SIZE{o.FVideoWidth * o.FAspectRatio.cx, o.FVideoHeight * o.FAspectRatio.cy};
  return S_OK;
}

HRESULT TEVRCustomAllocator::TDisplayControl::GetVideoPosition(MFVideoNormalizedRect* source, RECT* destination) {
  if (source) *source = MFVideoNormalizedRect{0, 0, 1, 1};
  if (destination) *destination = FOwner->FDstRect;
  return S_OK;
}
