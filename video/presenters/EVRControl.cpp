/*
 * Presents the Enhanced Video Renderer as a video window with basic-video properties.
 * CreateEVRControl creates the filter, obtains its display control and builds a TEVRControl, whose
 * constructor makes a black child panel and directs the video into it. Position, size and colour
 * calls then go to the display control and answer E_FAIL when there is none. Late-bound callers
 * reach the width and height through Invoke and the member table.
 */
#include "video/presenters/EVRControl.h"

#include "controls/CustomWindow.h"
#include "platform/com/ClassTable.h"
#include "platform/dshow/MediaGuids.h"
#include "platform/vcl/WidgetWindow.h"

namespace {

// IBasicVideo2's properties for late-bound callers.
template <HRESULT (IBasicVideo::*Get)(LONG*)>
HRESULT longProperty(void* self, VARIANT* v) {
  // The void pointer must come from an IBasicVideo2 pointer, as in Invoke; one taken from another
  // base would point at the wrong part of the object.
  LONG value = 0;
  const HRESULT hr = (static_cast<IBasicVideo2*>(self)->*Get)(&value);
  v->vt = VT_I4;
  v->lVal = value;
  return hr;
}
const TDispatchMember kBasicVideoMembers[] = {
    {u"VideoWidth", 1, &longProperty<&IBasicVideo::get_VideoWidth>},
    {u"VideoHeight", 2, &longProperty<&IBasicVideo::get_VideoHeight>},
};

}  // namespace

TEVRControl::TEVRControl(QWidget* parent, IMFVideoDisplayControl* vdc)
    : FDispatch(kBasicVideoMembers, std::size(kBasicVideoMembers)), FVDC(vdc) {
  FPanel = new TCustomPaintControl(parent);
  FPanel->Color = Qt::black;
  FPanel->setGeometry(0, 0, 0, 0);
  // Disabled and transparent to the mouse, the panel lets clicks through to the widget beneath. It
  // has no size until SetDestinationPosition gives it one.
  FPanel->setEnabled(false);
  FPanel->setAttribute(Qt::WA_TransparentForMouseEvents);
  FPanel->OnPaint = [](TCustomPaintControl*) {};
  if (FVDC) {
    // With this mode the renderer fills the whole rectangle without keeping proportions, so the
    // caller has to pass one of the right shape.
    FVDC->SetAspectRatioMode(MFVideoARMode_None);
    FVDC->SetVideoWindow(WidgetWindow(FPanel));
  }
  FPanel->show();
}

TEVRControl::~TEVRControl() {
  // The display control is let go before the panel whose window it draws into is destroyed.
  FVDC.Reset();
  delete FPanel;
}

HRESULT TEVRControl::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  // IDispatch is answered by the IBasicVideo2 side, the one the member table serves.
  if (riid == IVideoWindow::iid) *ppv = static_cast<IVideoWindow*>(this);
  else if (riid == IBasicVideo2::iid || riid == IBasicVideo::iid || riid == IDispatch::iid || riid == IUnknown::iid)
    *ppv = static_cast<IBasicVideo2*>(this);
  else return E_NOINTERFACE;
  AddRef();
  return S_OK;
}

HRESULT TEVRControl::Invoke(DISPID id, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                            EXCEPINFO* excep, UINT* argErr) {
  if (riid != GUID_NULL) return DISP_E_UNKNOWNINTERFACE;
  ITypeInfo* info = nullptr;
  const HRESULT hr = FDispatch.GetTypeInfo(0, lcid, &info);
  if (FAILED(hr)) return hr;
  const HRESULT r = info->Invoke(static_cast<IBasicVideo2*>(this), id, flags, params, result, excep, argErr);
  info->Release();
  return r;
}

HRESULT TEVRControl::SetDestinationPosition(LONG Left, LONG Top, LONG Width, LONG Height) {
  // The video rectangle is relative to the panel and so starts at 0,0; Left and Top move the panel
  // itself, even when there is no display control.
  const RECT dst{0, 0, Width, Height};
  const HRESULT hr = FVDC ? FVDC->SetVideoPosition(nullptr, &dst) : E_FAIL;
  FPanel->setGeometry(Left, Top, Width, Height);
  return hr;
}

HRESULT TEVRControl::GetDestinationPosition(LONG* pLeft, LONG* pTop, LONG* pWidth, LONG* pHeight) {
  if (!pLeft || !pTop || !pWidth || !pHeight) return E_POINTER;
  MFVideoNormalizedRect src{};
  RECT dst{};
  const HRESULT hr = FVDC ? FVDC->GetVideoPosition(&src, &dst) : E_FAIL;
  *pLeft = dst.left;
  *pTop = dst.top;
  *pWidth = dst.right - dst.left;
  *pHeight = dst.bottom - dst.top;
  return hr;
}

HRESULT TEVRControl::GetVideoSize(LONG* pWidth, LONG* pHeight) {
  if (!pWidth || !pHeight) return E_POINTER;
  SIZE native{}, aspect{};
  // The width follows from the height and the aspect: 720x576 at 16:9 gives 16 * 576 / 9 = 1024.
  // Without a display control both sizes come out as 0.
  const HRESULT hr = FVDC ? FVDC->GetNativeVideoSize(&native, &aspect) : E_FAIL;
  *pHeight = native.cy;
  // Only a picture wider than it is tall is widened; a tall one keeps its stored width.
  *pWidth = aspect.cx > 0 && aspect.cy > 0 && aspect.cx > aspect.cy ? aspect.cx * native.cy / aspect.cy : native.cx;
  return hr;
}

HRESULT TEVRControl::get_VideoWidth(LONG* v) {
  if (!v) return E_POINTER;
  LONG h = 0;
  // The result is dropped on purpose of the property's contract here: a size that cannot be had
  // reads as 0 with S_OK.
  GetVideoSize(v, &h);
  return S_OK;
}

HRESULT TEVRControl::get_VideoHeight(LONG* v) {
  if (!v) return E_POINTER;
  LONG w = 0;
  GetVideoSize(&w, v);
  return S_OK;
}

HRESULT TEVRControl::GetSourcePosition(LONG* pLeft, LONG* pTop, LONG* pWidth, LONG* pHeight) {
  if (!pLeft || !pTop) return E_POINTER;
  *pLeft = 0;
  *pTop = 0;
  // The size pointers are checked in GetVideoSize, after left and top have been written.
  return GetVideoSize(pWidth, pHeight);
}

HRESULT TEVRControl::GetPreferredAspectRatio(LONG* plAspectX, LONG* plAspectY) {
  if (!plAspectX || !plAspectY) return E_POINTER;
  SIZE native{}, aspect{};
  const HRESULT hr = FVDC ? FVDC->GetNativeVideoSize(&native, &aspect) : E_FAIL;
  *plAspectX = aspect.cx;
  *plAspectY = aspect.cy;
  return hr;
}

HRESULT TEVRControl::get_BorderColor(LONG* Color) {
  if (!Color) return E_POINTER;
  COLORREF c = 0;
  const HRESULT hr = FVDC ? FVDC->GetBorderColor(&c) : E_FAIL;
  *Color = LONG(c);
  return hr;
}

// The colour passes through unchanged, as LONG and COLORREF both hold 0x00BBGGRR here.
HRESULT TEVRControl::put_BorderColor(LONG Color) { return FVDC ? FVDC->SetBorderColor(COLORREF(Color)) : E_FAIL; }

// Once the renderer exists, *filter carries a reference that the caller must release, even if a
// later step fails and null is returned.
TEVRControl* CreateEVRControl(QWidget* parent, IBaseFilter** filter) {
  if (!filter) return nullptr;
  *filter = nullptr;
  if (FAILED(CoCreateInstance(CLSID_EnhancedVideoRenderer, nullptr, CLSCTX_INPROC_SERVER, IBaseFilter::iid,
                              reinterpret_cast<void**>(filter))) ||
      !*filter)
    return nullptr;
  ComPtr<IMFGetService> service;
  ComPtr<IMFVideoDisplayControl> vdc;
  if (FAILED((*filter)->QueryInterface(IMFGetService::iid, reinterpret_cast<void**>(service.ReleaseAndGetAddressOf()))) ||
      FAILED(service->GetService(MR_VIDEO_RENDER_SERVICE, IMFVideoDisplayControl::iid,
                                 reinterpret_cast<void**>(vdc.ReleaseAndGetAddressOf()))))
    return nullptr;
  // The video gets the parent as its window first; the constructor then replaces it with the
  // panel.
  vdc->SetVideoWindow(WidgetWindow(parent));
  return new TEVRControl(parent, vdc.Get());
}
