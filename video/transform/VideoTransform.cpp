/*
 * Builds, configures and tears down the video transform and answers the graph's control calls on
 * it. The constructor runs InitValue, which binds the post-processing library and loads the
 * options, before it makes the allocator and the pins. InitValue and CloseValue hold
 * FReconnectLock while they change state that frames use. CloseValue releases pictures, scalers
 * and library contexts, and the destructor then adds the decoder link, the pins and the allocator.
 */
#include "foundation/options/OptionRules.h"
#include "video/transform/VideoTransform.h"

#include "video/presenters/DirectDrawOverlay.h"
#include "video/transform/VideoEffectChain.h"

#include <atomic>
#include "codecs/postprocess/PostProcessor.h"
#include "foundation/settings/OptionAreaKey.h"
#include "platform/dshow/ControlInterfaces.h"
#include "platform/dshow/FilterInterfaces.h"
#include "platform/win32/Library.h"
#include "video/presenters/BaseAllocator.h"
#include "video/transform/RefreshTimer.h"
#include "codecs/link/VideoMediaTypes.h"
#include "codecs/link/VideoMemAllocator.h"
#include "codecs/link/VideoOptions.h"
#include "codecs/link/VideoTransformInputPin.h"
#include "codecs/link/VideoTransformOutputPin.h"

namespace {

// One host pointer serves all transforms and is not owned. It can be null, so a caller tests what
// VideoTransformHost returns.
std::atomic<TVideoTransformHost*> gHost{nullptr};

const std::vector<TTransOutputMediaType> kFallbackColorSpaces{moYUY2, moRGB32, moARGB32, moRGB32BF, moARGB32BF};

}  // namespace

void SetVideoTransformHost(TVideoTransformHost* host) { gHost = host; }
TVideoTransformHost* VideoTransformHost() { return gHost.load(); }

TVideoTransform::TVideoTransform(const QString& objectName, bool noMargin, bool noBtmMargin, bool forceUse,
                                 IUnknown* outer)
    : TBCTransformFilter(objectName.toUtf8().constData(), outer, CLSID_ZuvVideoTransform),
      FNoMargin(noMargin),
      FNoBtmMargin(noBtmMargin),
      FForceUse(forceUse),
      FEffects(std::make_unique<TVideoEffectChain>()) {
  FOutputMediaType = moUnknown;
  // Has to run before CreatePins, because it loads FIsQueue, which the output pin is made with.
  InitValue();
  FMyAllocator = new TVideoMemAllocator(nullptr, nullptr);
  // This reference is the transform's own; the destructor gives it back after the pins are
  // deleted.
  FMyAllocator->NonDelegatingAddRef();
  CreatePins();
}

TVideoTransform::~TVideoTransform() {
  CloseValue();
  // FDirect3D can point at the presenter FOwnedDirect3D holds, so it is cleared before that one is
  // destroyed.
  FDirect3D = nullptr;
  FOwnedDirect3D.reset();
  // A decoder that outlives the transform must not hand it pictures.
  if (FZuvVCodec) FZuvVCodec->PairPictureSink(nullptr);
  FZuvVCodec = nullptr;
  // The timer goes before the pause picture it has redrawn. FreeInternelImage leaves that picture
  // alone, so CloseValue has not freed it.
  FRefreshTimer.reset();
  FreeYV12Image(FPauseImage);
  // The pins go with the base filter; the allocator after them.
  delete FInput;
  FInput = nullptr;
  delete FOutput;
  FOutput = nullptr;
  FMyAllocator->NonDelegatingRelease();
}

HRESULT TVideoTransform::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (riid == IVideoFrameStep::iid) return GetInterface(static_cast<IVideoFrameStep*>(this), ppv);
  return TBCTransformFilter::NonDelegatingQueryInterface(riid, ppv);
}

void TVideoTransform::CreatePins() {
  // GetPin calls this each time, so it must do nothing once the pins exist. Testing FInput is
  // enough, as both are made together.
  if (FInput) return;
  HRESULT hr = S_OK;
  FInput = new TVideoTransformInputPin("Transform input pin", this, &hr, QStringLiteral("XForm In"), FMyAllocator);
  FOutput = new TVideoTransformOutputPin("Transform output pin", this, &hr, QStringLiteral("XForm Out"),
                                         FAboutToFlash, FIsQueue);
}

TBCBasePin* TVideoTransform::GetPin(int n) {
  CreatePins();
  return n == 0 ? static_cast<TBCBasePin*>(FInput) : n == 1 ? static_cast<TBCBasePin*>(FOutput) : nullptr;
}

TVideoTransformOutputPin* TVideoTransform::VideoOutputPin() const {
  return static_cast<TVideoTransformOutputPin*>(FOutput);
}

IPin* TVideoTransform::PictureSinkPin() { return FInput; }

void TVideoTransform::PictureAspectChanged(std::uint32_t x, std::uint32_t y) {
  FOrgPictAspectRatioX = x;
  FOrgPictAspectRatioY = y;
  // The original ratio is recorded in every case, but the ratio in use follows it only while no
  // extension mode is set.
  if (FExtentMode <= 0) {
    FPictAspectRatioX = x;
    FPictAspectRatioY = y;
  }
}

void TVideoTransform::InitValue() {
  // The reload runs this on a living filter: no frame is transformed meanwhile.
  TBCAutoLock l(&FReconnectLock);
  FTerminated = false;
  try {
    FPProcessor = std::make_unique<TPostProcessor>(false);
    FXVID_POSTPROC = TXVIDPostProc{};
    // The entry is tested first because the library may lack it. Any exception in this block
    // leaves FPProcessor null, and the effect stages skip the library's steps then.
    if (FPProcessor->init_postproc) GuardedOutsideCall([&] { FPProcessor->init_postproc(&FXVID_POSTPROC); });
  } catch (...) {
    FPProcessor.reset();
  }
  FPlayFrameCount = 0;
  FInWidth = FInHeight = FOutWidth = FOutHeight = 1;
  // These values stand when LoadOption returns early because the option key cannot be opened.
  VideoOptions.AfterDSImage = false;
  VideoOptions.ResizeInterlace = 0;
  FOutputMediaType = moUnknown;
  FInputMediaType = miUnknown;
  LoadOption();
  FTopPercent = 0;
  FTimeTotal = FTimeCurrent = 0;
  FLate = 0;
  FOldMpSizeMode = -1;
  FOldOutWidth = -1;
  FUseRotateImage = false;
  FFrameStopCount = -1;
}

void TVideoTransform::CloseValue() {
  // FTerminated is raised before the lock is requested, so it is already visible while a frame
  // still holds the lock.
  FTerminated = true;
  // A frame may still be inside Transform: the pictures go under the frame lock.
  TBCAutoLock l(&FReconnectLock);
  // A failure while the DirectDraw output is released is swallowed so that the rest of the cleanup
  // still runs.
  try {
    FDirectDraw.reset();
  } catch (...) {
  }
  FreeOpenGL();
  FreeScaler();
  FreeSimpleResize();
  FEffects->CloseContexts();  // before the library binding it was made through
  FPProcessor.reset();
  FreeInternelImage();
  FreeYV12Image(FStaticFontImage);
  FOldStaticText.clear();
  FWntMType = TBCMediaType();
}

// Takes no lock itself: CloseValue calls it under FReconnectLock, since a running frame uses these
// pictures. Setting FOldOutWidth to -1 records that no scaler matches any more.
void TVideoTransform::FreeInternelImage() {
  for (PYV12Image* p : {&FBeforeDSImage, &FInImage, &FCaptureImage, &FRotateImg}) FreeYV12Image(*p);
  FEffects->FreePictures();
  FreeOSDImages();
  FOldOutWidth = -1;
}

// The bits are added to those the options allowed. LoadOption assigns the mask anew, so this has
// to run after it.
void TVideoTransform::AllInputCllorSpace() {
  FIsAllColorspace = true;
  for (TTransInputMediaType t : {miYUY2, miRGB32, miRGB24, miRGB565, miRGB555, miYV12, miIYUV, miYVYU, miUYVY})
    FInputColorSpaces |= InputBit(t);
}

void TVideoTransform::LoadOption() {
  TOptionAreaKey s;
  // Without the key every member keeps its present value, and the caption slots are not blanked
  // either.
  if (!s.Open(true)) return;
  auto i = [&s](const char16_t* name, int def) { return s.Integer(QString::fromUtf16(name), def); };
  auto b = [&s](const char16_t* name, bool def) { return s.Bool(QString::fromUtf16(name), def); };
  FIsQueue = b(u"UseOutputQueue", false);
  FOldDoubleSampling = i(u"DoubleSampling", 0);
  FDSLimWidth = i(u"DSLimWidth", 300);
  FDSLimHeight = i(u"DSLimHeight", 200);
  FDSLimAnd = i(u"DSLimOper", 0) != 0;
  VideoOptions.AfterDSImage = b(u"AfterDSImage", false);
  VideoOptions.ResizeInterlace = i(u"ResizeInterlace", 0);
  FCtrlMenuAlpha = std::clamp(i(u"CtrlMenuAlpha", 200), 0, 255);
  VideoOptions.VideoAlign = std::max(4, i(u"VideoAlign", 4));
  // A forced transform ignores the stored type and uses 0.
  FVideoTransType = FForceUse ? 0 : i(u"VideoTransType", 0);
  FOutVIH2Header = b(u"OutVIH2Header", false);
  try {
    LoadVideoFilterOption();
  } catch (...) {
    // A value stored with another type keeps the effects' defaults.
  }
  FOutHWInterlace = false;

  // RGB32 is set before the table is read, so it stays accepted even with InputRGB32 switched off.
  FInputColorSpaces = InputBit(miRGB32);
  static const struct {
    const char16_t* name;
    bool def;
    TTransInputMediaType type;
  } inputs[] = {{u"InputYUY2", true, miYUY2},   {u"InputYVYU", true, miYVYU},   {u"InputIYUV", false, miIYUV},
                {u"InputUYVY", true, miUYVY},   {u"InputYV12", true, miYV12},   {u"InputRGB32", true, miRGB32},
                {u"InputRGB24", true, miRGB24}, {u"InputRGB565", true, miRGB565}, {u"InputRGB555", true, miRGB555},
                {u"InputYUV9", true, miYVU9},   {u"InputY800", true, miY800},   {u"Input444P", true, mi444P},
                {u"Input422P", true, mi422P},   {u"Input411P", true, mi411P}};
  for (const auto& in : inputs) {
    if (!b(in.name, in.def)) continue;
    FInputColorSpaces |= InputBit(in.type);
    if (in.type == miYV12) FIsInputYV12 = true;
  }
  // InputYV12 alone does not keep this flag; ForceInputYV12 must be on as well.
  if (!b(u"ForceInputYV12", false)) FIsInputYV12 = false;
  FColorSpaceList = ReadOutputColorSpaces(s, true, kFallbackColorSpaces);

  if (FNoMargin) {
    FLeftSpace = FRightSpace = FTopSpace = FBottomSpace = FTopSpacePix = FBottomSpacePix = 0;
  } else {
    FLeftSpace = i(u"LeftSpace", 0);
    FRightSpace = i(u"RightSpace", 0);
    FTopSpace = i(u"TopSpace", 0);
    FBottomSpace = i(u"BottomSpace", 0);
    FTopSpacePix = i(u"TopSpacePix", 0);
    FBottomSpacePix = i(u"BottomSpacePix", 0);
  }
  FExtentMode = i(u"VideoExtendMode", 0);
  FExtXScale = s.Doubles(QStringLiteral("ImageExtXScale"));
  FExtYScale = s.Doubles(QStringLiteral("ImageExtYScale"));
  FMpNewSizeMode = i(u"MpNewSizeMode", 0);
  // Stored sizes and rates are forced into range here, so later code need not check them: an
  // MpNewSizeMul of 100 becomes 400, and 9000 becomes 5000.
  FMpNewSizeWidth = std::max(320, i(u"MpNewSizeWidth", 640));
  FMpNewSizeHeight = std::max(240, i(u"MpNewSizeHeight", 480));
  FMpNewSizeMul = std::clamp(i(u"MpNewSizeMul", 2000), 400, 5000);
  FMpNewRateWidth = std::clamp(i(u"MpNewRateWidth", 4000), 400, 50000);
  FMpNewRateHeight = std::clamp(i(u"MpNewRateHeight", 3000), 400, 50000);
  VideoOptions.ResizeMode = i(u"ResizeMode", 0);
  VideoOptions.MpBicubicParam = i(u"MpBicubicParam", 0);
  VideoOptions.MXParam = i(u"MXParam", 0);
  VideoOptions.MpGaussParam = i(u"MpGaussParam", 0);
  VideoOptions.MpLanczosParam = i(u"MpLanczosParam", 0);
  VideoOptions.MpLumBlurParam = i(u"MpLumBlurParam", 0);
  VideoOptions.MpCromBlurParam = i(u"MpCromBlurParam", 0);
  VideoOptions.MpLumSharpenParam = i(u"MpLumSharpenParam", 0);
  VideoOptions.MpCromSharpenParam = i(u"MpCromSharpenParam", 0);
  VideoOptions.SmWarpHParam = i(u"SmWarpHParam", 1150);
  VideoOptions.SmWarpVParam = i(u"SmWarpVParam", 950);
  VideoOptions.MpKeepOrgRate = b(u"MpKeepOrgRate", true);
  VideoOptions.MpHoriSizeOnly = b(u"MpHoriSizeOnly", false);
  // An extension entry exists in both tables (a shorter X table must not be read past).
  const int entries = int(std::min(FExtXScale.size(), FExtYScale.size()));
  // Mode 0 is no extension, and each table entry allows two more modes. With 3 entries modes 1 to
  // 6 are kept and 7 falls back to 0; with empty tables only 0 remains.
  if (FExtentMode >= 2 * entries + 1 || FExtentMode < 0) FExtentMode = 0;
  // Only a positive bottom margin is dropped; a negative value is kept.
  if (FNoBtmMargin && FBottomSpace > 0) FBottomSpace = 0;
  // The caption slots start blank.
  for (int slot = 0; slot < 3; ++slot) {
    // Each slot has its own try block, so a failure in one does not keep the others from being
    // blanked.
    try {
      DrawImageCaption(0, slot, QString(), {}, nullptr);
    } catch (...) {
    }
  }
}

HRESULT TVideoTransform::NewSegment(REFERENCE_TIME tStart, REFERENCE_TIME tStop, double dRate) {
  const HRESULT hr = TBCTransformFilter::NewSegment(tStart, tStop, dRate);
  // A segment that starts at 0 takes the current play time instead, so the frame count continues
  // from there.
  const REFERENCE_TIME start = tStart == 0 ? FTimeCurrent.load() : tStart;
  // Both times are in 100 ns units: a start of 10,000,000 (1 s) at 400,000 per frame gives frame
  // 25. An unknown frame time gives 0 and avoids the division.
  FPlayFrameCount = FTimePerFrame ? start / FTimePerFrame : 0;
  FFrameStopCount = 0;
  FLastrtStart = 0;
  FLate = 0;
  return hr;
}

HRESULT TVideoTransform::AlterQuality(Quality q) {
  FLate = q.Late;
  return S_FALSE;  // the quality message travels upstream as well
}

HRESULT TVideoTransform::Step(DWORD dwFrames, IUnknown*) {
  // The count is stored before the graph is run, so it is in place when the first frame arrives.
  FFrameStopCount = std::int32_t(dwFrames);
  if (IFilterGraph* graph = GetFilterGraph()) {
    IMediaControl* control = nullptr;
    if (SUCCEEDED(graph->QueryInterface(IMediaControl::iid, reinterpret_cast<void**>(&control))) && control) {
      OAFilterState state = State_Stopped;
      // Only a paused graph is started; a running one just picks up the new count. The zero
      // timeout keeps GetState from waiting for a state change to finish.
      if (SUCCEEDED(control->GetState(0, &state)) && state == State_Paused) control->Run();
      control->Release();
    }
  }
  return S_OK;
}

// Step works for any count, running or paused: the window asks this before it steps, and a
// refusal left its "next frame" doing nothing.
HRESULT TVideoTransform::CanStep(LONG, IUnknown*) { return S_OK; }
HRESULT TVideoTransform::CancelStep() { return S_OK; }

void TVideoTransform::PauseIdleRender() {
  // A timer that already exists is kept, so repeated calls do not restart it. ResumeIdleRender
  // destroys it.
  if (!FRefreshTimer) FRefreshTimer = std::make_unique<TRefreshTimer>();
}

void TVideoTransform::ResumeIdleRender() { FRefreshTimer.reset(); }

HRESULT CreateVideoTransform(IUnknown* outer, REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  auto* t = new TVideoTransform(QStringLiteral("Zuv Video Transform"), false, false, false, outer);
  // The temporary reference keeps the object alive during the query. On success the caller's
  // reference remains after the release; if riid is not supported, the release destroys the
  // transform.
  t->NonDelegatingAddRef();
  const HRESULT hr = t->NonDelegatingQueryInterface(riid, ppv);
  t->NonDelegatingRelease();
  return hr;
}
