/*
 * Runs the video effects on a frame in two halves, one before and one after double sampling. The
 * first half takes a snapshot of the options and notes which stages are done; the second runs what
 * is left and clears the notes. The stages pass the picture back and forth by exchanging plane
 * pointers with a scratch buffer, and settle puts the result back into the picture's own planes at
 * the end. The post-processing stage calls outside libraries through the frame's binding and keeps
 * their contexts between frames, so CloseContexts must run while those bindings are still alive.
 */
#include "video/transform/VideoEffectChain.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include "foundation/numeric/CpuFeatures.h"
#include "video/picture/ColorConvert.h"
#include "video/picture/OverlayBlend.h"
#include "video/picture/PictureUnit.h"
#include "video/tools/DScalerHost.h"
#include "video/transform/VideoTransform.h"

namespace {

// Deinterlacers 1..6 as the library's mode bits; presets 0..6 as deblock bits.
constexpr std::int32_t kDeinterlaceFlags[7] = {0, 0x10000, 0x20000, 0x40000, 0x8000, 0x80000, 0x400000};
// The low four bits are for luma and the next four for chroma: preset 3, 0x23, gives luma 3 and
// chroma 2.
constexpr std::int32_t kPresetFlags[7] = {0x00, 0x02, 0x03, 0x23, 0x33, 0x37, 0x77};

}  // namespace

TVideoEffectChain::TVideoEffectChain() : FEhnVFilter(std::make_unique<TEnhanceVideoFilter>()) {}

// Closing the contexts calls into the stored bindings, so these must outlive this object unless
// CloseContexts has already run.
TVideoEffectChain::~TVideoEffectChain() {
  CloseContexts();
  FreePictures();
}

void TVideoEffectChain::FreePictures() {
  for (PYV12Image* p : {&FBeforeVideoOldBuf, &FAfterVideoOldBuf, &FMBlurPrev, &FMBlurSpare}) FreeYV12Image(*p);
  // With the history pictures gone, the motion blur has to count up from the start before it
  // blends again.
  FMBlurFrames = 0;
}

void TVideoEffectChain::freeNoise() {
  // The contexts go back to the binding that made them, which may no longer be the one in the
  // frame context.
  TPostProcessor* b = FNoiseBinding;
  if (b && b->mp_noise_done)
    for (void** g : {&FYNoiseFilterParam, &FUVNoiseFilterParam})
      if (*g) GuardedOutsideCall([&] { b->mp_noise_done(*g); });
  FYNoiseFilterParam = FUVNoiseFilterParam = nullptr;
}

namespace {

void freePPContexts(TPostProcessor* b) {
  GuardedOutsideCall([&] {
    if (b->pp_free_context) {
      if (b->Fppcontext) b->pp_free_context(b->Fppcontext);
      if (b->FPPDeNosise) b->pp_free_context(b->FPPDeNosise);
    }
  });
  // The handles live in the binding itself; ensurePPContexts takes a null Fppcontext as the sign
  // to make new ones.
  b->Fppcontext = b->FPPDeNosise = nullptr;
}

}  // namespace

// Releases what the outside libraries hold, then drops the filters and buffers, which are made
// again on their next use. It may be called repeatedly, since the handles and bindings are cleared
// on the way.
void TVideoEffectChain::CloseContexts() {
  if (TPostProcessor* b = FPPBinding) {
    if (FFastSPP.handle && b->fspp_uninit) GuardedOutsideCall([&] { b->fspp_uninit(FFastSPP.handle); });
    if (FPP7.handle && b->pp7_uninit) GuardedOutsideCall([&] { b->pp7_uninit(FPP7.handle); });
    freePPContexts(b);
  }
  FFastSPP = {}, FPP7 = {};
  FPPBinding = nullptr;
  // No picture has this size, so the next frame cannot match the old contexts.
  FOldPPWidth = FOldPPHeight = -1;
  // Must come before FNoiseBinding is cleared, as the noise contexts are released through it.
  freeNoise();
  FNoiseBinding = nullptr;
  FFilterWarpsharp.reset();
  FDenoise3D.reset();
  FYUY2DScalerInput.clear();
  FYUY2DScalerOutput.clear();
}

// Lets a frame without effects skip the copy into the scratch buffer. It has to name the switches
// of both stages: an effect left out here would not run when it is the only one on. The histogram
// is not among them because AfterDoubleSampling draws it separately.
bool TVideoEffectChain::anyEffect() const {
  const TVideoFilterSnapshot& o = FOptions;
  return o.DeInterlace >= 1 || o.PostProcessMode >= 1 || (o.UseDScalerFilter && DScalerFilterInUse()) ||
         o.LevelControl || o.ChangeLRFilter || o.GrayScaleFilter || o.InverseFilter || o.AutoLevelFilter ||
         o.MedianBlockFilter || o.MedianCrossFilter || o.MotionBlur || o.LowPassFilter || o.HighPassFilter ||
         o.SharpenFilter || o.MeanFilterY || o.MeanFilterUV || o.LaplaceFilter || o.EdgeFindFilter ||
         o.EdgeEnhanceFilter || o.ColorEmbossFilter || o.PictureProperty || (o.SharpenMode >= 1 && o.SharpenMode <= 4) ||
         o.UseWarSharpen || o.Soften || o.Denoise || o.Denoise3DUse || o.ImageOffset || o.AddNoise;
}

void TVideoEffectChain::ensureBuffer(PYV12Image& buffer, const TYV12Image* image) {
  if (!buffer || buffer->Width != image->Width || buffer->Height != image->Height) {
    FreeYV12Image(buffer);
    buffer = CreateYV12Image(image->Width, image->Height, 0, 0);
  }
  // The buffer starts each frame as the picture, so that what an effect leaves unwritten is current.
  CopyYV12Planes(image, buffer, true, true, true);
}

namespace {

// The picture's own planes while the stages exchange them with a buffer.
struct TOwnPlanes {
  // Must be filled before the first stage runs, because the exchanges change the pointers in the
  // picture record.
  std::uint8_t* plane[3];
  explicit TOwnPlanes(const TYV12Image* p) : plane{p->y_plain, p->u_plain, p->v_plain} {}
};

// After an odd number of exchanges the picture shows the buffer's planes: the result goes back
// into its own, so that each record keeps the planes it frees (the transform frees its pictures
// on its own, and they may be larger than the buffer).
void settle(PYV12Image image, PYV12Image buffer, const TOwnPlanes& own) {
  std::uint8_t** img[3] = {&image->y_plain, &image->u_plain, &image->v_plain};
  std::uint8_t** buf[3] = {&buffer->y_plain, &buffer->u_plain, &buffer->v_plain};
  const std::size_t luma = std::size_t(image->Width) * std::size_t(image->Height);
  for (int p = 0; p < 3; ++p) {
    // Judged plane by plane, since many effects exchange luma alone. After an even number of
    // exchanges the plane is already home and nothing is copied.
    if (*img[p] == own.plane[p]) continue;
    // A chroma plane is a quarter of luma: 414720 and 103680 bytes at 720 x 576. The pointers are
    // exchanged back only after the copy.
    std::memcpy(own.plane[p], *img[p], p ? luma / 4 : luma);
    *buf[p] = *img[p];
    *img[p] = own.plane[p];
  }
}

}  // namespace

// The base stage runs here in either case, while afterDSImage leaves the post-processing stage to
// AfterDoubleSampling. The two flags carry this to the second half.
void TVideoEffectChain::BeforeDoubleSampling(PYV12Image image, int eWidth, bool afterDSImage,
                                             const TEffectFrameContext& ctx) {
  FOptions = TakeVideoFilterSnapshot();
  FCtx = ctx;
  if (!FOptions.IgnoreVideoFilter && image && anyEffect()) {
    ensureBuffer(FBeforeVideoOldBuf, image);
    const TOwnPlanes own(image);
    FExecuteBaseFilter = true;
    if (!afterDSImage) {
      ProcessVideoFilter(FBeforeVideoOldBuf, image, eWidth);
      FExecuteVideoFilter = true;
    }
    ProcessBaseVideoFilter(FBeforeVideoOldBuf, image, eWidth);
    settle(image, FBeforeVideoOldBuf, own);
  } else if (!FOptions.IgnoreVideoFilter) {
    // With no effect on there is nothing to do, but the stages are still marked so that the second
    // half does not take them up. The post-processing stage stays open when it belongs there.
    FExecuteBaseFilter = true;
    FExecuteVideoFilter = !afterDSImage;
  }
  // Comes after settle, so the plug-in host sees the picture in its own planes.
  if (FOptions.UseVideoPlugIn && ctx.host) ctx.host->BeforeModifyVideo(image, eWidth);
  FSnapshotTaken = true;
}

void TVideoEffectChain::AfterDoubleSampling(PYV12Image image, int eWidth, const TEffectFrameContext& ctx) {
  // Both halves of a frame use the same options even if the user changes them in between. A fresh
  // snapshot is taken when the first half did not run.
  if (!FSnapshotTaken) FOptions = TakeVideoFilterSnapshot();
  FSnapshotTaken = false;
  FCtx = ctx;
  if (!FOptions.IgnoreVideoFilter && image) {
    // A stage not marked by the first half is due now. If BeforeDoubleSampling was not called for
    // this frame, that means both.
    const bool video = !FExecuteVideoFilter, base = !FExecuteBaseFilter;
    if ((video || base) && anyEffect()) {
      ensureBuffer(FAfterVideoOldBuf, image);
      const TOwnPlanes own(image);
      if (video) ProcessVideoFilter(FAfterVideoOldBuf, image, eWidth);
      if (base) ProcessBaseVideoFilter(FAfterVideoOldBuf, image, eWidth);
      settle(image, FAfterVideoOldBuf, own);
    }
  }
  // Cleared on every path, or the next frame would inherit the marks.
  FExecuteVideoFilter = FExecuteBaseFilter = false;
  if (FOptions.UseVideoPlugIn && ctx.host) ctx.host->AfterModifyVideo(image, eWidth);
  // Drawn last, so that no effect or plug-in alters the drawing.
  if (FOptions.HistogramFilter && image) DrawHistogram(image);
}

// Post-processing stage.

void FillDecoderQuantTables(const std::int8_t* table, int dx, int dy, int stride, int type, int strength,
                            std::array<std::int8_t, kQuantRows * kQuantColumns + 1>& q1,
                            std::array<std::int8_t, kQuantRows * kQuantColumns + 1>& q2) {
  // The tables hold 192 rows of 256 macroblocks: larger pictures are cut there.
  for (int i = 0; i < std::min(dy, kQuantRows); ++i)
    for (int j = 0; j < std::min({dx, kQuantColumns, stride}); ++j) {
      // A strength of 256 leaves the quantiser as it is. A value of 10 at strength 384 gives 3840
      // >> 8 = 15, and type 1 halves that to 7.
      int q = (table[std::ptrdiff_t(i) * stride + j] * strength) >> 8;
      if (type == 1) q >>= 1;
      q = std::clamp(q, 1, 31);
      q1[std::size_t(i * kQuantColumns + j)] = q2[std::size_t(i * kQuantColumns + j)] = std::int8_t(q);
    }
}

// Returns the state that callers pass on to pp_postprocess: 3 when the contexts are reused, 1 when
// they are new. If a frame is both deinterlaced and deblocked after a size change, the first call
// returns 1 and the second 3.
int TVideoEffectChain::ensurePPContexts(int width, int height) {
  TPostProcessor* b = FCtx.binding;
  if (b->Fppcontext && FPPBinding == b && FOldPPWidth == width && FOldPPHeight == height) return 3;
  freePPContexts(b);
  const std::int32_t caps = CPUFlagsToPPCaps(std::uint8_t((CpuFeatureFlags & cpuMMX ? 1 : 0) | (CpuFeatureFlags & cpuSSE ? 4 : 0) |
                                                          (CpuFeatureFlags & cpu3DNow ? 16 : 0)));
  GuardedOutsideCall([&] {
    b->Fppcontext = b->pp_get_context(width, height, caps);
    // The temporal denoise pass has a context of its own, so it shares no state with the
    // deblocking pass.
    b->FPPDeNosise = b->pp_get_context(width, height, caps);
  });
  FPPBinding = b;
  FOldPPWidth = width, FOldPPHeight = height;
  return 1;
}

void TVideoEffectChain::postprocess(TPPMode& mode, PYV12Image from, PYV12Image to, const std::int8_t* qp,
                                    void* context, int state) {
  if (!context) return;
  const std::uint8_t* src[3] = {from->y_plain, from->u_plain, from->v_plain};
  std::uint8_t* dst[3] = {to->y_plain, to->u_plain, to->v_plain};
  const std::int32_t w = to->Width, strides[3] = {w, w / 2, w / 2};
  // One set of strides serves both pictures because they have the same size. The quantiser rows
  // are kQuantColumns apart whatever the picture width; qp is null for the passes that use no
  // quantisers.
  GuardedOutsideCall([&] { FCtx.binding->pp_postprocess(src, strides, dst, strides, w, to->Height, qp, kQuantColumns, &mode, context, state); });
}

void TVideoEffectChain::motionCompensatedDeinterlace(PYV12Image oldImg, PYV12Image newImg) {
  TPostProcessor* b = FCtx.binding;
  const TVideoFilterSnapshot& o = FOptions;
  const int w = newImg->Width, h = newImg->Height;
  const std::size_t luma = std::size_t(w) * std::size_t(h), chroma = std::size_t(w / 2) * std::size_t(h / 2);
  // Made again when its settings or the picture size change; the history starts black.
  if (!b->FTomsMoComp || b->FOldTomsMoSearchF != o.TomsMoSearchF || b->FOldTomsMoVertF != o.TomsMoVertF ||
      b->FTomsY.size() != luma) {
    // The old instance is released before its pointer is overwritten, and the inited flag is reset
    // so that a failed creation is not taken for a usable one.
    if (b->FTomsMoComp) GuardedOutsideCall([&] { b->FTomsMoComp->Release(); });
    b->FTomsMoComp = nullptr;
    b->FTomsMoInited = false;
    GuardedOutsideCall([&] {
      b->FTomsMoComp = b->createI();
      if (b->FTomsMoComp)
        b->FTomsMoInited = b->FTomsMoComp->SetParams(o.TomsMoSearchF, o.TomsMoVertF,
                                                     CPUFlagsToPPCaps(std::uint8_t(CpuFeatureFlags & 0xFF)), w, h);
    });
    b->FOldTomsMoSearchF = o.TomsMoSearchF, b->FOldTomsMoVertF = o.TomsMoVertF;
    b->FTomsY.assign(luma, 0);
    b->FTomsU.assign(chroma, 128);
    b->FTomsV.assign(chroma, 128);
    b->FTomsFrame = 0;
  }
  // Leaves before the exchange, so without a working instance newImg is still the untouched
  // picture.
  if (!b->FTomsMoComp || !b->FTomsMoInited) return;
  SwapAllPlanes(oldImg, newImg);
  const std::uint8_t* src[3] = {oldImg->y_plain, oldImg->u_plain, oldImg->v_plain};
  std::uint8_t* dst[3] = {newImg->y_plain, newImg->u_plain, newImg->v_plain};
  const std::uint8_t* history[3] = {b->FTomsY.data(), b->FTomsU.data(), b->FTomsV.data()};
  GuardedOutsideCall([&] { b->FTomsMoComp->ProcessFrame(b->FTomsFrame, 1, src, dst, history); });
  ++b->FTomsFrame;
  // The history is this frame's input, not the deinterlaced output. It is stored after the call
  // because ProcessFrame needs the previous frame there.
  std::memcpy(b->FTomsY.data(), src[0], luma);
  std::memcpy(b->FTomsU.data(), src[1], chroma);
  std::memcpy(b->FTomsV.data(), src[2], chroma);
}

void TVideoEffectChain::deinterlace(PYV12Image oldImg, PYV12Image newImg) {
  const int mode = FOptions.DeInterlace;
  if (mode == 7 && FCtx.binding->createI) return motionCompensatedDeinterlace(oldImg, newImg);
  // Also catches mode 7 when the binding has no createI. It has to stand before the exchange,
  // since nothing would fill newImg afterwards.
  if (mode < 1 || mode > 6 || !FCtx.binding->pp_postprocess) return;
  SwapAllPlanes(oldImg, newImg);
  const int state = ensurePPContexts(newImg->Width, newImg->Height);
  TPPMode m;
  TPostProcessor::PPModeDefault(m);
  m.lumMode = m.chromMode = kDeinterlaceFlags[mode];
  postprocess(m, oldImg, newImg, nullptr, FCtx.binding->Fppcontext, state);
}

void TVideoEffectChain::fillQuantTable(int width, int height) {
  const int strength = FOptions.DeBlockStrenth_1;
  if (TDecodedQuants q; FCtx.decoder && FCtx.decoder->DecodedQuants(q)) {
    // Without dimensions from the decoder, macroblocks of 16 pixels are counted, rounding up: a
    // height of 1080 gives 1095 / 16 = 68 rows.
    const int dx = q.dx ? q.dx : (width + 15) / 16;
    const int dy = q.dy ? q.dy : (height + 15) / 16;
    FillDecoderQuantTables(static_cast<const std::int8_t*>(q.table), dx, dy, q.stride > 0 ? q.stride : dx, q.type, strength,
                           FQuantValue1, FQuantValue2);
    FQuantTableIsReal = true;
    FOldQuantValue = -1;  // back to the constant table, it is filled again
    return;
  }
  FQuantTableIsReal = false;
  // The constant table depends on the strength alone, so it is refilled only when that changes or
  // after a decoder table has overwritten it.
  if (strength == FOldQuantValue) return;
  // Strength 256 gives 1280 >> 8 = 5, and 2 in the second table. Low strengths are raised to 1.
  const int q = std::clamp((strength * 5) >> 8, 1, 31);
  FQuantValue1.fill(std::int8_t(q));
  FQuantValue2.fill(std::int8_t(q / 2));
  FOldQuantValue = strength;
}

void TVideoEffectChain::libraryPostprocess(PYV12Image oldImg, PYV12Image newImg, std::int32_t flags) {
  TPostProcessor* b = FCtx.binding;
  if (!FOptions.PostProcMPlayer || !b->pp_postprocess) return;
  SwapAllPlanes(oldImg, newImg);
  const int state = ensurePPContexts(newImg->Width, newImg->Height);
  TPPMode m;
  TPostProcessor::PPModeDefault(m);
  // Flags 0x77 become 7 for luma and 7 for chroma. The full-range bit 0x8000 lies above both masks
  // and is dropped.
  m.lumMode = flags & 0x0F;
  m.chromMode = (flags >> 4) & 0x0F;
  if (FOptions.PostProcAccDeBlk) {
    m.baseDcDiff = 128, m.flatnessThreshold = 7;
    for (std::int32_t* mode : {&m.lumMode, &m.chromMode}) {
      // The two deblock bits are replaced by their accurate counterparts and the others kept: mode
      // 7 becomes 0x6000004.
      const std::int32_t deblock = *mode & 0x03;
      *mode = (*mode & ~0x03) | (deblock & 0x02 ? 0x4000000 : 0) | (deblock & 0x01 ? 0x2000000 : 0);
    }
  } else {
    m.baseDcDiff = 32, m.flatnessThreshold = 39;
  }
  m.minAllowedY = FOptions.FullYRange ? 0 : 16;
  m.maxAllowedY = FOptions.FullYRange ? 255 : 234;
  postprocess(m, oldImg, newImg, FQuantValue1.data(), b->Fppcontext, state);
  if (FOptions.TempDeNoise) {
    m.lumMode = m.chromMode = 0x100000;
    m.maxTmpNoise[0] = FOptions.MaxTmpNoise1, m.maxTmpNoise[1] = FOptions.MaxTmpNoise2, m.maxTmpNoise[2] = FOptions.MaxTmpNoise3;
    // This pass runs backwards, from newImg into oldImg, so the exchange after it is what brings
    // the result into newImg.
    postprocess(m, newImg, oldImg, nullptr, b->FPPDeNosise, state);
    SwapAllPlanes(oldImg, newImg);
  }
}

void TVideoEffectChain::nicDeblock(PYV12Image image, std::int32_t flags) {
  TPostProcessor* b = FCtx.binding;
  if (!FOptions.PostProcNic || !b->nic_postprocess || !b->nic_setparamater) return;
  // Without MMX2 the dering bits 0x04 and 0x40 are masked out, so 0x77 becomes 0x33 and the dering
  // calls below are skipped.
  flags &= CpuHasMMX2 ? 0x77 : 0x33;
  std::uint8_t* planes[3] = {image->y_plain, image->u_plain, image->v_plain};
  const std::int32_t w = image->Width, h = image->Height, strides[3] = {w, w / 2, w / 2};
  const std::int8_t* qp = FQuantValue1.data();
  GuardedOutsideCall([&] {
    b->nic_setparamater(FOptions.NicXThr, FOptions.NicYThr);
    b->nic_postprocess(planes, strides, w, h, qp, kQuantColumns, flags);
    if (!b->nic_dering) return;
    if (flags & 0x04) b->nic_dering(planes[0], w, w, h, qp, kQuantColumns, 0);
    if (flags & 0x40)
      for (int p = 1; p < 3; ++p) b->nic_dering(planes[p], w / 2, w / 2, h / 2, qp, kQuantColumns, 1);
  });
}

void TVideoEffectChain::xvidPostprocess(PYV12Image image) {
  TPostProcessor* b = FCtx.binding;
  const TVideoFilterSnapshot& o = FOptions;
  if (!o.XVIDPostProcess || !b->image_postproc || !FCtx.xvid) return;
  const std::int32_t flags = (o.XVIDPPDeblockY ? kXvidDeblockY : 0) | (o.XVIDPPDeblockUV ? kXvidDeblockUV : 0) |
                             (o.XVIDPPDeringY ? kXvidDeringY : 0) | (o.XVIDPPDeringUV ? kXvidDeringUV : 0);
  if (!flags) return;
  const int w = image->Width, h = image->Height;
  GuardedOutsideCall([&] {
    // Whole macroblocks are counted here, so a height of 1080 gives 67 rows and the last 8 lines
    // are not included. The caps keep the library within the quantiser table. The picture is
    // changed in place.
    b->image_postproc(FCtx.xvid, image->y_plain, image->u_plain, image->v_plain, w, FQuantValue1.data(), kQuantColumns,
                      std::min(w / 16, kQuantColumns), std::min(h / 16, kQuantRows), flags);
  });
}

void TVideoEffectChain::runDeblocker(TOutsideDeblocker& d, const std::array<std::int32_t, 3>& params,
                                     const std::function<void*()>& open, void (*uninit)(void*), TDeblockerPut put,
                                     int qp, PYV12Image oldImg, PYV12Image newImg) {
  // Reopened only when its parameters change.
  if (!d.handle || d.params != params) {
    if (d.handle && uninit) GuardedOutsideCall([&] { uninit(d.handle); });
    d.handle = open();
    d.params = params;
    // CloseContexts closes the handle through this binding.
    FPPBinding = FCtx.binding;
  }
  // A failed open leaves the picture as it was, because the exchange comes later. The null handle
  // makes the next frame try again.
  if (!d.handle) return;
  SwapAllPlanes(oldImg, newImg);
  const std::uint8_t* src[3] = {oldImg->y_plain, oldImg->u_plain, oldImg->v_plain};
  std::uint8_t* dst[3] = {newImg->y_plain, newImg->u_plain, newImg->v_plain};
  const std::int32_t w = newImg->Width, strides[3] = {w, w / 2, w / 2};
  GuardedOutsideCall([&] { put(d.handle, src, strides, dst, strides, w, newImg->Height, qp, FQuantValue1.data(), kQuantColumns); });
}

void TVideoEffectChain::fastSpp(PYV12Image oldImg, PYV12Image newImg) {
  TPostProcessor* b = FCtx.binding;
  const TVideoFilterSnapshot& o = FOptions;
  if (!o.FastSppDeblocker || !b->fspp_put_image || !b->fspp_open) return;
  // The list holds the same three values that are given to fspp_open; a new open argument must be
  // added to both or its change would go unnoticed. The fixed quantiser is passed when the decoder
  // gave no table or when it is forced, otherwise 0.
  runDeblocker(FFastSPP, {o.FastSPPQuality, o.FastSPPQuantization, o.FastSPPStrenth},
               [&] { return b->fspp_open(o.FastSPPQuality, o.FastSPPQuantization, o.FastSPPStrenth); }, b->fspp_uninit,
               b->fspp_put_image, !FQuantTableIsReal || o.SastSPPForceQuant ? o.FastSPPQuantization : 0, oldImg, newImg);
}

void TVideoEffectChain::pp7(PYV12Image oldImg, PYV12Image newImg) {
  TPostProcessor* b = FCtx.binding;
  const TVideoFilterSnapshot& o = FOptions;
  if (!o.PP7Deblocker || !b->pp7_put_image || !b->pp7_open) return;
  // Opened with its own quantiser and mode, the parameters it is rebuilt for.
  runDeblocker(FPP7, {o.PP7Quantization, o.PP7SoftMode ? 1 : 0, 0},
               [&] { return b->pp7_open(o.PP7Quantization, o.PP7SoftMode ? 1 : 0); }, b->pp7_uninit, b->pp7_put_image,
               !FQuantTableIsReal || o.PP7ForceQuant ? o.PP7Quantization : 0, oldImg, newImg);
}

// Deinterlacing comes first and can run without the rest. As in the base stage, each step leaves
// its result in newImg for the next one.
void TVideoEffectChain::ProcessVideoFilter(PYV12Image oldImg, PYV12Image newImg, int) {
  const TVideoFilterSnapshot& o = FOptions;
  if ((o.DeInterlace < 1 && o.PostProcessMode < 1) || !FCtx.binding || !oldImg || !newImg) return;
  if (o.DeInterlace >= 1) deinterlace(oldImg, newImg);
  if (o.PostProcessMode < 1) return;
  std::int32_t flags;
  if (o.PostProcessMode == 1) {
    flags = kPresetFlags[std::clamp(o.PPPreset, 0, 6)];
  } else {
    // The separate switches build the same bits as the presets: LumHoriLock with ChromDering gives
    // 0x42.
    flags = (o.LumHoriLock ? 0x02 : 0) | (o.ChromHoriLock ? 0x20 : 0) | (o.LumVertLock ? 0x01 : 0) |
            (o.ChromVertLock ? 0x10 : 0) | (o.LumDering ? 0x04 : 0) | (o.ChromDering ? 0x40 : 0);
  }
  flags |= (o.LumLevelFix ? 0x08 : 0) | (o.ChromLevelFix ? 0x80 : 0) | (o.FullYRange ? 0x8000 : 0);
  FPPFlags = flags;
  // Must come before the deblockers, which read FQuantValue1 and, in fastSpp and pp7,
  // FQuantTableIsReal.
  fillQuantTable(newImg->Width, newImg->Height);
  if (o.NicFirst) nicDeblock(newImg, flags);
  libraryPostprocess(oldImg, newImg, flags);
  if (!o.NicFirst) nicDeblock(newImg, flags);
  xvidPostprocess(newImg);
  fastSpp(oldImg, newImg);
  pp7(oldImg, newImg);
}
