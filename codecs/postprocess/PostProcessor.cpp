#include "codecs/postprocess/PostProcessor.h"

#include "foundation/baseutils/BaseUtils.h"
#include "platform/win32/Library.h"

TPostProcessor::TPostProcessor(bool) {
  hDLL2 = LoadAppLibrary(QStringLiteral("libmplay.dll"));
  if (!hDLL2) return;
  BindProc(hDLL2, sws_getDefaultFilter, "sws_getDefaultFilter");
  BindProc(hDLL2, sws_freeFilter, "sws_freeFilter");
  BindProc(hDLL2, sws_getContext, "sws_getContext");
  BindProc(hDLL2, sws_scale, "sws_scale_ordered");
  if (!sws_scale) BindProc(hDLL2, sws_scale, "sws_scale");
  BindProc(hDLL2, sws_freeContext, "sws_freeContext");
  BindProc(hDLL2, MP3_Init, "MP3_Init");
  BindProc(hDLL2, MP3_DecodeFrame, "MP3_DecodeFrame");
  BindProc(hDLL2, MP3_Done, "MP3_Done");
}

TPostProcessor::~TPostProcessor() {
  try {
    if (FCspCvt && sws_freeContext) sws_freeContext(FCspCvt);
  } catch (...) {
  }
  if (hDLL2) FreeLibrary(hDLL2);
}

bool TPostProcessor::ConvertToYUV420(int width, int height, int srcFormat, const std::uint8_t* const src[],
                                     const std::int32_t srcStride[], std::uint8_t* const dst[],
                                     const std::int32_t dstStride[]) {
  if (!sws_getContext || !sws_scale || width <= 0 || height <= 0) return false;
  if (FCspCvt && (FCvtW != width || FCvtH != height || FCvtFormat != srcFormat)) {
    if (sws_freeContext) sws_freeContext(FCspCvt);
    FCspCvt = nullptr;
  }
  if (!FCspCvt) {
    TSwsParams params{};
    params.methodLuma.method = kSwsPoint;
    params.methodChroma.method = kSwsPoint;
    FCspCvt = sws_getContext(width, height, srcFormat, width, height, 0, kSwsPoint, nullptr, nullptr, nullptr, &params);
    if (!FCspCvt) return false;
    FCvtW = width;
    FCvtH = height;
    FCvtFormat = srcFormat;
  }
  return sws_scale(FCspCvt, src, srcStride, 0, height, dst, dstStride) > 0;
}
