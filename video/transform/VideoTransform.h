#pragma once
// The system's own video post-processing filter: between the video decoder and the renderer it
// turns every picture into the planar work picture, margins, crops, rotates and resizes it, and
// writes it in the colour space the renderer took or into an output device.
#include <QString>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>
#include "codecs/link/DecodedPictureLink.h"
#include "codecs/postprocess/OutsideFilterRecords.h"
#include "platform/dshow/renderers/FrameTap.h"
#include "platform/dshow/BCTransform.h"
#include "platform/dshow/VideoPinInterfaces.h"
#include "foundation/graphics/FastDIB.h"
#include "foundation/misc/ZuvMisc.h"
#include "video/picture/OverlayBlend.h"
#include "video/picture/YV12Image.h"
#include "codecs/link/VideoMediaTypes.h"

class TSmiAnalysis;
class TPostProcessor;
class TVideoMemAllocator;
class TVideoTransformOutputPin;
class TBaseAllocator;
class TDirectDraw;
class TRefreshTimer;
class TVideoEffectChain;

inline constexpr GUID CLSID_ZuvVideoTransform = "{011192EE-BA95-49F1-BCBE-6D01AF2FA223}"_guid;

enum TTransInputMediaType : std::uint8_t {
  miUnknown = 0, miYUY2, miRGB32, miRGB24, miRGB565, miRGB555, miYV12, miIYUV, miYVYU, miUYVY, miYVU9, miY800,
  mi444P, mi422P, mi411P
};
using TTransInputMediaTypes = std::uint16_t;  // bit n: member n
inline constexpr TTransInputMediaTypes InputBit(TTransInputMediaType t) { return TTransInputMediaTypes(1u << t); }

// Window messages the transform sends to the main window.
inline constexpr UINT MsgPausePictureTaken = 0x8B0;
inline constexpr UINT MsgBuildOsdMenu = 0x8CD;  // wParam 0 top, 1 bottom; lParam the transform

// What the transform asks of the main window while it runs (the paused picture source).
class TVideoTransformHost {
 public:
  virtual ~TVideoTransformHost() = default;
  // A still-frame pause shows this transform's picture: each one made goes to its source.
  virtual bool IsPausePictureSource(class TVideoTransform*) { return false; }
  virtual void PausePictureUpdate(class TVideoTransform*) {}
  // The colour of the margins around the video (a Windows colour; black without a host's own).
  virtual COLORREF MarginColor() { return 0; }
  // The video's destination in the video panel (right edge 0: none set).
  virtual RECT DestinationVideoRect() { return RECT{0, 0, 0, 0}; }
  // The main window is closing: the on-screen layers are left out.
  virtual bool IsClosing() { return false; }
  // The playback information panel or the time display is switched on.
  virtual bool InfoSwitchesOn() { return false; }
  // The medium's video size (the main window's), 0 x 0 when unknown.
  virtual void VideoSize(int& width, int& height) { width = height = 0; }
  // The caption mode of the subtitle model a caption slot shows (0 text), -1 without one.
  virtual int CaptionModelMode(int slot) { (void)slot; return -1; }
  // What the information panel shows of the medium (user-interface thread); false without.
  virtual bool MediaInfoOSDSource(struct TMediaInfoOSDSource& source) { (void)source; return false; }
  // The main window's video plug-ins, before the resize stage and on the final work picture.
  virtual void BeforeModifyVideo(PYV12Image image, int width) { (void)image, (void)width; }
  virtual void AfterModifyVideo(PYV12Image image, int width) { (void)image, (void)width; }
  // The medium's frame rate as its decoder reported it (0 unknown).
  virtual double DecoderFrameRate() { return 0; }
  // The audio renderer's input pin (not held), nil without.
  virtual IPin* SoundRendererPin() { return nullptr; }
};
void SetVideoTransformHost(TVideoTransformHost* host);
TVideoTransformHost* VideoTransformHost();

class TVideoTransform : public TBCTransformFilter, public IVideoFrameStep, public IDecodedPictureSink {
 public:
  TVideoTransform(const QString& objectName, bool noMargin, bool noBtmMargin, bool forceUse, IUnknown* outer = nullptr);
  ~TVideoTransform() override;
  ZUV_DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

  // Life.
  void InitValue();
  void CloseValue();
  void LoadOption();
  void FreeInternelImage();
  void AllInputCllorSpace();

  // Connection.
  TBCBasePin* GetPin(int n) override;
  HRESULT CheckConnect(PIN_DIRECTION dir, IPin* pPin) override;
  HRESULT CheckInputType(const AM_MEDIA_TYPE* mtIn) override;
  HRESULT CheckTransform(const AM_MEDIA_TYPE* mtIn, const AM_MEDIA_TYPE* mtOut) override;
  HRESULT GetMediaType(int iPosition, TBCMediaType* pMediaType) override;
  HRESULT DecideBufferSize(IMemAllocator* pAllocator, ALLOCATOR_PROPERTIES* pprop) override;
  HRESULT SetMediaType(PIN_DIRECTION direction, const AM_MEDIA_TYPE* pmt) override;
  HRESULT CompleteConnect(PIN_DIRECTION direction, IPin* pReceivePin) override;
  HRESULT BreakConnect(PIN_DIRECTION dir) override;
  HRESULT ChangeOutColorSpace(const AM_MEDIA_TYPE* mt, bool isSet);
  HRESULT ReconnectOutput(std::int32_t w, std::int32_t h);

  // Streaming.
  HRESULT Receive(IMediaSample* pSample) override;
  HRESULT Transform(IMediaSample* pIn, IMediaSample* pOut) override;
  // The frame log of the renderers, for the outputs the transform draws itself.
  HRESULT Pause() override;
  HRESULT Stop() override;
  HRESULT EndOfStream() override;
  HRESULT NewSegment(REFERENCE_TIME tStart, REFERENCE_TIME tStop, double dRate) override;
  HRESULT AlterQuality(Quality q) override;
  // One decoded picture into the work picture (from Transform with the sample's buffer, or
  // straight from the system's decoder with its planes; zero strides mean the picture width).
  // bits: of a sample of the decoder's planes, above 8 for two-byte samples brought to 8 bits.
  void ProcessInputPicture(const std::uint8_t* src, const std::uint8_t* usrc, REFERENCE_TIME start,
                           REFERENCE_TIME stop, const std::uint8_t* vsrc, int yStride, int uvStride, int bits = 8);
  void OutputCSPProcess(std::uint8_t* outp);
  void GetPreProcessSize(int& width, int& height);
  // The effect stages around the resize stage.
  void BeforeDoubleSampling(PYV12Image image, int aWidth);
  void AfterDoubleSampling(PYV12Image image, int aWidth);

  // The paused repaint: the next picture becomes the pause picture and is redrawn every 33 ms.
  void PauseIdleRender();
  void ResumeIdleRender();
  void OnIdleRenderer();

  // IVideoFrameStep
  HRESULT Step(DWORD dwFrames, IUnknown* pStepObject) override;
  HRESULT CanStep(LONG bMultiple, IUnknown* pStepObject) override;
  HRESULT CancelStep() override;

  // On-screen display: a static text, and effect texts and pictures that fade or scroll. The
  // texts are drawn on the caller's thread and handed over under FReconnectLock.
  struct TEffectEntry {
    PYV12Image Image = nullptr;  // owned
    std::int32_t Alpha = 0;      // below 0: expired
    std::int32_t FadeOut = 0, Hold = 0;
    std::int32_t DType = 1;  // 1 fading text, 2 scrolling text, other values static
    std::int32_t X = 0, Y = 0;
  };
  void StaticTextOut(int x, int y, COLORREF col, const QString& text);
  // The text block's height; with cal only measured.
  int EffectTextOutSub(int x, int y, int dType, COLORREF col, const QString& text, bool cal);
  int EffectTextOut(int x, int y, COLORREF col, const QString& text, bool cal) {
    return EffectTextOutSub(x, y, 1, col, text, cal);
  }
  // The entry takes the picture.
  void AddEffectPicture(int x, int y, int dType, PYV12Image img);
  void RemoveLocalEffect();
  int GetTextHeight();
  std::size_t EffectCount();

  // Composes the on-screen layers into the work picture (the frame path and the paused repaint
  // call it under FReconnectLock; both times -1 for a repaint).
  void MenuDrawProcess(REFERENCE_TIME start, REFERENCE_TIME stop);

  // The on-screen menus ("ControlMenuType" 2 or more): a title bar at the top and a control bar
  // at the bottom, built from the skin on the user-interface thread (message 0x8CD asks for
  // them) and faded in and out as the pointer comes and goes. The hit tests take the pointer
  // in the video area of width x height and return the item under it (-1 none).
  void InitTopMenu();
  void InitBtmMenu();
  int TopMenuMouseMove(int x, int y, int width, int height, bool zoomed);
  // state: 0 hover, 1 dragging the seek bar, 2 dragging the volume.
  // state 2 (held on the volume bar): *volume gets the level pointed at, 0..100.
  int BtmMenuMouseMove(int x, int y, int width, int height, int state, int* volume = nullptr);

  // The playback information panel and the time display, drawn by the main window's idle timer
  // while a switch is on and composed into every frame with "PlaybackInfoAlpha".
  void GetOSDMiniInfo(int& inw, int& inh, QString& outinfo, QString& playinfo);
  void DisplayOSDInfoImage();
  void ClearOSDInfoImage();

  // Captions: up to three slots (0 the main subtitle, 1 and 2 further ones), each a picture made
  // on the caption make thread and composed into every frame, cross-faded when it changes.
  void DrawImageCaption(std::int64_t mt, int index, const QString& caption, const TCaptionStyleList& ccl,
                        TSmiAnalysis* subImg);
  PYV12Image MakeCaptionImage(std::int64_t mt, int index, const QString& caption, const TCaptionStyleList& ccl,
                              std::unique_ptr<TFastDIB>& ldib, std::unique_ptr<TFastDIB>& ndib, TSmiAnalysis* img);
  // Where a slot's picture goes in the work picture.
  TPictureRect PlaceCaption(int slot, const TYV12Image* picture);
  // Lets go of the three subtitle slots' pictures; the next captions are made anew.
  void ReleaseCaptionImages();
  // The overlay picture (nil clears it): keyed by trans (-1: the first pixel) with alpha, else
  // blended as a rectangle.
  void Dib2OverlayImage(const TFastDIB* dib, int alpha, std::int64_t trans);

  // Output devices: the presenter the transform writes every picture into.
  // The DirectDraw output (an overlay in a YUV format the transform makes, when there is one).
  void InitDirectDraw(HWND han, bool useOverlay);
  bool InitOpenGL(HWND han);
  bool InitDirect3D(HWND han, bool useOverlay, int dxVer, bool vsync, bool alterText);
  // The main window takes the presenter made by InitDirect3D (it frees it with the medium).
  TBaseAllocator* TakeDirect3D();

  // IDecodedPictureSink: what the video decoder uses of the transform it is paired with.
  IPin* PictureSinkPin() override;
  void PictureSourceGone() override { FZuvVCodec = nullptr; }
  void PictureAspectChanged(std::uint32_t x, std::uint32_t y) override;
  void TakeDecodedPicture(std::uint8_t* y, std::uint8_t* u, std::uint8_t* v, int lumaStride, int chromaStride,
                          REFERENCE_TIME start, REFERENCE_TIME stop) override {
    ProcessInputPicture(y, u, start, stop, v, lumaStride, chromaStride);
  }
  void TakeDeepPicture(const TDeepPlanes& picture, REFERENCE_TIME start, REFERENCE_TIME stop) override;

  TVideoTransformOutputPin* VideoOutputPin() const;
  TVideoMemAllocator* MyAllocator() const { return FMyAllocator; }
  // The work picture as last transformed (the caller holds FReconnectLock).
  PYV12Image WorkPicture() const { return FInImage; }
  TBCCritSec& ReconnectLock() { return FReconnectLock; }

  std::atomic<bool> FAboutToFlash{false};
  std::atomic<bool> FIsQueue{false};  // the option reload writes it while samples are delivered
  std::int32_t FSignInHeight = 0, FSignOutHeight = 0;
  std::unique_ptr<TPostProcessor> FPProcessor;
  TXVIDPostProc FXVID_POSTPROC;  // the XviD post-processor's tables, made once
  PYV12Image FInImage = nullptr;
  PYV12Image FBeforeDSImage = nullptr;
  PYV12Image FRotateImg = nullptr;
  PYV12Image FPauseImage = nullptr;
  TFrameTap FFrameTap;
  bool DrawsItself() const;
  QImage ShownPicture() const;
  PYV12Image FCaptureImage = nullptr;
  TTransInputMediaType FInputMediaType = miUnknown;
  TTransOutputMediaType FOutputMediaType = moUnknown;
  std::vector<TTransOutputMediaType> FColorSpaceList;
  TTransInputMediaTypes FInputColorSpaces = 0;
  TBaseAllocator* FDirect3D = nullptr;  // not owned: the main window keeps and frees it
  std::unique_ptr<TDirectDraw> FDirectDraw;
  HWND FDirectDrawWindow = 0;
  std::atomic<std::int64_t> FPlayFrameCount{0};  // read by the information panel while frames come
  std::int32_t FDoubleSampling = 0, FOldDoubleSampling = 0;
  std::int32_t FDSLimWidth = 300, FDSLimHeight = 200;
  bool FDSLimAnd = false;
  bool FScreenReverteFix = false;
  std::uint32_t FBitRate = 0, FBitErrorRate = 0;
  std::uint32_t FInterlaceFlags = 0, FCopyProtectFlags = 0;
  std::atomic<std::uint32_t> FPictAspectRatioX{0}, FPictAspectRatioY{0};
  std::atomic<std::uint32_t> FOrgPictAspectRatioX{0}, FOrgPictAspectRatioY{0};
  bool FUseVIH2 = false;
  std::int32_t FLeftSpace = 0, FRightSpace = 0, FTopSpace = 0, FBottomSpace = 0, FTopSpacePix = 0,
               FBottomSpacePix = 0;
  std::int32_t FLeftPercent = 0, FRightPercent = 0, FTopPercent = 0, FBottomPercent = 0;
  std::int32_t FLeftExtend = 0, FRightExtend = 0, FTopExtend = 0, FBottomExtend = 0;
  bool FNoMargin, FNoBtmMargin;
  std::int32_t FMpNewSizeMode = 0, FMpNewSizeWidth = 640, FMpNewSizeHeight = 480, FMpNewSizeMul = 2000,
               FMpNewRateWidth = 4000, FMpNewRateHeight = 3000;
  // What the resize stage's scaler was made with (-1: none).
  std::int32_t FOldOutWidth = -1, FOldMpSizeMode = -1, FOldLumBParam = -1, FOldLumSParam = -1,
               FOldCromBParam = -1, FOldCromSParam = -1, FOldSmWarpHParam = -1, FOldSmWarpVParam = -1;
  std::int32_t FOldMpKeepOrgRate = -1, FOldResizeInterlace = -1;
  std::uint32_t FOldPictAspectRatioX = 0, FOldPictAspectRatioY = 0;
  std::int32_t FMpOutAddY = 0, FMpOutAddUV = 0;
  std::int32_t FScaleTMargin = 0, FScaleLMargin = 0, FScaleRMargin = 0, FScaleBMargin = 0;
  std::int32_t FCalWidth = 0, FCalHeight = 0;
  bool FIsAllColorspace = false;
  QString FOutFourcc;
  IDecodedPictureSource* FZuvVCodec = nullptr;  // the paired decoder, not owned
  std::int64_t FLate = 0, FLastrtStart = 0;
  TBCCritSec FReconnectLock;
  std::int32_t FVideoTransType = 0;
  std::atomic<bool> FTerminated{false};
  std::int32_t FExtentMode = 0;
  std::vector<double> FExtXScale, FExtYScale;
  bool FIsOverlayMixer = false;
  bool FUseRotateImage = false;
  std::atomic<std::int32_t> FFrameStopCount{-1};
  bool FIsInputYV12 = false;
  std::int64_t FTimePerFrame = 0;
  TBCMediaType FWntMType;
  std::int32_t FInWidth = 1, FInHeight = 1, FOutWidth = 1, FOutHeight = 1, FRealWidth = 1;
  std::int32_t FBitCount = 0;
  bool FOutVIH2Header = false, FOutHWInterlace = false;
  bool FFirstTrans = true;
  bool FForceUse;
  std::atomic<std::int64_t> FTimeTotal{0}, FTimeCurrent{0};  // set by the heartbeat, drawn per frame
  QString FTitle;  // the medium's title (set by the main window)
  std::vector<TEffectEntry> FEffectTextList;
  PYV12Image FStaticFontImage = nullptr;
  POINT FStaticFontPos{0, 0};
  QString FOldStaticText;
  PYV12Image FPlayTimeImage = nullptr;
  TFastDIB FPlayTimeDIB;
  double FFPSRate = 0;  // frames written per second, measured by the information panel
  std::uint32_t FOldClockTick = 0;
  std::int64_t FOldFrameCount = 0;
  std::int32_t FCPUUsage = -1;
  PYV12Image FCaptionForeImage[4] = {}, FCaptionBackImage[4] = {};
  std::int32_t FCaptionFadeValue[4] = {};
  QString FOldCaption[4];
  std::atomic<bool> FTempNotFade{false};  // the caption thread sets it, the streaming thread reads it
  PYV12Image FTopMenuArray[10] = {};  // 0..4 normal window, 5..9 zoomed; index mod 5 lit part
  PYV12Image FBtmMenuArray[14] = {};  // 0..11 highlight states, 12 seek-bar tip, 13 volume tip
  std::int32_t FTopMenuWidth = 0, FTopMenuHeight = 0, FBtmMenuWidth = 0, FBtmMenuHeight = 0;
  RECT FTrackBarRect{0, 0, 0, 0};  // the seek bar inside the control bar
  std::atomic<std::int32_t> FTopMenuIndex{-1}, FBtmMenuIndex{-1};
  std::int32_t FTopMenuAlpha = 0, FBtmMenuAlpha = 0, FCtrlMenuAlpha = 200;
  bool FTopMenuForword = false, FBtmMenuForword = false;
  bool FInitTopMenu = false, FInitBtnMenu = false;
  std::atomic<bool> FTopMenuAsked{false}, FBtmMenuAsked{false};  // 0x8CD is on its way
  std::int32_t FTopMenuLastHit = -1, FBtmMenuLastHit = -1;
  std::int64_t FMouseMediaPos = 0;
  PYV12Image FOverlayImage = nullptr;
  std::int32_t FOverlayAlpah = 255;
  bool FOverlayTrans = false;
  // Capture hooks: before the effect chain, with the work picture's planes; and a grab of it.
  using TPreVideoCaptureEvent = void (*)(void* context, std::int64_t st, std::int64_t et, std::uint8_t* y,
                                         std::uint8_t* u, std::uint8_t* v, int width, int height, int stride);
  TPreVideoCaptureEvent FPreVideoCaptureEvent = nullptr;
  void* FPreVideoCaptureContext = nullptr;
  void (*FInPicGrabCallBack)(TVideoTransform* sender) = nullptr;
  // After the captions: the composed picture's planes (width is FRealWidth, stride the picture's).
  TPreVideoCaptureEvent FPostVideoCaptureEvent = nullptr;
  void* FPostVideoCaptureContext = nullptr;
  // With the on-screen layers: FCaptureImage holds a copy of the work picture for the hook.
  void (*FOutMainCaptureCallBack)(TVideoTransform* sender) = nullptr;
  void (*FOutPicGrabCallBack)(TVideoTransform* sender) = nullptr;
  // The OpenGL output module and its entries (nil without it).
  void* FOpenGLHan = nullptr;
  bool (*FBltRGB24Image)(HWND window, int width, int height, const std::uint8_t* bits, const RECT* dst) = nullptr;
  void (*FCloseRenderer)() = nullptr;
  HWND FOpenGLWindow = 0;
  bool FDirect3DUseOverlay = false;

 protected:
  void CreatePins() override;

 private:
  HRESULT ApplySampleMediaType(IMediaSample* out);
  void ProcessInputPictureLocked(const std::uint8_t* src, const std::uint8_t* usrc, REFERENCE_TIME start,
                                 REFERENCE_TIME stop, const std::uint8_t* vsrc, int yStride, int uvStride);
  void FreeOpenGL();
  // One picture converted into the DirectDraw surface's layout and shown.
  void DirectDrawOutput(bool reverse, bool shift);
  // Input and output geometry (connection).
  void ApplyOutputSizeRule(std::int32_t& w, std::int32_t& h, bool align);
  void ResizeTarget(std::int32_t& w, std::int32_t& h) const;
  // The frame path's pieces.
  void ConvertPicture(PYV12Image dst, int dstX, int dstY, const std::uint8_t* src, const std::uint8_t* usrc,
                      const std::uint8_t* vsrc, int yStride, int uvStride, int cropL, int cropT, int width,
                      int height);
  void ConvertRotated(PYV12Image dst, int dstX, int dstY, const std::uint8_t* src, const std::uint8_t* usrc,
                      const std::uint8_t* vsrc, int yStride, int uvStride, int cropL, int cropT, int width, int height);
  void ConvertPlanarWithScaler(PYV12Image dst, int dstX, int dstY, const std::uint8_t* src, int width, int height);
  void ResizeStage(const std::uint8_t* src, const std::uint8_t* usrc, const std::uint8_t* vsrc, int yStride,
                   int uvStride, REFERENCE_TIME start, REFERENCE_TIME stop, int top, int bottom, int left, int right);
  void BuildScaler(int flags, double param, int w, int h, bool fieldWise);
  void FreeScaler();
  void BuildSimpleResize(bool warped, int w, int h, bool fieldWise);
  struct TEffectFrameContext EffectContext();
  void FreeSimpleResize();
  void DrawEffectEntries();
  void DrawCaptionSlots();
  void DrawOverlayPicture();
  void CaptureFor(void (*hook)(TVideoTransform*));
  void FreeOSDImages();
  void FreeMenuImages();
  void DrawMenus();
  std::uint32_t OutputCode() const;

  TVideoMemAllocator* FMyAllocator = nullptr;
  std::unique_ptr<TRefreshTimer> FRefreshTimer;
  std::unique_ptr<TVideoEffectChain> FEffects;
  std::unique_ptr<TBaseAllocator> FOwnedDirect3D;  // made here and not taken yet
  std::int32_t FOldResizeFlags = -1;
  std::vector<std::uint8_t> FCropRows;    // 16-bit sources cropped sideways
  int FSourceBits = 8;  // of the decoder's planes being converted (under FReconnectLock)
  std::vector<std::uint8_t> FIdleBuffer;  // the paused repaint's output
  std::int32_t FScaleW = 0, FScaleH = 0;   // the size the scaler was made for
  struct TSimpleResize* FSimpleResize = nullptr;  // the built-in resizer of modes 11 and 12
  IPin* FConnectingUpstream = nullptr;     // not held: the pin of an input connection being made
};

// Where a caption picture of w x h goes in an area (slot 0..2; modelMode of its subtitle model,
// -1 without one): by the slot's position and margins.
TPictureRect PlaceCaptionRect(int slot, int w, int h, int areaWidth, int areaHeight, int modelMode);

// The class factory entry: a new transform (no margins off, forced use off) with one reference.
HRESULT CreateVideoTransform(IUnknown* outer, REFIID riid, void** ppv);
