#pragma once
// The base of every presenter: the slot order through which the video transform and the main
// window draw sub and message pictures, write frames straight into the presenter and refresh the
// screen; a video-window facade (IVideoWindow, IBasicVideo2) for renderers that run without a
// window; and the state all presenters share. Its reference count frees nothing: whoever creates
// a presenter frees it.
#include <atomic>
#include "platform/dshow/BCPosPassThru.h"
#include "platform/dshow/ControlInterfaces.h"
#include "platform/dshow/FilterInterfaces.h"
#include "platform/dshow/BCSync.h"
#include "platform/dshow/VideoWindowDefaults.h"

class TFastDIB;

enum TD3PixelFormat : int {
  d3pfYUY2 = 0, d3pfRGB32, d3pfRGB24, d3pfRGB565, d3pfRGB555, d3pfYV12, d3pfNV12, d3pfIYUV, d3pfYVYU, d3pfUYVY
};

// The user id a presenter registers with a VMR as its surface allocator.
inline constexpr DWORD_PTR PresenterUserID = 0x9ABE51;
// Window messages posted to the video window's parent.
inline constexpr UINT MsgPixelShadersLost = 0x470;
inline constexpr UINT MsgPresenterAspect = 0x978;

// The tick count the 60 ms repaint rule reads (replaceable in tests).
extern DWORD (*PresenterTickCount)();

struct IVMRImageProcessor : IUnknown {
  static constexpr GUID iid = "{A62C5315-D512-41C8-A558-C16F53259B62}"_guid;
  virtual HRESULT vmrNeedFullUpdate() = 0;
  virtual HRESULT vmrGetVMRWidthHeight(LONG* width, LONG* height) = 0;
  virtual HRESULT vmrLockBuffer(RECT* rect, void** buffer, LONG* pitch) = 0;
  virtual HRESULT vmrUnLockBuffer(LONG alpha, RECT* src, RECT* dst) = 0;
};

class TBaseAllocator : public IVMRImageProcessor, public TVideoWindowDefaults, public TBasicVideoDefaults {
 public:
  TBaseAllocator(HRESULT& hr, HWND wnd, bool vsync, IBaseFilter* bs);
  virtual ~TBaseAllocator();
  TBaseAllocator(const TBaseAllocator&) = delete;
  TBaseAllocator& operator=(const TBaseAllocator&) = delete;

  // IUnknown: the count is statistics only.
  HRESULT QueryInterface(REFIID riid, void** ppv) override;
  ULONG AddRef() override { return ULONG(++FRefCount); }
  ULONG Release() override { return ULONG(--FRefCount); }

  // IVMRImageProcessor, forwarded to the Alt operations.
  HRESULT vmrNeedFullUpdate() override { return AltNeedFullUpdate(); }
  HRESULT vmrGetVMRWidthHeight(LONG* width, LONG* height) override { return AltGetScreenSize(width, height); }
  HRESULT vmrLockBuffer(RECT* rect, void** buffer, LONG* pitch) override { return AltLockBuffer(rect, buffer, pitch); }
  HRESULT vmrUnLockBuffer(LONG alpha, RECT* src, RECT* dst) override { return AltUnlockBuffer(alpha, src, dst); }

  virtual HRESULT AltNeedFullUpdate() = 0;
  virtual HRESULT AltGetScreenSize(LONG* width, LONG* height) = 0;
  virtual HRESULT AltLockBuffer(RECT* rect, void** buffer, LONG* pitch) = 0;
  virtual HRESULT AltUnlockBuffer(LONG alpha, RECT* src, RECT* dst) = 0;
  // Sub and message pictures: 32-bit premultiplied, the alpha byte holding transparency.
  virtual void LoadSubDIB(int index, const TFastDIB* dib, const RECT& dst) = 0;
  virtual void* LockSubMemory(int index, int& pitch) = 0;
  virtual void UnlockSubMemory(int index, const TFastDIB* dib, const RECT& dst) = 0;
  virtual void LoadMsgDIB(int index, const TFastDIB* dib, const RECT& dst) = 0;
  virtual void* LockMsgMemory(int index, int& pitch) = 0;
  virtual void UnlockMsgMemory(int index, const TFastDIB* dib, const RECT& dst) = 0;
  virtual bool IsSubAble(int index) = 0;
  virtual bool IsMsgAble(int index) = 0;
  virtual void UpdateScreen() = 0;
  // The external device: frames written straight into a surface of the presenter.
  virtual bool InitExternDevice(int width, int height, bool yv12, bool nv12, bool iyuv, bool yuy2, bool uyvy,
                                bool yvyu) = 0;
  virtual void LockVideoMemory(void*& memory, std::int32_t& stride) = 0;
  virtual void UnlockVideoMemory() = 0;
  virtual HRESULT SetPixelShader(int index, const char* pSrcData, const char* pTarget, QString& err);
  // The frames presented so far (the playback information measures the drawn frame rate).
  std::uint32_t FramesDrawn() const { return FFramesDrawn.load(); }
  virtual HRESULT GetDIBImage(int& w, int& h, void*& pDIBImage);

  // IDispatch (both facades): no type library here.
  HRESULT GetTypeInfoCount(UINT* pctinfo) override;
  HRESULT GetTypeInfo(UINT iTInfo, LCID lcid, ITypeInfo** ppTInfo) override;
  HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID lcid, DISPID* rgDispId) override;
  HRESULT Invoke(DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags, DISPPARAMS* pDispParams,
                 VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr) override;
  // IBasicVideo2, IVideoWindow: what the facade answers (the rest E_NOTIMPL).
  HRESULT get_VideoWidth(LONG* pVideoWidth) override;
  HRESULT get_VideoHeight(LONG* pVideoHeight) override;
  HRESULT GetSourcePosition(LONG* pLeft, LONG* pTop, LONG* pWidth, LONG* pHeight) override;
  HRESULT SetDestinationPosition(LONG Left, LONG Top, LONG Width, LONG Height) override;
  HRESULT GetDestinationPosition(LONG* pLeft, LONG* pTop, LONG* pWidth, LONG* pHeight) override;
  HRESULT SetDefaultDestinationPosition() override;
  HRESULT GetVideoSize(LONG* pWidth, LONG* pHeight) override;
  HRESULT GetPreferredAspectRatio(LONG* plAspectX, LONG* plAspectY) override;
  HRESULT get_Caption(BSTR* strCaption) override;
  HRESULT put_BorderColor(LONG Color) override;
  // Attaches another maker's renderer's own video interfaces (they then answer for the facade).
  void SetRendererVideo(IBasicVideo2* basicVideo2, IBasicVideo* basicVideo);
  // The video window's client rectangle.
  RECT ClientRect() const;

  double FFPS = 0;
  std::uint32_t FTotalFrameDrawn = 0;
  std::int64_t FTotalPlayTime = 0;
  TBCCritSec FObjectLock;
  HWND Fwindow;
  SIZE FAspectRatio{0, 0};
  RECT FDstRect{0, 0, 0, 0};
  RECT FWindowRect{0, 0, 0, 0};
  std::int32_t FVideoWidth = 320, FVideoHeight = 240;
  std::atomic<bool> FIsVideoReceive{false};
  std::uint32_t FBoderColor = 0;
  bool FGotImage = false;
  std::int32_t FRenderType = 0;
  bool FTextureType = false;
  std::int32_t FExternBPP = 1;
  TD3PixelFormat FPixelformat = d3pfRGB32;
  bool FVMRSyncFix;
  bool FForceUseRGB = false;
  IBaseFilter* FBaseFilter;  // holds a reference

 protected:
  // A message to the video window's parent (the main window's notices).
  void PostToParent(UINT msg, WPARAM wParam, LPARAM lParam);
  IBasicVideo2* FBasicVideo2 = nullptr;
  IBasicVideo* FBasicVideo = nullptr;

 private:
  std::atomic<LONG> FRefCount{0};

 protected:
  std::atomic<std::uint32_t> FFramesDrawn{0};
};

// The presenter's class as the logs name it ("TAllocator9").
QString PresenterClassName(const TBaseAllocator* presenter);

// The frame hook: when set, every presenter calls it once per composed frame.
using TPresenterFrameHook = void (*)(IVMRImageProcessor* processor);
extern std::atomic<TPresenterFrameHook> PresenterFrameHook;
