/*
 * Holds what the presenters share: COM identity, dispatch stubs, the answers of the video-window
 * facade and notices to the parent window. QueryInterface hands out this object, except for the
 * basic-video interfaces once SetRendererVideo has attached a renderer's own. The size getters
 * work from the stored picture size and aspect ratio. The destination rectangle is guarded by
 * FObjectLock, and a right edge of 0 stands for "not set", in which case the window's client
 * rectangle is reported.
 */
#include "video/presenters/BaseAllocator.h"

#include <cxxabi.h>
#include <cstdlib>
#include <typeinfo>
#include "platform/gfx/PresentTarget.h"
#include "platform/win32/Time.h"
#include "platform/win32/messages/WindowMessages.h"

// Null means no hook. It is atomic so that one thread can set or clear it while presenters read it
// on others.
std::atomic<TPresenterFrameHook> PresenterFrameHook{nullptr};

TBaseAllocator::TBaseAllocator(HRESULT&, HWND wnd, bool vsync, IBaseFilter* bs)
    : Fwindow(wnd), FVMRSyncFix(vsync), FBaseFilter(bs) {
  if (FBaseFilter) FBaseFilter->AddRef();
}

TBaseAllocator::~TBaseAllocator() {
  for (IUnknown* p : {static_cast<IUnknown*>(FBasicVideo2), static_cast<IUnknown*>(FBasicVideo),
                      static_cast<IUnknown*>(FBaseFilter)})
    if (p) p->Release();
}

void TBaseAllocator::SetRendererVideo(IBasicVideo2* basicVideo2, IBasicVideo* basicVideo) {
  // The new pointers gain their references before the old ones lose theirs, so attaching the same
  // object again cannot drop its last reference. Passing null detaches.
  if (basicVideo2) basicVideo2->AddRef();
  if (basicVideo) basicVideo->AddRef();
  if (FBasicVideo2) FBasicVideo2->Release();
  if (FBasicVideo) FBasicVideo->Release();
  FBasicVideo2 = basicVideo2;
  FBasicVideo = basicVideo;
}

HRESULT TBaseAllocator::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  // Beside another maker's renderer its own answers win.
  if (FBasicVideo2 && riid == IBasicVideo2::iid) return FBasicVideo2->QueryInterface(riid, ppv);
  // With only an IBasicVideo2 attached, a request for plain IBasicVideo still falls through to
  // this object.
  if (FBasicVideo && riid == IBasicVideo::iid) return FBasicVideo->QueryInterface(riid, ppv);
  if (riid == IUnknown::iid || riid == IVMRImageProcessor::iid) *ppv = static_cast<IVMRImageProcessor*>(this);
  else if (riid == IVideoWindow::iid || riid == IDispatch::iid) *ppv = static_cast<IVideoWindow*>(this);
  else if (riid == IBasicVideo2::iid || riid == IBasicVideo::iid) *ppv = static_cast<IBasicVideo2*>(this);
  else return E_NOINTERFACE;
  // Reached only when this object is handed out; the forwarded queries above return with whatever
  // reference the renderer's object took.
  AddRef();
  return S_OK;
}

HRESULT TBaseAllocator::SetPixelShader(int, const char*, const char*, QString&) { return E_FAIL; }

QString PresenterClassName(const TBaseAllocator* presenter) {
  if (!presenter) return {};
  int status = 0;
  char* name = abi::__cxa_demangle(typeid(*presenter).name(), nullptr, nullptr, &status);
  // Dereferencing in typeid gives the class of the actual object, not TBaseAllocator. If
  // demangling fails, the raw type name is returned.
  const QString out = QString::fromLatin1(status == 0 && name ? name : typeid(*presenter).name());
  std::free(name);
  return out;
}

HRESULT TBaseAllocator::GetDIBImage(int& w, int& h, void*& pDIBImage) {
  w = h = 0;
  pDIBImage = nullptr;
  return E_NOTIMPL;
}

HRESULT TBaseAllocator::GetTypeInfoCount(UINT* pctinfo) {
  if (!pctinfo) return E_POINTER;
  *pctinfo = 0;  // no type library on this platform
  return S_OK;
}
HRESULT TBaseAllocator::GetTypeInfo(UINT, LCID, ITypeInfo**) { return E_NOTIMPL; }
HRESULT TBaseAllocator::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) { return E_NOTIMPL; }
HRESULT TBaseAllocator::Invoke(DISPID, REFIID riid, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) {
  return riid == GUID_NULL ? E_NOTIMPL : DISP_E_UNKNOWNINTERFACE;
}

HRESULT TBaseAllocator::get_VideoWidth(LONG* p) {
  if (!p) return E_POINTER;
  // A wide aspect derives the width from the height: 16:9 at 480 lines gives 16 * 480 / 9 = 853.
  // The 64-bit product cannot overflow. An unset or square aspect leaves the stored width.
  const LONG cx = FAspectRatio.cx, cy = FAspectRatio.cy;
  *p = cx > 0 && cy > 0 && cy < cx ? LONG(std::int64_t(cx) * FVideoHeight / cy) : FVideoWidth;
  return S_OK;
}

HRESULT TBaseAllocator::get_VideoHeight(LONG* p) {
  if (!p) return E_POINTER;
  // The mirror case for tall pictures: 9:16 at width 480 gives 853 lines. The two conditions
  // exclude each other, so at most one dimension is stretched.
  const LONG cx = FAspectRatio.cx, cy = FAspectRatio.cy;
  *p = cx > 0 && cy > 0 && cx < cy ? LONG(std::int64_t(FVideoWidth) * cy / cx) : FVideoHeight;
  return S_OK;
}

HRESULT TBaseAllocator::GetSourcePosition(LONG* pLeft, LONG* pTop, LONG* pWidth, LONG* pHeight) {
  if (!pLeft || !pTop || !pWidth || !pHeight) return E_POINTER;
  *pLeft = *pTop = 0;
  *pWidth = FVideoWidth;
  *pHeight = FVideoHeight;
  return S_OK;
}

HRESULT TBaseAllocator::SetDestinationPosition(LONG Left, LONG Top, LONG Width, LONG Height) {
  TBCAutoLock l(&FObjectLock);
  FDstRect = RECT{Left, Top, Left + Width, Top + Height};
  return S_OK;
}

HRESULT TBaseAllocator::SetDefaultDestinationPosition() {
  TBCAutoLock l(&FObjectLock);
  // Clearing the right edge alone is enough, since GetDestinationPosition tests nothing else.
  FDstRect.right = 0;
  return S_OK;
}

RECT TBaseAllocator::ClientRect() const {
  // The shared pointer keeps the target alive while its size is read; a window without a target
  // yields an empty rectangle.
  const std::shared_ptr<TPresentTarget> t = PresentTargetOf(Fwindow);
  if (!t) return RECT{0, 0, 0, 0};
  const QSize s = t->ClientSize();
  return RECT{0, 0, s.width(), s.height()};
}

HRESULT TBaseAllocator::GetDestinationPosition(LONG* pLeft, LONG* pTop, LONG* pWidth, LONG* pHeight) {
  if (!pLeft || !pTop || !pWidth || !pHeight) return E_POINTER;
  TBCAutoLock l(&FObjectLock);
  const RECT r = FDstRect.right != 0 ? FDstRect : ClientRect();
  *pLeft = r.left;
  *pTop = r.top;
  *pWidth = r.right - r.left;
  *pHeight = r.bottom - r.top;
  return S_OK;
}

// Gives the stored size, without the aspect correction made by get_VideoWidth and get_VideoHeight.
HRESULT TBaseAllocator::GetVideoSize(LONG* pWidth, LONG* pHeight) {
  if (!pWidth || !pHeight) return E_POINTER;
  *pWidth = FVideoWidth;
  *pHeight = FVideoHeight;
  return S_OK;
}

// The ratio is 0:0 until it is set and is still reported with S_OK, so check it before dividing.
HRESULT TBaseAllocator::GetPreferredAspectRatio(LONG* plAspectX, LONG* plAspectY) {
  if (!plAspectX || !plAspectY) return E_POINTER;
  *plAspectX = FAspectRatio.cx;
  *plAspectY = FAspectRatio.cy;
  return S_OK;
}

HRESULT TBaseAllocator::get_Caption(BSTR* strCaption) {
  if (strCaption) *strCaption = nullptr;
  return E_NOTIMPL;
}

HRESULT TBaseAllocator::put_BorderColor(LONG Color) {
  // A Windows colour (0x00BBGGRR) kept as 0x00RRGGBB, the value that clears the back buffer.
  const std::uint32_t c = std::uint32_t(Color);
  FBoderColor = SwapRedBlue(c);
  return S_OK;
}

DWORD (*PresenterTickCount)() = GetTickCount;

void TBaseAllocator::PostToParent(UINT msg, WPARAM wParam, LPARAM lParam) {
  const auto t = PresentTargetOf(Fwindow);
  // Without a target or a parent the message is dropped silently. Posting does not wait for the
  // parent to handle it.
  if (const HWND parent = t ? t->Parent() : 0) PostMessage(parent, msg, wParam, lParam);
}
