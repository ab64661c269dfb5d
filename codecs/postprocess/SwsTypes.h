/*
 * Declares the scaler's parameter block, the leading fields of its context and the C
 * function-pointer types for its entry points. A context comes from a Tsws_getContext call, scales
 * through its own swScale pointer, which takes that same context as first argument, and ends with
 * Tsws_freeContext. Field order and widths are a binary contract with the library, so no field may
 * be moved, resized or inserted.
 */
#pragma once
// The scaler records of the post-processing library, as both sides see them.
#include <cstdint>

struct TSwsMethodParams {
  std::int32_t method;
  std::int32_t pad;
  double param[2];
};
struct TSwsParams {
  TSwsMethodParams methodLuma;
  TSwsMethodParams methodChroma;
};
// Each method record takes 4 + 4 + 2 * 8 = 24 bytes, and there are two. The explicit pad puts the
// doubles at offset 8, with no hidden gap before them.
static_assert(sizeof(TSwsParams) == 48);

struct TSwsContext;
using TSwsScaleProc = std::int32_t (*)(TSwsContext* ctx, const std::uint8_t* const src[], const std::int32_t srcStride[],
                                       std::int32_t srcSliceY, std::int32_t srcSliceH, std::uint8_t* const dst[],
                                       const std::int32_t dstStride[]);

// The leading fields callers read; the library keeps what it needs behind them.
struct TSwsContext {
  const void* av_class;
  TSwsScaleProc swScale;
  std::int32_t srcW, srcH, dstH;
  std::int32_t chrSrcW, chrSrcH, chrDstW, chrDstH;
  std::int32_t lumXInc, chrXInc, lumYInc, chrYInc;
  std::int32_t dstFormat, srcFormat;
};

struct TSwsFilter;

// Scaler flags in the library's numbering.
inline constexpr std::int32_t kSwsPoint = 16;

extern "C" {
using Tsws_getDefaultFilter = TSwsFilter* (*)(float lumaGBlur, float chromaGBlur, float lumaSharpen,
                                              float chromaSharpen, float chromaHShift, float chromaVShift,
                                              std::int32_t verbose);
using Tsws_freeFilter = void (*)(TSwsFilter* filter);
using Tsws_getContext = TSwsContext* (*)(std::int32_t srcW, std::int32_t srcH, std::int32_t srcFormat, std::int32_t dstW,
                                         std::int32_t dstH, std::int32_t dstFormat, std::int32_t flags,
                                         TSwsFilter* srcFilter, TSwsFilter* dstFilter, const double* param,
                                         const TSwsParams* params);
using Tsws_freeContext = void (*)(TSwsContext* ctx);
}
