#pragma once
// The stock enhanced renderer's window and video faces: the renderer answers no IVideoWindow or
// IBasicVideo, so this object does, forwarding what matters to its display control, and owns the
// child panel the renderer draws into. Its reference count only counts; the main window frees it.
#include <atomic>
#include "platform/com/ComPtr.h"
#include "platform/dshow/BCPosPassThru.h"
#include "platform/dshow/EVRInterfaces.h"
#include "platform/dshow/VideoWindowDefaults.h"

class QWidget;
class TCustomPaintControl;

class TEVRControl final : public TVideoWindowDefaults, public TBasicVideoDefaults {
 public:
  TEVRControl(QWidget* parent, IMFVideoDisplayControl* vdc);
  ~TEVRControl();
  TEVRControl(const TEVRControl&) = delete;
  TEVRControl& operator=(const TEVRControl&) = delete;

  HRESULT QueryInterface(REFIID riid, void** ppv) override;
  ULONG AddRef() override { return ULONG(++FRefCount); }
  ULONG Release() override { return ULONG(--FRefCount); }
  HRESULT GetTypeInfoCount(UINT* p) override { return FDispatch.GetTypeInfoCount(p); }
  HRESULT GetTypeInfo(UINT i, LCID l, ITypeInfo** pp) override { return FDispatch.GetTypeInfo(i, l, pp); }
  HRESULT GetIDsOfNames(REFIID r, LPOLESTR* n, UINT c, LCID l, DISPID* d) override {
    return FDispatch.GetIDsOfNames(r, n, c, l, d);
  }
  HRESULT Invoke(DISPID id, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                 EXCEPINFO* excep, UINT* argErr) override;

  // IBasicVideo2
  HRESULT SetDestinationPosition(LONG Left, LONG Top, LONG Width, LONG Height) override;
  HRESULT GetDestinationPosition(LONG* pLeft, LONG* pTop, LONG* pWidth, LONG* pHeight) override;
  HRESULT SetDefaultDestinationPosition() override { return S_OK; }
  HRESULT GetVideoSize(LONG* pWidth, LONG* pHeight) override;
  HRESULT get_VideoWidth(LONG* v) override;
  HRESULT get_VideoHeight(LONG* v) override;
  HRESULT GetSourcePosition(LONG* pLeft, LONG* pTop, LONG* pWidth, LONG* pHeight) override;
  HRESULT GetPreferredAspectRatio(LONG* plAspectX, LONG* plAspectY) override;
  // IVideoWindow
  HRESULT get_BorderColor(LONG* Color) override;
  HRESULT put_BorderColor(LONG Color) override;

  TCustomPaintControl* Panel() const { return FPanel; }

 private:
  TBCBaseDispatch FDispatch;
  ComPtr<IMFVideoDisplayControl> FVDC;
  std::atomic<LONG> FRefCount{0};
  TCustomPaintControl* FPanel;
};

// The stock enhanced renderer and its facade on the video panel; nil (Filter kept when it was
// made) when there is no renderer or it has no display control.
TEVRControl* CreateEVRControl(QWidget* parent, IBaseFilter** filter);
