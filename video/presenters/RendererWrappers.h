#pragma once
// The renderers the main window inserts besides the plain system ones: the VMR-9 wrapped so that
// it always answers the video-window questions, the EVR wrapped with the system's presenter, and
// renderers of other makers that draw the presenter's pictures through a subtitle callback.
#include <mutex>
#include "platform/com/ComObject.h"
#include "platform/dshow/ControlInterfaces.h"
#include "platform/dshow/FilterInterfaces.h"
#include "platform/dshow/MixerBitmapInterfaces.h"
#include "platform/dshow/VMR9Interfaces.h"
#include "platform/dshow/VideoWindowDefaults.h"

class TAllocator9;
class TBaseAllocator;

// The subtitle-render interfaces of other makers' renderers.
struct ISubRenderCallback : IUnknown {
  static constexpr GUID iid = "{CD6D2AA5-20D3-4EBE-A8A9-34D3B00CC253}"_guid;
  virtual HRESULT SetDevice(IDirect3DDevice9* dev) = 0;
  virtual HRESULT Render(REFERENCE_TIME rtStart, int left, int top, int right, int bottom, int width, int height) = 0;
};
struct ISubRender : IUnknown {
  static constexpr GUID iid = "{9CC7F9F7-3ED1-493C-AF65-527EA1D9947F}"_guid;
  virtual HRESULT SetCallback(ISubRenderCallback* cb) = 0;
};

inline constexpr GUID CLSID_TorvikRenderer = "{760A8F35-97E7-479D-AAF5-DA9EFF95D751}"_guid;
inline constexpr GUID CLSID_ReruvedRenderer = "{E1A8B82A-32CE-4B0D-BE0D-AA68C772E423}"_guid;

// The VMR-9 aggregated: its own answers first, the wrapper's when it refuses.
class TOuterVMR9 final
    : public TComObject<TBCUnknown, IVMRWindowlessControl, TVideoWindowDefaults, TBasicVideoDefaults> {
 public:
  explicit TOuterVMR9(IUnknown* outer = nullptr);
  ~TOuterVMR9() override;
  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

  // IVMRWindowlessControl
  HRESULT GetNativeVideoSize(LONG* w, LONG* h, LONG* arw, LONG* arh) override;
  HRESULT GetMinIdealVideoSize(LONG*, LONG*) override { return E_NOTIMPL; }
  HRESULT GetMaxIdealVideoSize(LONG*, LONG*) override { return E_NOTIMPL; }
  HRESULT SetVideoPosition(const RECT*, const RECT*) override { return E_NOTIMPL; }
  HRESULT GetVideoPosition(RECT* src, RECT* dst) override;
  HRESULT GetAspectRatioMode(DWORD* mode) override;
  HRESULT SetAspectRatioMode(DWORD) override { return E_NOTIMPL; }
  HRESULT SetVideoClippingWindow(HWND) override { return E_NOTIMPL; }
  HRESULT RepaintVideo(HWND, HDC) override { return E_NOTIMPL; }
  HRESULT DisplayModeChanged() override { return E_NOTIMPL; }
  HRESULT GetCurrentImage(BYTE**) override { return E_NOTIMPL; }
  HRESULT SetBorderColor(COLORREF) override { return E_NOTIMPL; }
  HRESULT GetBorderColor(COLORREF*) override { return E_NOTIMPL; }
  // IDispatch
  HRESULT GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override { return E_NOTIMPL; }
  // IBasicVideo2, IVideoWindow: the size, source, destination and aspect come from the inner
  // windowless control; the rest E_NOTIMPL.
  HRESULT GetSourcePosition(LONG* l, LONG* t, LONG* w, LONG* h) override;
  HRESULT GetDestinationPosition(LONG* l, LONG* t, LONG* w, LONG* h) override;
  HRESULT GetVideoSize(LONG* w, LONG* h) override;
  HRESULT GetPreferredAspectRatio(LONG* x, LONG* y) override;
  HRESULT get_Width(LONG* v) override;
  HRESULT get_Height(LONG* v) override;

 private:
  ComPtr<IVMRWindowlessControl9> InnerControl();
  IUnknown* FVMR9 = nullptr;  // the inner object's non-delegating unknown
};

// The EVR aggregated, keeping the mixer-bitmap record it was given.
class TOuterEVR_RCH final : public TComObject<TBCUnknown, IVMRMixerBitmap9> {
 public:
  explicit TOuterEVR_RCH(IUnknown* outer = nullptr);
  ~TOuterEVR_RCH() override;
  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;
  HRESULT SetAlphaBitmap(const VMR9AlphaBitmap* p) override;
  HRESULT UpdateAlphaBitmapParameters(const VMR9AlphaBitmap* p) override;
  HRESULT GetAlphaBitmapParameters(VMR9AlphaBitmap* p) override;

 private:
  IUnknown* FEvr_RCH = nullptr;
  VMR9AlphaBitmap m_pVMR9AlphaBitmap{};
  std::mutex m_VMRLock;
};

// Draws the presenter's pictures into another maker's renderer's frame on its lent device.
class TTorvikVideoRenderer final : public TComObject<TBCUnknown, ISubRenderCallback> {
 public:
  TTorvikVideoRenderer(HWND window, bool createPresenter, TAllocator9* presenter = nullptr);
  ~TTorvikVideoRenderer() override;
  HRESULT SetDevice(IDirect3DDevice9* dev) override;
  HRESULT Render(REFERENCE_TIME rtStart, int left, int top, int right, int bottom, int width, int height) override;
  TAllocator9* Presenter() const { return FAllocator; }

 private:
  ComPtr<IDirect3DDevice9> FDev;
  TAllocator9* FAllocator = nullptr;  // not owned
};

// The presenter the last EVR wrapper installed (none until the EVR presenter exists).
extern std::atomic<TBaseAllocator*> CurrentEVRPresenter;

HRESULT CreateOuterVMR9(IBaseFilter** filter);
// Other makers' renderers by class id: an empty filter when they are not installed.
HRESULT CreateTorvikRenderer(HWND window, TBaseAllocator** presenter, IBaseFilter** filter);
HRESULT CreateReruvedRenderer(HWND window, TBaseAllocator** presenter, IBaseFilter** filter);
HRESULT AttachSubRenderCallback(HWND window, IBaseFilter* renderer, TAllocator9* presenter);
// The EVR with the system's presenter: empty until that presenter exists.
HRESULT CreateEVRWithPresenter(HWND window, bool vsync, TBaseAllocator** presenter, IBaseFilter** filter);
