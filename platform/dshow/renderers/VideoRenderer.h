#pragma once
// The system's video renderer, under the class ids of the Video Renderer, the VMR-7, the VMR-9,
// the EVR and the default video renderer: draws RGB32, YV12, NV12 and YUY2 frames at their time
// on the reference clock (late frames dropped) into a Qt window, and keeps the last frame.
// Headless (QT_QPA_PLATFORM=offscreen, ZUV_VIDEO_OFFSCREEN=1, or no QApplication) no window
// is made; the frame is still kept for LastFrame and GetCurrentImage. ZUV_VIDEO_OFFSCREEN=0
// makes the window on any platform.
//
// Under the VMR-7, VMR-9 and EVR class ids the renderer also has the mixer's picture blended over
// every frame (IVMRMixerBitmap, IVMRMixerBitmap9, IMFGetService for IMFVideoMixerBitmap) and,
// for the VMRs, a stream count (IVMRFilterConfig, IVMRFilterConfig9): each stream beyond the
// first is one more input pin, whose pictures are taken but not drawn. In renderless mode a VMR
// draws nothing itself: each frame goes into a surface of the advised allocator-presenter
// (RenderlessLink.h for the VMR-9, RenderlessLink7.h for the VMR-7), which presents it.
//
// Under the EVR class id there is no IVideoWindow or IBasicVideo: the window is given and placed
// through the render service's IMFVideoDisplayControl, and IMFVideoRenderer installs a presenter
// of another party, which then draws every frame through the mixer (see EVRPresenterLink.h).
#include <QImage>
#include <QMutex>
#include <QPointer>
#include <QString>
#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>
#include "platform/dshow/BCRenderer.h"
#include "platform/dshow/EVRInterfaces.h"
#include "platform/dshow/MixerBitmapInterfaces.h"
#include "platform/dshow/ProcAmpInterfaces.h"
#include "platform/dshow/renderers/AlphaBitmapMixer.h"
#include "platform/dshow/renderers/EVRPresenterLink.h"
#include "platform/dshow/renderers/FrameTap.h"
#include "platform/dshow/renderers/ProcAmp.h"
#include "platform/dshow/renderers/RenderlessLink.h"
#include "platform/dshow/renderers/RenderlessLink7.h"
#include "platform/dshow/renderers/VideoFrameFormat.h"
#include "platform/dshow/renderers/VideoFrameScaler.h"
#include "platform/dshow/renderers/VideoMixerPin.h"

class QWidget;
class TVideoWindowWidget;

// Maps an owner handle given to IVideoWindow::put_Owner to the widget to live in (null: none).
using TVideoOwnerResolver = QWidget* (*)(OAHWND owner);
void SetVideoOwnerResolver(TVideoOwnerResolver resolver);

class TVideoRenderer : public TBCBaseVideoRenderer,
                       public IBasicVideo2,
                       public IVideoWindow,
                       public IVMRMixerBitmap,
                       public IVMRMixerBitmap9,
                       public IVMRFilterConfig,
                       public IVMRFilterConfig9,
                       public IMFGetService,
                       public IMFVideoMixerBitmap,
                       public IMFVideoRenderer,
                       public IMFVideoDisplayControl,
                       public IVMRMixerControl9,
                       public IMFVideoProcessor {
 public:
  // Streams (input pins) a VMR can have.
  static constexpr DWORD kMaxStreams = 16;

  TVideoRenderer(IUnknown* outer, REFCLSID clsid);
  ~TVideoRenderer() override;
  ZUV_DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

  // TBCBaseRenderer
  HRESULT CheckMediaType(const AM_MEDIA_TYPE* pmt) override;
  HRESULT SetMediaType(const AM_MEDIA_TYPE* pmt) override;
  HRESULT DoRenderSample(IMediaSample* pMediaSample) override;
  void OnReceiveFirstSample(IMediaSample* pMediaSample) override;
  IMemAllocator* CreateInputAllocator() override;
  HRESULT CompleteConnect(IPin* pReceivePin) override;
  // The enhanced renderer's pin offers the accelerator's services.
  HRESULT InputPinInterface(REFIID riid, void** ppv) override;
  HRESULT Pause() override;
  HRESULT Run(REFERENCE_TIME StartTime) override;
  HRESULT Stop() override;
  HRESULT EndOfStream() override;
  HRESULT NotifyEndOfStream() override;
  HRESULT BeginFlush() override;
  void FlushComing() override;
  HRESULT EndFlush() override;
  HRESULT ShouldDrawSampleNow(IMediaSample* sample, REFERENCE_TIME* start, REFERENCE_TIME* end) override;
  HRESULT BreakConnect() override;
  HRESULT FindPin(LPCWSTR Id, IPin** ppPin) override;
  int GetPinCount() override;
  TBCBasePin* GetPin(int n) override;

  // IVMRMixerControl9 (the VMR-9) and IMFVideoProcessor (the enhanced renderer's mixer): the
  // processing amplifier applied to every picture from the next one on.
  HRESULT SetProcAmpControl(DWORD dwStreamID, VMR9ProcAmpControl* lpClrControl) override;
  HRESULT GetProcAmpControl(DWORD dwStreamID, VMR9ProcAmpControl* lpClrControl) override;
  HRESULT GetProcAmpControlRange(DWORD dwStreamID, VMR9ProcAmpControlRange* lpClrControl) override;
  HRESULT SetMixingPrefs(DWORD dwMixerPrefs) override;
  HRESULT GetMixingPrefs(DWORD* pdwMixerPrefs) override;
  HRESULT GetProcAmpRange(DWORD dwProperty, DXVA2_ValueRange* pPropRange) override;
  HRESULT GetProcAmpValues(DWORD dwFlags, DXVA2_ProcAmpValues* Values) override;
  HRESULT SetProcAmpValues(DWORD dwFlags, DXVA2_ProcAmpValues* pValues) override;

  // A copy of the last frame drawn (RGB32, top row first); null before the first.
  QImage LastFrame();
  static bool IsOffscreen();
  // The window, when one was made.
  QWidget* Window();

  ZUV_DECLARE_IDISPATCH
  // IBasicVideo
  HRESULT get_AvgTimePerFrame(REFTIME* pAvgTimePerFrame) override;
  HRESULT get_BitRate(LONG* pBitRate) override;
  HRESULT get_BitErrorRate(LONG* pBitErrorRate) override;
  HRESULT get_VideoWidth(LONG* pVideoWidth) override;
  HRESULT get_VideoHeight(LONG* pVideoHeight) override;
  HRESULT put_SourceLeft(LONG v) override;
  HRESULT get_SourceLeft(LONG* v) override;
  HRESULT put_SourceWidth(LONG v) override;
  HRESULT get_SourceWidth(LONG* v) override;
  HRESULT put_SourceTop(LONG v) override;
  HRESULT get_SourceTop(LONG* v) override;
  HRESULT put_SourceHeight(LONG v) override;
  HRESULT get_SourceHeight(LONG* v) override;
  HRESULT put_DestinationLeft(LONG v) override;
  HRESULT get_DestinationLeft(LONG* v) override;
  HRESULT put_DestinationWidth(LONG v) override;
  HRESULT get_DestinationWidth(LONG* v) override;
  HRESULT put_DestinationTop(LONG v) override;
  HRESULT get_DestinationTop(LONG* v) override;
  HRESULT put_DestinationHeight(LONG v) override;
  HRESULT get_DestinationHeight(LONG* v) override;
  HRESULT SetSourcePosition(LONG Left, LONG Top, LONG Width, LONG Height) override;
  HRESULT GetSourcePosition(LONG* pLeft, LONG* pTop, LONG* pWidth, LONG* pHeight) override;
  HRESULT SetDefaultSourcePosition() override;
  HRESULT SetDestinationPosition(LONG Left, LONG Top, LONG Width, LONG Height) override;
  HRESULT GetDestinationPosition(LONG* pLeft, LONG* pTop, LONG* pWidth, LONG* pHeight) override;
  HRESULT SetDefaultDestinationPosition() override;
  HRESULT GetVideoSize(LONG* pWidth, LONG* pHeight) override;
  HRESULT GetVideoPaletteEntries(LONG StartIndex, LONG Entries, LONG* pRetrieved, LONG* pPalette) override;
  HRESULT GetCurrentImage(LONG* pBufferSize, LONG* pDIBImage) override;
  HRESULT IsUsingDefaultSource() override;
  HRESULT IsUsingDefaultDestination() override;
  // IBasicVideo2
  HRESULT GetPreferredAspectRatio(LONG* plAspectX, LONG* plAspectY) override;

  // IVideoWindow
  HRESULT put_Caption(BSTR strCaption) override;
  HRESULT get_Caption(BSTR* strCaption) override;
  HRESULT put_WindowStyle(LONG v) override;
  HRESULT get_WindowStyle(LONG* v) override;
  HRESULT put_WindowStyleEx(LONG v) override;
  HRESULT get_WindowStyleEx(LONG* v) override;
  HRESULT put_AutoShow(LONG v) override;
  HRESULT get_AutoShow(LONG* v) override;
  HRESULT put_WindowState(LONG v) override;
  HRESULT get_WindowState(LONG* v) override;
  HRESULT put_BackgroundPalette(LONG v) override;
  HRESULT get_BackgroundPalette(LONG* v) override;
  HRESULT put_Visible(LONG v) override;
  HRESULT get_Visible(LONG* v) override;
  HRESULT put_Left(LONG v) override;
  HRESULT get_Left(LONG* v) override;
  HRESULT put_Width(LONG v) override;
  HRESULT get_Width(LONG* v) override;
  HRESULT put_Top(LONG v) override;
  HRESULT get_Top(LONG* v) override;
  HRESULT put_Height(LONG v) override;
  HRESULT get_Height(LONG* v) override;
  HRESULT put_Owner(OAHWND Owner) override;
  HRESULT get_Owner(OAHWND* Owner) override;
  HRESULT put_MessageDrain(OAHWND Drain) override;
  HRESULT get_MessageDrain(OAHWND* Drain) override;
  HRESULT get_BorderColor(LONG* Color) override;
  HRESULT put_BorderColor(LONG Color) override;
  HRESULT get_FullScreenMode(LONG* FullScreenMode) override;
  HRESULT put_FullScreenMode(LONG FullScreenMode) override;
  HRESULT SetWindowForeground(LONG Focus) override;
  HRESULT NotifyOwnerMessage(OAHWND hwnd, LONG uMsg, LONG_PTR wParam, LONG_PTR lParam) override;
  HRESULT SetWindowPosition(LONG Left, LONG Top, LONG Width, LONG Height) override;
  HRESULT GetWindowPosition(LONG* pLeft, LONG* pTop, LONG* pWidth, LONG* pHeight) override;
  HRESULT GetMinIdealImageSize(LONG* pWidth, LONG* pHeight) override;
  HRESULT GetMaxIdealImageSize(LONG* pWidth, LONG* pHeight) override;
  HRESULT GetRestorePosition(LONG* pLeft, LONG* pTop, LONG* pWidth, LONG* pHeight) override;
  HRESULT HideCursor(LONG HideCursor) override;
  HRESULT IsCursorHidden(LONG* CursorHidden) override;

  // IVMRMixerBitmap, IVMRMixerBitmap9
  HRESULT SetAlphaBitmap(const VMRALPHABITMAP* pBmpParms) override;
  HRESULT UpdateAlphaBitmapParameters(const VMRALPHABITMAP* pBmpParms) override;
  HRESULT GetAlphaBitmapParameters(VMRALPHABITMAP* pBmpParms) override;
  HRESULT SetAlphaBitmap(const VMR9AlphaBitmap* pBmpParms) override;
  HRESULT UpdateAlphaBitmapParameters(const VMR9AlphaBitmap* pBmpParms) override;
  HRESULT GetAlphaBitmapParameters(VMR9AlphaBitmap* pBmpParms) override;
  // IVMRFilterConfig, IVMRFilterConfig9: the count only grows (pins once made stay).
  HRESULT SetNumberOfStreams(DWORD dwMaxStreams) override;
  HRESULT GetNumberOfStreams(DWORD* pdwMaxStreams) override;
  // Renderless (the VMRs, before the input connects): frames go to the advised presenter.
  HRESULT SetRenderingMode(DWORD Mode) override;
  HRESULT GetRenderingMode(DWORD* pMode) override;
  // IMFGetService, IMFVideoMixerBitmap
  HRESULT GetService(REFGUID guidService, REFIID riid, void** ppvObject) override;
  HRESULT SetAlphaBitmap(const MFVideoAlphaBitmap* pBmpParms) override;
  HRESULT ClearAlphaBitmap() override;
  HRESULT UpdateAlphaBitmapParameters(const MFVideoAlphaBitmapParams* pBmpParms) override;
  HRESULT GetAlphaBitmapParameters(MFVideoAlphaBitmapParams* pBmpParms) override;
  // IMFVideoRenderer
  HRESULT InitializeRenderer(IMFTransform* videoMixer, IMFVideoPresenter* videoPresenter) override;
  // IMFVideoDisplayControl: the video window and where in it the picture goes.
  HRESULT GetNativeVideoSize(SIZE* videoSize, SIZE* aspectRatioSize) override;
  HRESULT GetIdealVideoSize(SIZE* minSize, SIZE* maxSize) override;
  HRESULT SetVideoPosition(const MFVideoNormalizedRect* source, const RECT* destination) override;
  HRESULT GetVideoPosition(MFVideoNormalizedRect* source, RECT* destination) override;
  HRESULT SetAspectRatioMode(DWORD mode) override;
  HRESULT GetAspectRatioMode(DWORD* mode) override;
  HRESULT SetVideoWindow(HWND hwndVideo) override;
  HRESULT GetVideoWindow(HWND* hwndVideo) override;
  HRESULT RepaintVideo() override;
  HRESULT GetCurrentImage(BITMAPINFOHEADER* header, BYTE** dib, DWORD* dibSize, LONGLONG* timeStamp) override;
  HRESULT SetBorderColor(COLORREF clr) override;
  HRESULT GetBorderColor(COLORREF* clr) override;
  HRESULT SetRenderingPrefs(DWORD flags) override;
  HRESULT GetRenderingPrefs(DWORD* flags) override;
  HRESULT SetFullscreen(BOOL) override { return E_NOTIMPL; }
  HRESULT GetFullscreen(BOOL*) override { return E_NOTIMPL; }

 private:
  // The state below is read and written under FStateLock.
  struct WindowState {
    QString caption = QStringLiteral("ActiveMovie Window");
    LONG style = 0;
    LONG styleEx = 0;
    LONG autoShow = -1;  // OATRUE
    LONG windowState = 1;  // SW_SHOWNORMAL
    LONG backgroundPalette = 0;
    LONG visible = 0;
    QRect position{0, 0, 240, 180};
    OAHWND owner = 0;
    OAHWND drain = 0;
    LONG borderColor = 0;
    LONG cursorHidden = 0;
    // The display control's part (EVR).
    DWORD aspectMode = MFVideoARMode_PreservePicture;
    DWORD renderingPrefs = 0;
    MFVideoNormalizedRect normalizedSource{0, 0, 1, 1};
  };
  HRESULT CheckConnectedLocked();
  bool HaveVideo() const { return FFormat.width > 0; }
  QRect DefaultSource() const;
  HRESULT SetSource(const QRect& r);
  HRESULT SetDestination(const QRect& r);
  HRESULT PutRectPart(bool source, int part, LONG v);
  HRESULT GetRectPart(bool source, int part, LONG* v);
  HRESULT PutWindowPart(int part, LONG v);
  HRESULT GetWindowPart(int part, LONG* v);
  // Creates the window on the GUI thread when there is one to make.
  void EnsureWindow();
  // Brings the window in line with the stored state (on the GUI thread, later).
  void SyncWindow();
  bool IsVMR7() const;
  bool IsVMR9() const;
  bool IsEVR() const;
  // After the picture changed: the last frame again, with the new picture.
  HRESULT Remix(HRESULT hr);

  QMutex FStateLock;
  TVideoFrameFormat FFormat;
  QRect FSource;       // empty: the default (the whole frame)
  QRect FDestination;  // empty: the default (the whole window)
  WindowState FWindow;
  // The last frame's bytes as they came; made into FLastVideo (before mixing) and FLastFrame
  // (the mixer's picture over it) at the frame's own size only when one is asked for. The window
  // converts the same bytes at the size it shows them.
  std::shared_ptr<const TRawVideoFrame> FLastRaw;
  QImage FLastFrame;
  QImage FLastVideo;
  void ResolveLastFrame();
  TRawFramePool FFramePool;
  QPointer<TVideoWindowWidget> FWidget;
  // Shared with the window, which mixes at its own size.
  const std::shared_ptr<TAlphaBitmapMixer> FMixer = std::make_shared<TAlphaBitmapMixer>();
  // Fixed storage so that GetPin on another thread never sees the list move.
  std::array<std::unique_ptr<TVideoMixerInputPin>, kMaxStreams - 1> FMixerPins;
  std::atomic<int> FMixerPinCount{0};
  std::atomic<DWORD> FRenderingMode{VMR9Mode_Windowed};
  TRenderlessLink FRenderless{static_cast<IBaseFilter*>(this)};
  DWORD FMixingPrefs = MixerPref9_RenderTargetYUV;
  std::mutex FProcAmpLock;
  TProcAmpValues FProcAmp;
  std::vector<std::uint8_t> FProcAmpFrame;  // the streaming thread's adjusted copy
  TRenderlessLink7 FRenderless7{static_cast<IBaseFilter*>(this)};
  TFrameTap FFrameTap;
  bool IsRenderless() const { return FRenderingMode.load() == VMR9Mode_Renderless; }
  // The EVR's mixer and the presenter it feeds.
  ComPtr<IMFTransform> FEVRMixer;
  TEVRPresenterLink FPresenterLink;
  bool HasPresenter() { return IsEVR() && FPresenterLink.HasPresenter(); }
  // The sample a presenter was given while paused (compared only, never used).
  std::atomic<IMediaSample*> FPrerolled{nullptr};
};
