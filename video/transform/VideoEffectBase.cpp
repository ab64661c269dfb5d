// The base effect stage: each step runs when its switch is on, in the table's order.
#include <algorithm>
#include <cstring>
#include "foundation/pproc/PProcBindings.h"
#include "video/picture/ColorConvert.h"
#include "video/picture/OverlayBlend.h"
#include "video/picture/PictureUnit.h"
#include "video/tools/DScalerHost.h"
#include "video/transform/VideoEffectChain.h"

// The exchange hands the current picture to oldImg and gives newImg the scratch planes, so the
// kernel never overwrites its own input. The plane switches must agree in both calls: a plane
// exchanged but not filtered would show whatever the scratch plane held.
void TVideoEffectChain::kernel(TPlaneKernel k, PYV12Image oldImg, PYV12Image newImg, bool y, bool uv, bool restore) {
  SwapYV12Planes(oldImg, newImg, y, uv, uv);
  ApplyPlaneKernel(k, oldImg, newImg, y, uv, uv);
  if (restore) RestoreFilterBorders(oldImg, newImg, y, uv, uv, FCtx.realWidth);
}

void TVideoEffectChain::dscaler(PYV12Image img) {
  const int w = img->Width, h = img->Height;
  // Two bytes per pixel, with 20 rows beyond the picture: 720 x 576 takes 720 * 596 * 2 = 858240
  // bytes.
  const std::size_t bytes = std::size_t(w) * std::size_t(h + 20) * 2;
  // Made once per picture size.
  if (FYUY2DScalerInput.size() != bytes) {
    FYUY2DScalerInput.assign(bytes, 0);
    FYUY2DScalerOutput.assign(bytes, 0);
  }
  ConvertFromYV12(img, false, w, h, w, FYUY2DScalerInput.data(), w, csYUY2, 1);
  // The plug-ins get the real width, capped at the plane width, while w stays the line pitch. The
  // picture goes through the two buffers and back into img, so this step needs no plane exchange.
  ProcessDScalerPlugins(FYUY2DScalerInput.data(), FYUY2DScalerOutput.data(), std::min(FCtx.realWidth, w), w, h);
  ConvertToYV12(img, w, h, w, FYUY2DScalerOutput.data(), w, csYUY2);
}

void TVideoEffectChain::motionBlur(PYV12Image img) {
  // The ten-picture history blends the previous frame at half strength once it is full; only
  // the newest picture is kept, the other nine would all hold the same one.
  auto fits = [img](PYV12Image p) { return p && p->Width == img->Width && p->Height == img->Height; };
  // A change of size drops both pictures and restarts the count, so frames of different sizes are
  // never blended.
  if (!fits(FMBlurPrev) || !fits(FMBlurSpare)) {
    FreeYV12Image(FMBlurPrev);
    FreeYV12Image(FMBlurSpare);
    FMBlurPrev = CreateYV12Image(img->Width, img->Height, 0, 0);
    FMBlurSpare = CreateYV12Image(img->Width, img->Height, 0, 0);
    FMBlurFrames = 0;
  }
  ++FMBlurFrames;
  if (FMBlurFrames == 1) return;  // the first history picture is made black
  // The copy is taken before the blend, so the history holds the unblended picture and the blur
  // does not build up from frame to frame.
  CopyYV12Planes(img, FMBlurSpare, true, true, true);
  // Frames 2 to 10 are just stored. Frame 11 is the first to be blended, with frame 10.
  if (FMBlurFrames > 10) {
    const TPictureRect all{0, 0, img->Width, img->Height};
    BlendYV12Rect(FMBlurPrev, img, all, all, 128);
  }
  // The newest picture becomes the previous one, and the older one is overwritten on the next
  // frame.
  std::swap(FMBlurPrev, FMBlurSpare);
}

// Each step is skipped at its neutral setting (gain 128 with offset 0, gamma 100, hue 0 with
// saturation 64), which also saves the exchange. The luma steps exchange luma alone and the hue
// step chroma alone, because the planes a step leaves out must stay current in newImg. The channel
// gamma works on newImg directly.
void TVideoEffectChain::pictureProperties(PYV12Image oldImg, PYV12Image newImg) {
  const TVideoFilterSnapshot& o = FOptions;
  if (o.LumGain != 128 || o.LumOffset != 0) {
    SwapYV12Planes(oldImg, newImg, true, false, false);
    LumaGainOffset(oldImg, newImg, o.LumGain, o.LumOffset);
  }
  if (o.GammaCorrection != 100) {
    SwapYV12Planes(oldImg, newImg, true, false, false);
    FGamma.LumaGamma(oldImg, newImg, o.GammaCorrection);
  }
  if (o.HUE != 0 || o.Saturation != 64) {
    SwapYV12Planes(oldImg, newImg, false, true, true);
    HueSaturation(oldImg, newImg, o.HUE, o.Saturation);
  }
  if (o.GammaCorrectionR != 100 || o.GammaCorrectionG != 100 || o.GammaCorrectionB != 100)
    FGamma.ChannelGamma(newImg, o.GammaCorrectionR, o.GammaCorrectionG, o.GammaCorrectionB);
}

void TVideoEffectChain::sharpen(PYV12Image oldImg, PYV12Image newImg, int aWidth) {
  const TVideoFilterSnapshot& o = FOptions;
  const int mode = o.SharpenMode;
  // Modes 1 to 3 read oldImg and write newImg, so luma is exchanged first. Mode 4 works in newImg
  // itself, and modes above 4 do nothing; an exchange for those would bring the scratch luma into
  // the picture.
  if (mode >= 1 && mode <= 3) SwapYV12Planes(oldImg, newImg, true, false, false);
  switch (mode) {
    case 1: FEhnVFilter->ProcessXsharpen(oldImg, newImg, o.XSharpenStrength, o.XSharpenThreshold); break;
    case 2: FEhnVFilter->ProcessUnsharpen(oldImg, newImg, o.USharpenStrength, o.USharpenThreshold); break;
    case 3:
      FEhnVFilter->ProcessMsharpen(oldImg, newImg, o.MSharpenStrength, o.MSharpenThreshold, o.MsharpenHQ, o.MsharpenMask);
      break;
    case 4:
      // The routine is looked up at the first use of this mode and then kept in the filter object.
      if (!FEhnVFilter->getAsharp) {
        LoadPProcDLL();
        FEhnVFilter->getAsharp = reinterpret_cast<TGetAsharp>(PProcBindings().AsharpRoutine);
      }
      FEhnVFilter->ProcessAsharpen(newImg, aWidth, o.ASharpenStrength, o.ASharpenThreshold, o.ASharpenBlockFilter, o.AsharpenHQ);
      break;
    default: break;
  }
}

void TVideoEffectChain::warpSharpen(PYV12Image oldImg, PYV12Image newImg) {
  const TVideoFilterSnapshot& o = FOptions;
  if (!FFilterWarpsharp) FFilterWarpsharp = std::make_unique<TimgFilterWarpsharp>();
  const int w = newImg->Width, h = newImg->Height;
  // The adaptive filter writes all three planes, the plain one luma only, so each branch makes its
  // own exchange. Mode 1 without adaptive support falls through to the plain filter.
  if (o.WarSharpenMode == 1 && FFilterWarpsharp->HasAdaptive()) {
    SwapAllPlanes(oldImg, newImg);
    FFilterWarpsharp->awarpsharp(oldImg->y_plain, oldImg->u_plain, oldImg->v_plain, newImg->y_plain, newImg->u_plain,
                                 newImg->v_plain, o.AWarpsharpDepth, o.AWarpsharpThresh, o.AWarpsharpBlur,
                                 o.AwarpsharpCM, o.AwarpsharpBM, w, w, h);
    return;
  }
  SwapYV12Planes(oldImg, newImg, true, false, false);
  FFilterWarpsharp->warpsharp(oldImg->y_plain, newImg->y_plain, o.WarpsharpDepth, o.WarpsharpThreshold, w, w, h);
}

void TVideoEffectChain::planeOffsets(PYV12Image img, int aWidth) {
  const TVideoFilterSnapshot& o = FOptions;
  // Moves a plane by dx samples and dy rows and paints the uncovered strip with fill. Positive
  // values move right and down. The ranges overlap, hence memmove.
  auto shift = [](std::uint8_t* plane, int stride, int rows, int width, int dx, int dy, std::uint8_t fill) {
    width = std::min(width, stride);
    if (dx)
      for (int y = 0; y < rows; ++y) {
        std::uint8_t* r = plane + std::ptrdiff_t(y) * stride;
        // With width 8 and dx 3, samples 0 to 4 move to 3 to 7 and samples 0 to 2 are filled. A
        // shift beyond the width is capped, so the whole row is filled.
        const int n = std::min(std::abs(dx), width);
        if (dx > 0) {
          std::memmove(r + n, r, std::size_t(width - n));
          std::memset(r, fill, std::size_t(n));
        } else {
          std::memmove(r, r + n, std::size_t(width - n));
          std::memset(r + width - n, fill, std::size_t(n));
        }
      }
    if (dy) {
      // Capped in the same way: 10 rows with dy -12 give n = 10 and moved = 0, and the plane is
      // all fill. Whole strides are moved here, not just the visible width.
      const int n = std::min(std::abs(dy), rows);
      const std::size_t moved = std::size_t(rows - n) * std::size_t(stride);
      if (dy > 0) {
        std::memmove(plane + std::ptrdiff_t(n) * stride, plane, moved);
        std::memset(plane, fill, std::size_t(n) * std::size_t(stride));
      } else {
        std::memmove(plane, plane + std::ptrdiff_t(n) * stride, moved);
        std::memset(plane + moved, fill, std::size_t(n) * std::size_t(stride));
      }
    }
  };
  const int w = img->Width, h = img->Height;
  shift(img->y_plain, w, h, aWidth, o.LumOffsetX, o.LumOffsetY, 0);
  // Chroma has half the resolution, so an offset of 4 here moves the colour by 8 picture pixels.
  // The fill 128 is neutral chroma, and luma is filled with 0.
  shift(img->u_plain, w / 2, h / 2, aWidth / 2, o.ChromOffsetX, o.ChromOffsetY, 128);
  shift(img->v_plain, w / 2, h / 2, aWidth / 2, o.ChromOffsetX, o.ChromOffsetY, 128);
}

void TVideoEffectChain::filmGrain(PYV12Image oldImg, PYV12Image newImg) {
  TPostProcessor* b = FCtx.binding;
  const TVideoFilterSnapshot& o = FOptions;
  if (!b || !b->mp_noise_init || !b->mp_noise_process) return;
  // The noise contexts are built from these settings by one binding, so a change in either
  // discards both. freeNoise releases them through FNoiseBinding, the binding that made them, and
  // must run before that is replaced.
  if (FYNoiseFilterParam && (o.NoiseValue != FOldNoiseValue || o.ColorNoise != FOldColorNoise ||
                             o.NoisePattern != FOldParternNoise || FNoiseBinding != b))
    freeNoise();
  FOldNoiseValue = o.NoiseValue, FOldColorNoise = o.ColorNoise, FOldParternNoise = o.NoisePattern;
  auto make = [&] { return b->mp_noise_init(o.NoiseValue, 1, 1, 1, 0, o.NoisePattern ? 1 : 0); };
  if (!FYNoiseFilterParam) {
    FYNoiseFilterParam = make();
    FNoiseBinding = b;
  }
  const int w = newImg->Width, h = newImg->Height;
  try {
    SwapYV12Planes(oldImg, newImg, true, false, false);
    b->mp_noise_process(FYNoiseFilterParam, oldImg->y_plain, newImg->y_plain, w, w, w, h);
    if (o.ColorNoise) {
      // The chroma context is made when colour noise is first wanted, and both chroma planes share
      // it.
      if (!FUVNoiseFilterParam) FUVNoiseFilterParam = make();
      SwapYV12Planes(oldImg, newImg, false, true, true);
      b->mp_noise_process(FUVNoiseFilterParam, oldImg->u_plain, newImg->u_plain, w / 2, w / 2, w / 2, h / 2);
      b->mp_noise_process(FUVNoiseFilterParam, oldImg->v_plain, newImg->v_plain, w / 2, w / 2, w / 2, h / 2);
    }
  } catch (...) {
  }
}

// Throughout, newImg is the current picture and oldImg the scratch one. Steps that cannot work in
// place exchange the planes they are about to write and then read oldImg; the others take newImg
// alone. Every new step must keep to this, since the next one relies on finding its input in
// newImg. Both pictures must have the same size, because exchanged planes keep their own
// dimensions.
void TVideoEffectChain::ProcessBaseVideoFilter(PYV12Image oldImg, PYV12Image newImg, int aWidth) {
  if (!oldImg || !newImg || oldImg->Width != newImg->Width || oldImg->Height != newImg->Height) return;
  const TVideoFilterSnapshot& o = FOptions;
  if (o.UseDScalerFilter && DScalerFilterInUse()) dscaler(newImg);
  if (o.LevelControl)
    FLevels.Process(newImg, {o.LevelMode, o.AutoInLevel, o.LevelInMin, o.LevelInMax, o.LevelOutMin, o.LevelOutMax,
                             o.LevelGamma, o.FullLuma, o.OnlyLuma});
  if (o.ChangeLRFilter) MirrorPicture(newImg, aWidth);
  if (o.GrayScaleFilter) GrayScalePicture(newImg);
  if (o.InverseFilter) InvertPicture(newImg);
  if (o.AutoLevelFilter) AutoLevelPicture(newImg, FAutoLevel);
  if (o.MedianBlockFilter) MedianBlockPicture(newImg);
  if (o.MedianCrossFilter) MedianCrossPicture(newImg);
  if (o.MotionBlur) motionBlur(newImg);
  if (o.LowPassFilter) kernel(TPlaneKernel::LowPass, oldImg, newImg, true, true, true);
  if (o.HighPassFilter) kernel(TPlaneKernel::HighPass, oldImg, newImg, true, true, true);
  if (o.SharpenFilter) kernel(TPlaneKernel::Sharpen, oldImg, newImg, true, true, true);
  if (o.MeanFilterY) kernel(TPlaneKernel::Mean, oldImg, newImg, true, false, false);
  // The chroma mean is the sharpen formula on the chroma planes.
  if (o.MeanFilterUV) kernel(TPlaneKernel::Sharpen, oldImg, newImg, false, true, false);
  if (o.LaplaceFilter) kernel(TPlaneKernel::Laplace, oldImg, newImg, true, true, false);
  if (o.EdgeFindFilter) kernel(TPlaneKernel::EdgeFind, oldImg, newImg, true, true, false);
  if (o.EdgeEnhanceFilter) kernel(TPlaneKernel::EdgeEnhance, oldImg, newImg, true, true, true);
  if (o.ColorEmbossFilter) kernel(TPlaneKernel::ColorEmboss, oldImg, newImg, true, true, false);
  if (o.PictureProperty) pictureProperties(oldImg, newImg);
  if (o.SharpenMode >= 1) sharpen(oldImg, newImg, aWidth);
  if (o.UseWarSharpen) warpSharpen(oldImg, newImg);
  // A strength of 0 has to be caught before the exchange, as the blur is what fills the new luma
  // plane.
  if (o.Soften && o.BlurStrength > 0) {
    SwapYV12Planes(oldImg, newImg, true, false, false);
    FEhnVFilter->ProcessBlur(oldImg, newImg, o.BlurStrength);
  }
  if (o.Denoise && o.DenoiseVal > 0) {
    SwapYV12Planes(oldImg, newImg, true, false, false);
    FEhnVFilter->ProcessDeNoise(oldImg, newImg, o.DenoiseVal);
  }
  if (o.Denoise3DUse) {
    // A new picture size starts a new denoiser: its history has the size of its first picture.
    if (!FDenoise3D || FDenoiseWidth != newImg->Width || FDenoiseHeight != newImg->Height) {
      FDenoise3D = std::make_unique<TDenoise3D>();
      FDenoiseWidth = newImg->Width, FDenoiseHeight = newImg->Height;
    }
    SwapAllPlanes(oldImg, newImg);
    const int w = newImg->Width, h = newImg->Height;
    FDenoise3D->peocess(w, h, oldImg->y_plain, oldImg->u_plain, oldImg->v_plain, newImg->y_plain, newImg->u_plain,
                        newImg->v_plain, w, o.Denoise3DLum, o.Denoise3DCrom, o.Denoise3DTime, o.Denoise3DHQ);
  }
  if (o.ImageOffset) planeOffsets(newImg, aWidth);
  // The grain comes after the offsets, so it is not shifted with the picture and also covers the
  // filled strips.
  if (o.AddNoise) filmGrain(oldImg, newImg);
}
