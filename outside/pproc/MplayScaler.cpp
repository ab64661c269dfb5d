// The scaler entry points of libmplay: our own context record with a real libswscale context
// behind its leading fields.
#include <new>
extern "C" {
#include <libswscale/swscale.h>
}
#include "codecs/postprocess/SwsTypes.h"
#include "outside/pproc/PProcModules.h"
#include "platform/win32/Library.h"

namespace {

// Callers hold a pointer to the base record. The casts back to this type are valid only for
// records made by getContext below, so no other TSwsContext may be passed to the functions here.
struct TMplaySws : TSwsContext {
  SwsContext* sws = nullptr;
};

// Our flag numbering is libswscale's for the methods we know; anything else means bicubic.
int swsFlags(std::int32_t flags) {
  const int known = SWS_FAST_BILINEAR | SWS_BILINEAR | SWS_BICUBIC | SWS_X | SWS_POINT | SWS_AREA | SWS_BICUBLIN |
                    SWS_GAUSS | SWS_SINC | SWS_LANCZOS | SWS_SPLINE;
  // Everything but the method bits is dropped: SWS_LANCZOS | SWS_ACCURATE_RND becomes SWS_LANCZOS,
  // and 0 becomes SWS_BICUBIC.
  return (flags & known) ? (flags & known) : SWS_BICUBIC;
}

std::int32_t scale(TSwsContext* ctx, const std::uint8_t* const src[], const std::int32_t srcStride[],
                   std::int32_t srcSliceY, std::int32_t srcSliceH, std::uint8_t* const dst[],
                   const std::int32_t dstStride[]) {
  auto* c = static_cast<TMplaySws*>(ctx);
  if (!c || !c->sws) return 0;
  return sws_scale(c->sws, src, srcStride, srcSliceY, srcSliceH, dst, dstStride);
}

TSwsFilter* getDefaultFilter(float lumaGBlur, float chromaGBlur, float lumaSharpen, float chromaSharpen,
                                            float chromaHShift, float chromaVShift, std::int32_t verbose) {
  // The result is the library's own filter record under our type's name, and it belongs to the
  // caller until freeFilter, which casts it back.
  return reinterpret_cast<TSwsFilter*>(::sws_getDefaultFilter(lumaGBlur, chromaGBlur, lumaSharpen, chromaSharpen,
                                                              chromaHShift, chromaVShift, verbose));
}

void freeFilter(TSwsFilter* filter) { ::sws_freeFilter(reinterpret_cast<SwsFilter*>(filter)); }

TSwsContext* getContext(std::int32_t srcW, std::int32_t srcH, std::int32_t srcFormat, std::int32_t dstW,
                                       std::int32_t dstH, std::int32_t dstFormat, std::int32_t flags,
                                       TSwsFilter* srcFilter, TSwsFilter* dstFilter, const double* param,
                                       const TSwsParams* method) {
  // The method record, when given, names the algorithm and its parameter; the flags argument is
  // then the caller's own and not a method.
  double methodParam[2] = {SWS_PARAM_DEFAULT, SWS_PARAM_DEFAULT};
  if (method && method->methodLuma.method) {
    flags = method->methodLuma.method;
    // A parameter of 0 counts as not given and leaves the method's default in place. The caller's
    // param is replaced as a whole, so the second value is the default too. The local array may go
    // out of scope, as libswscale keeps the values and not the pointer.
    if (method->methodLuma.param[0] != 0) methodParam[0] = method->methodLuma.param[0];
    param = methodParam;
  }
  SwsContext* sws = ::sws_getContext(srcW, srcH, AVPixelFormat(srcFormat), dstW, dstH, AVPixelFormat(dstFormat),
                                     swsFlags(flags), reinterpret_cast<SwsFilter*>(srcFilter),
                                     reinterpret_cast<SwsFilter*>(dstFilter), param);
  if (!sws) return nullptr;
  // Without exceptions here a failed allocation can be noticed, and the library's context freed
  // before returning null.
  auto* c = new (std::nothrow) TMplaySws;
  if (!c) {
    sws_freeContext(sws);
    return nullptr;
  }
  c->av_class = sws_get_class();
  // Code that calls through the record's function pointer and code that uses the sws_scale export
  // thus reach the same function.
  c->swScale = &scale;
  c->srcW = srcW;
  c->srcH = srcH;
  c->dstH = dstH;
  // Chroma is taken as half size each way, rounded up so that an odd edge keeps its sample: a
  // width of 719 gives 360.
  c->chrSrcW = (srcW + 1) / 2;
  c->chrSrcH = (srcH + 1) / 2;
  c->chrDstW = (dstW + 1) / 2;
  c->chrDstH = (dstH + 1) / 2;
  // The source step for one output pixel, in 16.16 fixed point: 1280 to 640 gives 131072, which is
  // 2.0. The shift is done in 64 bits because a width of 32768 would already overflow 32. A zero
  // target gives 0 instead of a division by zero.
  c->lumXInc = dstW ? int((std::int64_t(srcW) << 16) / dstW) : 0;
  // Both chroma sizes are halved alike, so the ratio is that of luma.
  c->chrXInc = c->lumXInc;
  c->lumYInc = dstH ? int((std::int64_t(srcH) << 16) / dstH) : 0;
  c->chrYInc = c->lumYInc;
  c->dstFormat = dstFormat;
  c->srcFormat = srcFormat;
  // From here the record owns the library's context, and freeContext releases both.
  c->sws = sws;
  return c;
}

std::int32_t scaleExport(TSwsContext* ctx, const std::uint8_t* const src[], const std::int32_t srcStride[],
                                  std::int32_t srcSliceY, std::int32_t srcSliceH, std::uint8_t* const dst[],
                                  const std::int32_t dstStride[]) {
  return scale(ctx, src, srcStride, srcSliceY, srcSliceH, dst, dstStride);
}

void freeContext(TSwsContext* ctx) {
  auto* c = static_cast<TMplaySws*>(ctx);
  if (!c) return;
  ::sws_freeContext(c->sws);
  // Deleted as the type it was created with, not as the base record the caller holds.
  delete c;
}

}  // namespace

void AddMplayScalerExports(VirtualModuleExports& exports) {
  exports["sws_getDefaultFilter"] = ExportAddress(&getDefaultFilter);
  exports["sws_freeFilter"] = ExportAddress(&freeFilter);
  exports["sws_getContext"] = ExportAddress(&getContext);
  exports["sws_scale"] = ExportAddress(&scaleExport);
  exports["sws_freeContext"] = ExportAddress(&freeContext);
}
