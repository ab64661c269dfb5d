#pragma once
// The video transform's two effect stages: post-processing (deinterlacing, deblocking and
// deringing through the post-processing library, with a quantiser table) and the base stage
// (DScaler plug-ins, levels, kernels, motion blur, picture properties, sharpeners, blur,
// denoise, 3-D denoise, plane offsets, film grain). Every kernel effect swaps planes between the
// picture and a previous-frame buffer and writes its result back into the picture, so nothing
// is copied between effects. Runs on the streaming thread under the transform's frame lock.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>
#include "codecs/link/DecodedPictureLink.h"
#include "codecs/postprocess/PostProcessor.h"
#include "platform/win32/Library.h"
#include "video/picture/Denoise3D.h"
#include "video/picture/EnhanceVideoFilter.h"
#include "video/picture/LevelsFilter.h"
#include "video/picture/PlaneEffects.h"
#include "video/picture/Warpsharp.h"
#include "video/picture/YV12Image.h"
#include "video/transform/VideoFilterSnapshot.h"


inline void SwapAllPlanes(PYV12Image a, PYV12Image b) { SwapYV12Planes(a, b, true, true, true); }

// What one frame's stages need of the transform.
struct TEffectFrameContext {
  TPostProcessor* binding = nullptr;  // the post-processing library (nil: its steps are skipped)
  IDecodedPictureSource* decoder = nullptr;  // the system's own decoder, when linked
  const TXVIDPostProc* xvid = nullptr;  // the XviD post-processor's tables
  int realWidth = 0;                  // the visible width of the work picture
  class TVideoTransformHost* host = nullptr;  // the main window's video plug-ins (nil: none)
};

inline constexpr int kQuantRows = 192, kQuantColumns = 256;

// A decoder's quantiser table (dx x dy macroblocks, stride bytes a row; type 1 is MPEG-2's
// doubled scale) into the post-processor's two tables, at strength / 256.
void FillDecoderQuantTables(const std::int8_t* table, int dx, int dy, int stride, int type, int strength,
                            std::array<std::int8_t, kQuantRows * kQuantColumns + 1>& q1,
                            std::array<std::int8_t, kQuantRows * kQuantColumns + 1>& q2);

class TVideoEffectChain {
 public:
  TVideoEffectChain();
  ~TVideoEffectChain();
  TVideoEffectChain(const TVideoEffectChain&) = delete;
  TVideoEffectChain& operator=(const TVideoEffectChain&) = delete;

  // Before the resize stage (only when it runs), then on the final work picture.
  void BeforeDoubleSampling(PYV12Image image, int eWidth, bool afterDSImage, const TEffectFrameContext& ctx);
  void AfterDoubleSampling(PYV12Image image, int eWidth, const TEffectFrameContext& ctx);
  void ProcessVideoFilter(PYV12Image oldImg, PYV12Image newImg, int aWidth);
  void ProcessBaseVideoFilter(PYV12Image oldImg, PYV12Image newImg, int aWidth);

  // The previous-frame buffers and the motion-blur history (the transform's picture release).
  void FreePictures();
  // Every outside context (the transform's close).
  void CloseContexts();

  // What the post-processing step last computed: its flags and the quantiser tables.
  std::int32_t FPPFlags = 0;
  bool FQuantTableIsReal = false;
  std::array<std::int8_t, kQuantRows * kQuantColumns + 1> FQuantValue1{}, FQuantValue2{};

 private:
  // The fast SPP and PP7 deblockers: their handles and the parameters they were opened with.
  struct TOutsideDeblocker {
    void* handle = nullptr;
    std::array<std::int32_t, 3> params{-1, -1, -1};
  };
  TOutsideDeblocker FFastSPP, FPP7;

  bool anyEffect() const;
  void ensureBuffer(PYV12Image& buffer, const TYV12Image* image);
  int ensurePPContexts(int width, int height);
  void fillQuantTable(int width, int height);
  void postprocess(TPPMode& mode, PYV12Image from, PYV12Image to, const std::int8_t* qp, void* context, int state);
  void deinterlace(PYV12Image oldImg, PYV12Image newImg);
  void motionCompensatedDeinterlace(PYV12Image oldImg, PYV12Image newImg);
  void nicDeblock(PYV12Image image, std::int32_t flags);
  void xvidPostprocess(PYV12Image image);
  void libraryPostprocess(PYV12Image oldImg, PYV12Image newImg, std::int32_t flags);
  using TDeblockerPut = decltype(TPostProcessor::fspp_put_image);
  void runDeblocker(TOutsideDeblocker& d, const std::array<std::int32_t, 3>& params, const std::function<void*()>& open,
                    void (*uninit)(void*), TDeblockerPut put, int qp, PYV12Image oldImg, PYV12Image newImg);
  void fastSpp(PYV12Image oldImg, PYV12Image newImg);
  void pp7(PYV12Image oldImg, PYV12Image newImg);
  void dscaler(PYV12Image newImg);
  void motionBlur(PYV12Image image);
  void pictureProperties(PYV12Image oldImg, PYV12Image newImg);
  void sharpen(PYV12Image oldImg, PYV12Image newImg, int aWidth);
  void warpSharpen(PYV12Image oldImg, PYV12Image newImg);
  void planeOffsets(PYV12Image image, int aWidth);
  void filmGrain(PYV12Image oldImg, PYV12Image newImg);
  void kernel(TPlaneKernel k, PYV12Image oldImg, PYV12Image newImg, bool y, bool uv, bool restore);
  void freeNoise();

  TVideoFilterSnapshot FOptions;
  TEffectFrameContext FCtx;
  bool FExecuteVideoFilter = false, FExecuteBaseFilter = false;
  bool FSnapshotTaken = false;  // the frame's options were read before the resize stage
  PYV12Image FBeforeVideoOldBuf = nullptr, FAfterVideoOldBuf = nullptr;
  std::int32_t FOldQuantValue = -1;
  std::int32_t FOldPPWidth = -1, FOldPPHeight = -1;
  std::vector<std::uint8_t> FYUY2DScalerInput, FYUY2DScalerOutput;
  PYV12Image FMBlurPrev = nullptr, FMBlurSpare = nullptr;
  int FMBlurFrames = 0;  // pictures of the ten-picture history made so far
  std::unique_ptr<TEnhanceVideoFilter> FEhnVFilter;
  std::unique_ptr<TimgFilterWarpsharp> FFilterWarpsharp;
  std::unique_ptr<TDenoise3D> FDenoise3D;
  int FDenoiseWidth = 0, FDenoiseHeight = 0;
  void* FYNoiseFilterParam = nullptr;
  void* FUVNoiseFilterParam = nullptr;
  std::int32_t FOldNoiseValue = -1;
  bool FOldColorNoise = false, FOldParternNoise = false;
  TPostProcessor* FNoiseBinding = nullptr;  // the binding that made the generators
  TPostProcessor* FPPBinding = nullptr;     // the binding that made the contexts
  TLevelsFilter FLevels;
  TGammaTables FGamma;
  TAutoLevelState FAutoLevel;
};
