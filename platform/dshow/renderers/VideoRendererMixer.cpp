// The video renderer's mixer: the picture blended over the video and the VMR input streams.
#include "platform/com/ComApi.h"
#include "platform/dshow/MediaGuids.h"
#include "platform/dshow/renderers/VideoRenderer.h"
#include "platform/dshow/renderers/EVRMixer.h"
#include "platform/dshow/renderers/VideoWindowWidget.h"
#include "platform/gfx/Dxva2.h"

// Runs the mixing side of the renderer: the blended picture, the extra input pins, the rendering
// mode and the lookup of services. The class id decides what is on offer, such as renderless mode
// for the two VMRs only. Changes to the blended picture go to FMixer and then through Remix, which
// drops the stale composite and repaints. Extra pins are added under FInterfaceLock, but GetPin
// and FindPin read them without it, relying on the atomic FMixerPinCount. GetService sends each
// request to this object, the installed presenter or the EVR's mixer.
bool TVideoRenderer::IsVMR7() const { return FCLSID == CLSID_VideoMixingRenderer; }
bool TVideoRenderer::IsVMR9() const { return FCLSID == CLSID_VideoMixingRenderer9; }
bool TVideoRenderer::IsEVR() const { return FCLSID == CLSID_EnhancedVideoRenderer; }

// Takes the result of the mixer call and returns it unchanged. A failed call stops at once, so the
// cached frame stays and nothing is repainted.
HRESULT TVideoRenderer::Remix(HRESULT hr) {
  if (FAILED(hr)) return hr;
  QPointer<TVideoWindowWidget> widget;
  {
    // The video stays; the mixed picture is made again when asked, the window mixes as it paints.
    QMutexLocker l(&FStateLock);
    FLastFrame = QImage();
    // The guarded pointer is copied under the lock and used after it, so Repaint never runs with
    // FStateLock held by this method.
    widget = FWidget;
  }
  if (widget) widget->Repaint();
  return hr;
}

// ---- pins ----

int TVideoRenderer::GetPinCount() { return 1 + FMixerPinCount.load(); }

TBCBasePin* TVideoRenderer::GetPin(int n) {
  if (n == 0) return TBCBaseVideoRenderer::GetPin(0);
  // Pin 0 is the base class's input and pin n lives in slot n - 1. With two extra pins, 1 and 2
  // are valid and 3 gives null.
  if (n < 1 || n > FMixerPinCount.load()) return nullptr;
  return FMixerPins[size_t(n - 1)].get();
}

HRESULT TVideoRenderer::FindPin(LPCWSTR Id, IPin** ppPin) {
  if (!ppPin) return E_POINTER;
  const QString id = WCharsToString(Id);
  for (int i = 0, n = FMixerPinCount.load(); i < n; ++i) {
    TVideoMixerInputPin* pin = FMixerPins[size_t(i)].get();
    if (pin->Name() == id) {
      *ppPin = pin;
      // The caller receives its own reference and must release it.
      pin->AddRef();
      return S_OK;
    }
  }
  return TBCBaseVideoRenderer::FindPin(Id, ppPin);
}

HRESULT TVideoRenderer::SetNumberOfStreams(DWORD dwMaxStreams) {
  if (dwMaxStreams == 0 || dwMaxStreams > kMaxStreams) return E_INVALIDARG;
  TBCAutoLock l(&FInterfaceLock);
  const int have = FMixerPinCount.load();
  // The count includes the first pin, so asking for the present number succeeds without change and
  // asking for fewer fails.
  if (int(dwMaxStreams) < have + 1) return VFW_E_WRONG_STATE;
  // From a single pin, a request for 3 fills slots 0 and 1 with "VMR Input1" and "VMR Input2".
  for (int i = have; i + 1 < int(dwMaxStreams); ++i) {
    HRESULT hr = S_OK;
    FMixerPins[size_t(i)] = std::make_unique<TVideoMixerInputPin>(this, &hr, QStringLiteral("VMR Input%1").arg(i + 1));
    // Stored only after the slot is filled; the other way round, a reader without the lock could
    // find a null pin inside the count.
    FMixerPinCount.store(i + 1);
  }
  // Raised once per call, after all new pins are in place, and not when the number stayed the
  // same.
  if (int(dwMaxStreams) > have + 1) IncrementPinVersion();
  return S_OK;
}

HRESULT TVideoRenderer::GetNumberOfStreams(DWORD* pdwMaxStreams) {
  if (!pdwMaxStreams) return E_POINTER;
  *pdwMaxStreams = DWORD(1 + FMixerPinCount.load());
  return S_OK;
}

HRESULT TVideoRenderer::SetRenderingMode(DWORD Mode) {
  if (Mode != VMR9Mode_Windowed && Mode != VMR9Mode_Windowless && Mode != VMR9Mode_Renderless) return E_INVALIDARG;
  if (Mode == VMR9Mode_Renderless && !IsVMR9() && !IsVMR7()) return E_NOTIMPL;
  // The mode decides where frames go, so it cannot change while the input is connected.
  if (InputPin()->IsConnected()) return VFW_E_WRONG_STATE;
  FRenderingMode = Mode;
  return S_OK;
}

HRESULT TVideoRenderer::GetRenderingMode(DWORD* pMode) {
  if (!pMode) return E_POINTER;
  *pMode = FRenderingMode;
  return S_OK;
}

// ---- mixer bitmap ----

HRESULT TVideoRenderer::SetAlphaBitmap(const VMRALPHABITMAP* p) { return Remix(FMixer->Set(p)); }
HRESULT TVideoRenderer::UpdateAlphaBitmapParameters(const VMRALPHABITMAP* p) { return Remix(FMixer->Update(p)); }
// Reading changes nothing, so the getters skip Remix.
HRESULT TVideoRenderer::GetAlphaBitmapParameters(VMRALPHABITMAP* p) { return FMixer->Get(p); }
HRESULT TVideoRenderer::SetAlphaBitmap(const VMR9AlphaBitmap* p) { return Remix(FMixer->Set(p)); }
HRESULT TVideoRenderer::UpdateAlphaBitmapParameters(const VMR9AlphaBitmap* p) { return Remix(FMixer->Update(p)); }
HRESULT TVideoRenderer::GetAlphaBitmapParameters(VMR9AlphaBitmap* p) { return FMixer->Get(p); }
HRESULT TVideoRenderer::SetAlphaBitmap(const MFVideoAlphaBitmap* p) { return Remix(FMixer->Set(p)); }
HRESULT TVideoRenderer::UpdateAlphaBitmapParameters(const MFVideoAlphaBitmapParams* p) {
  return Remix(FMixer->Update(p));
}
HRESULT TVideoRenderer::GetAlphaBitmapParameters(MFVideoAlphaBitmapParams* p) { return FMixer->Get(p); }

HRESULT TVideoRenderer::ClearAlphaBitmap() {
  FMixer->Clear();
  return Remix(S_OK);
}

HRESULT TVideoRenderer::InputPinInterface(REFIID riid, void** ppv) {
  *ppv = nullptr;
  // The filter's own service face stands for the pin's: both lead to the same services.
  if (IsEVR() && riid == IMFGetService::iid) return GetInterface(static_cast<IMFGetService*>(this), ppv);
  return E_NOINTERFACE;
}

HRESULT TVideoRenderer::GetService(REFGUID guidService, REFIID riid, void** ppvObject) {
  if (!ppvObject) return E_POINTER;
  *ppvObject = nullptr;
  // With a presenter installed, the render and acceleration services are the presenter's.
  const bool presenter = HasPresenter();
  if (guidService == MR_VIDEO_ACCELERATION_SERVICE) {
    // The presenter is asked first; if it refuses, the renderer's own accelerator still gets a
    // chance.
    if (presenter && SUCCEEDED(FPresenterLink.PresenterService(guidService, riid, ppvObject))) return S_OK;
    return QueryVideoAccelerator(riid, ppvObject, MF_E_UNSUPPORTED_SERVICE);
  }
  if (guidService == MR_VIDEO_RENDER_SERVICE) {
    // Answered before the presenter is considered, because this interface is the way to replace or
    // remove that presenter.
    if (riid == IMFVideoRenderer::iid) return GetInterface(static_cast<IMFVideoRenderer*>(this), ppvObject);
    // There is no fallback here: while a presenter draws, the renderer's own display control is
    // not handed out, and the presenter's failure is returned as it is.
    if (presenter) return FPresenterLink.PresenterService(guidService, riid, ppvObject);
    if (riid == IMFVideoDisplayControl::iid) return GetInterface(static_cast<IMFVideoDisplayControl*>(this), ppvObject);
    return E_NOINTERFACE;
  }
  if (guidService != MR_VIDEO_MIXER_SERVICE) return MF_E_UNSUPPORTED_SERVICE;
  if (riid == IMFVideoMixerBitmap::iid) return GetInterface(static_cast<IMFVideoMixerBitmap*>(this), ppvObject);
  if (riid == IMFVideoProcessor::iid) return GetInterface(static_cast<IMFVideoProcessor*>(this), ppvObject);
  // Without an EVR mixer the request ends in E_NOINTERFACE below.
  if (riid == IMFTransform::iid && FEVRMixer) return FEVRMixer->QueryInterface(riid, ppvObject);
  return E_NOINTERFACE;
}
