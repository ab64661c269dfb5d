/*
 * Filters pictures with libpostproc, reading from a private copy and writing to the caller's
 * planes. Run first has the context and mode brought up to date, then copies and filters; RunPlane
 * dresses a single plane up as a 4:2:0 picture and goes through Run. The buffers, context and mode
 * are shared by the calls without a lock, so one object serves one thread at a time.
 */
#include "outside/pproc/PostprocPass.h"

#include <cstring>
extern "C" {
#include <libpostproc/postprocess.h>
}
#include "outside/pproc/PlaneCopy.h"

TPostprocPass::~TPostprocPass() {
  if (FMode) pp_free_mode(static_cast<pp_mode*>(FMode));
  if (FContext) pp_free_context(FContext);
}

// Makes the context anew when the size changes and the mode when its text changes. A creation that
// failed leaves a null pointer, so the next call tries again.
bool TPostprocPass::ready(int width, int height, const std::string& mode) {
  if (width < 16 || height < 16) return false;
  if (!FContext || width != FWidth || height != FHeight) {
    if (FContext) pp_free_context(FContext);
    FContext = pp_get_context(width, height, PP_FORMAT_420 | PP_CPU_CAPS_AUTO);
    FWidth = width, FHeight = height;
  }
  if (!FMode || mode != FModeText) {
    if (FMode) pp_free_mode(static_cast<pp_mode*>(FMode));
    FMode = pp_get_mode_by_name_and_quality(mode.c_str(), PP_QUALITY_MAX);
    FModeText = mode;
  }
  return FContext && FMode;
}

bool TPostprocPass::Run(std::uint8_t* const planes[3], const std::int32_t strides[3], int width, int height,
                        const std::string& mode, const std::int8_t* qp, int qpStride) {
  if (!ready(width, height, mode)) return false;
  const std::size_t luma = std::size_t(width) * std::size_t(height), chroma = std::size_t(width / 2) * std::size_t(height / 2);
  // The three planes lie packed in one buffer: 64x32 takes 2048 + 512 + 512 = 3072 bytes.
  FCopy.resize(luma + 2 * chroma);
  std::uint8_t* copy[3] = {FCopy.data(), FCopy.data() + luma, FCopy.data() + luma + chroma};
  const std::int32_t copyStrides[3] = {width, width / 2, width / 2};
  CopyPlanes420(planes, strides, copy, copyStrides, width, height);
  const std::uint8_t* src[3] = {copy[0], copy[1], copy[2]};
  std::uint8_t* dst[3] = {planes[0], planes[1], planes[2]};
  const int srcStrides[3] = {width, width / 2, width / 2};
  const int dstStrides[3] = {strides[0], strides[1], strides[2]};
  pp_postprocess(src, srcStrides, dst, dstStrides, width, height, qp, qp ? qpStride : 0,
                 static_cast<pp_mode*>(FMode), FContext, 0);
  return true;
}

bool TPostprocPass::RunPlane(std::uint8_t* plane, std::int32_t stride, int width, int height, const std::string& mode,
                             const std::int8_t* qp, int qpStride) {
  const std::size_t chroma = std::size_t(width / 2) * std::size_t(height / 2);
  // 128 is neutral chroma. Comparing the total size is enough, as a uniform fill does not depend
  // on the shape: 64x32 and 32x64 both need 1024 bytes.
  if (FGrey.size() != 2 * chroma) FGrey.assign(2 * chroma, 128);
  std::uint8_t* const planes[3] = {plane, FGrey.data(), FGrey.data() + chroma};
  const std::int32_t strides[3] = {stride, width / 2, width / 2};
  return Run(planes, strides, width, height, mode, qp, qpStride);
}
