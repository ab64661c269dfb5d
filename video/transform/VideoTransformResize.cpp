// The transform's resize stage: the picture at input size scaled into the work picture at the
// output size, placed inside its margins, with the scaler cached between frames.
#include <cmath>
#include "codecs/postprocess/PostProcessor.h"
#include "video/picture/PictureOps.h"
#include "video/picture/PictureUnit.h"
#include "video/picture/SimpleResize.h"
#include "codecs/link/VideoOptions.h"
#include "video/transform/VideoTransform.h"
#include "video/transform/WorkPicture.h"

// Scales one input picture into its place inside FInImage, with either the swscale functions held
// by FPProcessor or the picture unit's resizer. ResizeStage copies the source into FBeforeDSImage,
// applies the filters and brightness, works out size and margins, and rebuilds the resizer when a
// compared setting differs from its FOld copy. The size has to be settled first, because a resizer
// is built for one fixed size, which the builders record in FScaleW and FScaleH. Interlaced
// material can be scaled as two separate fields.
void TVideoTransform::FreeScaler() {
  if (!FPProcessor) return;
  try {
    if (FPProcessor->FSwsContext && FPProcessor->sws_freeContext) FPProcessor->sws_freeContext(FPProcessor->FSwsContext);
    if (FPProcessor->FSwsFilter && FPProcessor->sws_freeFilter) FPProcessor->sws_freeFilter(FPProcessor->FSwsFilter);
  } catch (...) {
  }
  // Cleared even when a free call has thrown, so the same pointers are not released a second time.
  FPProcessor->FSwsContext = nullptr;
  FPProcessor->FSwsFilter = nullptr;
}

void TVideoTransform::BuildScaler(int flags, double param, int w, int h, bool fieldWise) {
  FreeScaler();
  if (!FPProcessor || !FPProcessor->sws_getContext) return;
  // The options are in hundredths: 50 is passed as 0.5. If the function is absent, the context is
  // built with a null filter.
  if (FPProcessor->sws_getDefaultFilter)
    FPProcessor->FSwsFilter = FPProcessor->sws_getDefaultFilter(
        float(VideoOptions.MpLumBlurParam / 100.0), float(VideoOptions.MpCromBlurParam / 100.0),
        float(VideoOptions.MpLumSharpenParam / 100.0), float(VideoOptions.MpCromSharpenParam / 100.0), 0, 0, 0);
  TSwsParams method{};
  method.methodLuma = {flags, 0, {param, 0}};
  method.methodChroma = method.methodLuma;
  // One field has half the rows, 288 of 576, and the context must be built for that height because
  // ResizeStage passes it one field at a time.
  const int div = fieldWise ? 2 : 1;
  FPProcessor->FSwsContext = FPProcessor->sws_getContext(FInWidth, FInHeight / div, 0, w, h / div, 0, kSwsPoint,
                                                         FPProcessor->FSwsFilter, nullptr, nullptr, &method);
  FScaleW = w, FScaleH = h;
}

void TVideoTransform::FreeSimpleResize() {
  DeleteSimpleResize(FSimpleResize);
  FSimpleResize = nullptr;
}

void TVideoTransform::BuildSimpleResize(bool warped, int w, int h, bool fieldWise) {
  // Both kinds of resizer are released first, so the unused one does not linger after a change of
  // mode.
  FreeScaler();
  FreeSimpleResize();
  // Field-wise the heights are halved and each field resized on its own.
  const int div = fieldWise ? 2 : 1;
  TSimpleResizeSource source{FInWidth, FInHeight / div, false, true};
  // The warp options are in thousandths, 1200 becoming 1.2; without warping both factors are 1.0.
  FSimpleResize = InitSimpleResize(source, w, h / div, warped ? VideoOptions.SmWarpHParam / 1000.0 : 1.0,
                                   warped ? VideoOptions.SmWarpVParam / 1000.0 : 1.0, false, CpuFeatureFlags);
  FScaleW = w, FScaleH = h;
}

void TVideoTransform::ResizeStage(const std::uint8_t* src, const std::uint8_t* usrc, const std::uint8_t* vsrc,
                                  int yStride, int uvStride, REFERENCE_TIME start, REFERENCE_TIME stop, int top,
                                  int bottom, int left, int right) {
  // Also keeps a zero height out of the aspect division further down.
  if (FInWidth < 1 || FInHeight < 1) return;
  // Rows are padded to a multiple of 16, so a width of 718 is stored as 720. The real width is
  // still what the resizers are given.
  const int w16 = (FInWidth + 15) & ~15;
  if (!FBeforeDSImage || FBeforeDSImage->Width != w16 || FBeforeDSImage->Height != FInHeight) {
    FreeYV12Image(FBeforeDSImage);
    FBeforeDSImage = CreateYV12Image(w16, FInHeight, 0, 0);
  }
  // The whole picture, an odd last column and row included: the scaler reads all of it.
  if (FUseRotateImage)
    ConvertRotated(FBeforeDSImage, 0, 0, src, usrc, vsrc, yStride, uvStride, 0, 0, FInWidth, FInHeight);
  else
    ConvertPicture(FBeforeDSImage, 0, 0, src, usrc, vsrc, yStride, uvStride, 0, 0, FInWidth, FInHeight);
  // Called before the filters and the brightness gain, so the hook sees the converted input as it
  // arrived.
  if (FPreVideoCaptureEvent)
    FPreVideoCaptureEvent(FPreVideoCaptureContext, start, stop, FBeforeDSImage->y_plain, FBeforeDSImage->u_plain,
                          FBeforeDSImage->v_plain, FInWidth, FInHeight, w16);
  BeforeDoubleSampling(FBeforeDSImage, w16);
  const int amp = BrightnessAmp;
  // The gain runs over the luma plane only, padding included; at 64 the pass is skipped.
  if (amp != 64) GainBytes(FBeforeDSImage->y_plain, std::size_t(w16) * FInHeight, amp);
  const int W = FOutWidth, H = FOutHeight;
  if (!FInImage) FInImage = MakeWorkPicture(W, H, W + H, 0);

  const int mode = VideoOptions.ResizeMode;
  // Modes 11 and above use the picture unit's own resizer (12 warped); the others the scaler.
  const bool own = mode >= 11 || !FPProcessor || !FPProcessor->sws_getContext;
  // For the scaler the mode number is a bit position: 2 gives 4, bicubic in swscale, and 9 gives
  // 512, Lanczos. Mode 6 is mapped to 1, fast bilinear.
  const int flags = mode == 6 ? 1 : mode >= 11 ? 1 << 11 : 1 << mode;
  const double param = mode == 2   ? VideoOptions.MpBicubicParam.load()
                       : mode == 3 ? VideoOptions.MXParam.load()
                       : mode == 7 ? VideoOptions.MpGaussParam.load()
                       : mode == 9 ? VideoOptions.MpLanczosParam.load()
                                   : 0;
  const int ri = VideoOptions.ResizeInterlace;
  // 0 never splits the picture into fields, 2 does so only when bit 0 of FInterlaceFlags is set,
  // and any other value always does.
  const bool fieldWise = ri != 0 && (ri != 2 || (FInterlaceFlags & 1));
  const bool keep = VideoOptions.MpKeepOrgRate;
  const std::uint32_t ax = FOrgPictAspectRatioX, ay = FOrgPictAspectRatioY;

  int w = FRealWidth, h = H;
  if (keep) {
    // The given aspect ratio counts only when both parts are set; otherwise the input's own sides
    // are used. At 16:9 a width of 720 gives 405, cut to 404 because the half-size chroma planes
    // need even sizes.
    const double a = ax && ay ? double(ax) / ay : double(FInWidth) / FInHeight;
    h = int(std::lround(FRealWidth / a));
    if (h % 2) --h;
    // A picture too tall for the output is fitted by height instead: 4:3 at width 1280 would need
    // 960 rows, so in an output of 720 it becomes 960 x 720.
    if (h > H && top >= 0) {
      h = H;
      w = int(std::lround(h * a));
      if (w % 2) --w;
    }
  }
  // The scaled picture stays inside the work picture and its margins.
  w = std::max(2, std::min(w, FRealWidth - std::abs(left) - std::abs(right)) & ~1);
  // Margins count by their size whatever their sign: 20 above and 20 below in 576 rows leave at
  // most 536. The result is even and at least 2.
  h = std::max(2, std::min(h, H - std::abs(top) - std::abs(bottom)) & ~1);
  FCalWidth = w, FCalHeight = h;
  // The rows left over are shared equally: a height of 404 in 576 without margins starts at row
  // 86.
  FScaleTMargin = std::max(0, (H - h - bottom - top) / 2);
  FScaleLMargin = std::max(0, (FRealWidth - w - right - left) / 2);
  // The right and bottom values are taken from the centred offsets, so they must be computed
  // before the left and top margins are added below.
  FScaleRMargin = FScaleLMargin + std::abs(right);
  FScaleBMargin = FScaleTMargin + std::abs(bottom);
  FScaleLMargin = (FScaleLMargin + std::abs(left)) & ~1;
  FScaleTMargin = (FScaleTMargin + std::abs(top)) & ~1;
  // Offset of the first scaled pixel: row 86 in a width of 720 gives 61920 for luma, and 43 * 360
  // = 15480 for chroma. Both start values were made even, so halving them for chroma is exact.
  FMpOutAddY = FScaleTMargin * W + FScaleLMargin;
  FMpOutAddUV = (FScaleTMargin / 2) * (W / 2) + FScaleLMargin / 2;

  const bool haveResizer = own ? FSimpleResize != nullptr : FPProcessor && FPProcessor->FSwsContext;
  // A missing resizer also counts as stale, which covers the first frame and a change between the
  // two kinds.
  const bool stale = flags != FOldResizeFlags || !haveResizer ||
                     int(keep) != FOldMpKeepOrgRate || VideoOptions.MpLumBlurParam != FOldLumBParam ||
                     VideoOptions.MpCromBlurParam != FOldCromBParam || VideoOptions.MpLumSharpenParam != FOldLumSParam ||
                     VideoOptions.MpCromSharpenParam != FOldCromSParam || FOutWidth != FOldOutWidth ||
                     VideoOptions.SmWarpHParam != FOldSmWarpHParam || VideoOptions.SmWarpVParam != FOldSmWarpVParam ||
                     int(fieldWise) != FOldResizeInterlace || ax != FOldPictAspectRatioX || ay != FOldPictAspectRatioY ||
                     w != FScaleW || h != FScaleH;
  if (stale) {
    FOldResizeFlags = flags;
    FOldMpSizeMode = FMpNewSizeMode;
    FOldMpKeepOrgRate = keep;
    FOldLumBParam = VideoOptions.MpLumBlurParam;
    FOldCromBParam = VideoOptions.MpCromBlurParam;
    FOldLumSParam = VideoOptions.MpLumSharpenParam;
    FOldCromSParam = VideoOptions.MpCromSharpenParam;
    FOldOutWidth = FOutWidth;
    FOldSmWarpHParam = VideoOptions.SmWarpHParam;
    FOldSmWarpVParam = VideoOptions.SmWarpVParam;
    FOldResizeInterlace = fieldWise;
    FOldPictAspectRatioX = ax;
    FOldPictAspectRatioY = ay;
    if (own) BuildSimpleResize(mode == 12, w, h, fieldWise);
    else {
      FreeSimpleResize();
      BuildScaler(flags, param, w, h, fieldWise);
    }
    const bool noMargins = !top && !bottom && !left && !right;
    // Painted only on a rebuild. It is skipped when there are no margins, the ratio is not kept
    // and the input is at least half the output width, such as 720 for 1440 or less.
    if (!(noMargins && 2 * FInWidth >= FRealWidth && !keep)) PaintMarginFrame(FInImage, FScaleLMargin, FScaleTMargin, w, h, 0);
  }
  if (own && FSimpleResize) {
    const int passes = fieldWise ? 2 : 1;
    // Field 1 starts one row down and both fields step over two rows: with rows of 720 bytes the
    // offsets are 0 and 720 and the pitch is 1440.
    for (int field = 0; field < passes; ++field) {
      TResizeFrame in, out;
      for (int p = 0; p < 3; ++p) {
        const int sw = p ? w16 / 2 : w16, dw = p ? W / 2 : W;
        in.plane[p] = (p == 0 ? FBeforeDSImage->y_plain : p == 1 ? FBeforeDSImage->u_plain : FBeforeDSImage->v_plain) +
                      field * sw;
        in.pitch[p] = sw * passes;
        // An odd width has one more chroma column, 719 giving 360. The output sizes were made
        // even, so they are simply halved.
        in.rowSize[p] = p ? (FInWidth + 1) / 2 : FInWidth;
        in.height[p] = (p ? (FInHeight + 1) / 2 : FInHeight) / passes;
        out.plane[p] = (p == 0 ? FInImage->y_plain + FMpOutAddY
                        : p == 1 ? FInImage->u_plain + FMpOutAddUV
                                 : FInImage->v_plain + FMpOutAddUV) +
                       field * dw;
        out.pitch[p] = dw * passes;
        out.rowSize[p] = p ? w / 2 : w;
        out.height[p] = (p ? h / 2 : h) / passes;
      }
      GetFrame_YV12(FSimpleResize, in, out);
    }
  } else if (FPProcessor && FPProcessor->FSwsContext && FPProcessor->sws_scale) {
    const int passes = fieldWise ? 2 : 1;
    for (int field = 0; field < passes; ++field) {
      const std::uint8_t* const in[3] = {FBeforeDSImage->y_plain + field * w16,
                                         FBeforeDSImage->u_plain + field * (w16 / 2),
                                         FBeforeDSImage->v_plain + field * (w16 / 2)};
      const std::int32_t inStride[3] = {w16 * passes, w16 / 2 * passes, w16 / 2 * passes};
      std::uint8_t* const out[3] = {FInImage->y_plain + FMpOutAddY + field * W,
                                    FInImage->u_plain + FMpOutAddUV + field * (W / 2),
                                    FInImage->v_plain + FMpOutAddUV + field * (W / 2)};
      const std::int32_t outStride[3] = {W * passes, W / 2 * passes, W / 2 * passes};
      // Each field goes in as one whole slice from row 0, with the same number of rows the context
      // was built for.
      FPProcessor->sws_scale(FPProcessor->FSwsContext, in, inStride, 0, FInHeight / passes, out, outStride);
    }
  }
  // Runs after both fields are in place, so it works on the complete output picture.
  AfterDoubleSampling(FInImage, FRealWidth);
}
