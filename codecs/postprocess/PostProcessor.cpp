/*
 * Loads two libraries, binds their entry points by name and releases in the destructor what was
 * made through them. A missing library does not stop construction; callers have to test a function
 * pointer before using it, as ConvertToYUV420 does. That method keeps one scaler context in
 * FCspCvt between calls, so calls on the same object must not overlap.
 */
#include "codecs/postprocess/PostProcessor.h"

#include <utility>
#include "foundation/baseutils/BaseUtils.h"
#include "foundation/numeric/CpuFeatures.h"
#include "platform/win32/Library.h"

// Built unsigned because the MMX capability is the top bit, so the signed result is negative
// whenever MMX is present. Flags 5 (MMX and SSE) give 0x80000000 | 0x20000000 = 0xA0000000.
std::int32_t CPUFlagsToPPCaps(std::uint8_t flags) {
  std::uint32_t caps = 0;
  if (flags & 1) caps |= 0x80000000u;
  if (flags & 4) caps |= 0x20000000u;
  if (flags & 16) caps |= 0x40000000u;
  return std::int32_t(caps);
}

void TPostProcessor::PPModeDefault(TPPMode& m) {
  // Clears the whole record first, so lumMode, chromMode, error and forcedQuant stay 0 and the
  // caller has to choose the filters.
  m = TPPMode{};
  m.maxTmpNoise[0] = 700, m.maxTmpNoise[1] = 1500, m.maxTmpNoise[2] = 3000;
  m.maxAllowedY = 234;
  m.minAllowedY = 16;
  m.baseDcDiff = 32;
  m.flatnessThreshold = 39;
  m.maxClippedThreshold = 0.01f;
}

TPostProcessor::TPostProcessor(bool) {
  if ((hDLL1 = LoadAppLibrary(QStringLiteral("PProcDLL.dll")))) {
    BindProc(hDLL1, nic_postprocess, "nic_postprocess");
    BindProc(hDLL1, nic_dering, "nic_dering");
    BindProc(hDLL1, nic_setparamater, "nic_setparamater");
    BindProc(hDLL1, createI, "createI");
    for (auto [entry, name] : {std::pair{&MP3_Alloc, "MP3_Alloc"}, {&MP3_Ok, "MP3_Ok"},
                               {&MP3_Calc_frame_len, "MP3_Calc_frame_len"}, {&MP3_Free, "MP3_Free"}})
      *entry = reinterpret_cast<void*>(GetProcAddress(hDLL1, name));
    BindProc(hDLL1, init_postproc, "init_postproc");
    BindProc(hDLL1, image_postproc, "image_postproc");
  }
  hDLL2 = LoadAppLibrary(QStringLiteral("libmplay.dll"));
  if (!hDLL2) return;
  BindProc(hDLL2, pp_postprocess, "pp_postprocess");
  BindProc(hDLL2, pp_get_context, "pp_get_context");
  BindProc(hDLL2, pp_free_context, "pp_free_context");
  // Runs as soon as it is bound, so the library knows the processor's features before any other of
  // its functions is called.
  if (BindProc(hDLL2, FInitMplayerFunc, "init_mplayer"))
    FInitMplayerFunc(CpuHasMMX, CpuHasMMX2, CpuHas3DNow, CpuHas3DNowExt, CpuHasSSE, CpuHasSSE2);
  BindProc(hDLL2, sws_getDefaultFilter, "sws_getDefaultFilter");
  BindProc(hDLL2, sws_freeFilter, "sws_freeFilter");
  BindProc(hDLL2, sws_getContext, "sws_getContext");
  BindProc(hDLL2, sws_scale, "sws_scale_ordered");
  // The plain export serves only when "sws_scale_ordered" is missing; callers use the one pointer
  // either way.
  if (!sws_scale) BindProc(hDLL2, sws_scale, "sws_scale");
  BindProc(hDLL2, sws_freeContext, "sws_freeContext");
  BindProc(hDLL2, MP3_Init, "MP3_Init");
  BindProc(hDLL2, MP3_DecodeFrame, "MP3_DecodeFrame");
  BindProc(hDLL2, MP3_Done, "MP3_Done");
  mp_noise_ = reinterpret_cast<void*>(GetProcAddress(hDLL2, "mp_noise_"));
  BindProc(hDLL2, mp_noise_init, "mp_noise_init");
  BindProc(hDLL2, mp_noise_done, "mp_noise_done");
  BindProc(hDLL2, mp_noise_process, "mp_noise_process");
  BindProc(hDLL2, fspp_open, "fspp_open");
  BindProc(hDLL2, fspp_uninit, "fspp_uninit");
  BindProc(hDLL2, fspp_put_image, "fspp_put_image");
  BindProc(hDLL2, pp7_open, "pp7_open");
  BindProc(hDLL2, pp7_uninit, "pp7_uninit");
  BindProc(hDLL2, pp7_put_image, "pp7_put_image");
}

TPostProcessor::~TPostProcessor() {
  // All releases come before the FreeLibrary loop, because the functions they call live in those
  // libraries. Each tests its object and, where one is needed, the bound function, as either may
  // be null.
  GuardedOutsideCall([&] { if (FSwsFilter && sws_freeFilter) sws_freeFilter(FSwsFilter); });
  GuardedOutsideCall([&] { if (Fppcontext && pp_free_context) pp_free_context(Fppcontext); });
  GuardedOutsideCall([&] { if (FPPDeNosise && pp_free_context) pp_free_context(FPPDeNosise); });
  GuardedOutsideCall([&] { if (FSwsContext && sws_freeContext) sws_freeContext(FSwsContext); });
  GuardedOutsideCall([&] { if (FCspCvt && sws_freeContext) sws_freeContext(FCspCvt); });
  GuardedOutsideCall([&] { if (FTomsMoComp) FTomsMoComp->Release(); });
  FTomsMoComp = nullptr;
  for (HMODULE h : {hDLL1, hDLL2, hDLL3})
    if (h) FreeLibrary(h);
}

bool TPostProcessor::ConvertToYUV420(int width, int height, int srcFormat, const std::uint8_t* const src[],
                                     const std::int32_t srcStride[], std::uint8_t* const dst[],
                                     const std::int32_t dstStride[]) {
  if (!sws_getContext || !sws_scale || width <= 0 || height <= 0) return false;
  // Size and source format together form the cache key: going from 720 x 576 to 720 x 480, or to
  // another format at the same size, discards the context.
  if (FCspCvt && (FCvtW != width || FCvtH != height || FCvtFormat != srcFormat)) {
    if (sws_freeContext) sws_freeContext(FCspCvt);
    // Cleared at once, so a failed sws_getContext below leaves null instead of a freed pointer for
    // the next call or the destructor.
    FCspCvt = nullptr;
  }
  if (!FCspCvt) {
    TSwsParams params{};
    // Input and output have the same size, so nothing is scaled as a picture and point sampling is
    // chosen for both luma and chroma.
    params.methodLuma.method = kSwsPoint;
    params.methodChroma.method = kSwsPoint;
    FCspCvt = sws_getContext(width, height, srcFormat, width, height, 0, kSwsPoint, nullptr, nullptr, nullptr, &params);
    if (!FCspCvt) return false;
    // The key is stored only after success; after a failure FCspCvt is null and the next call
    // tries again.
    FCvtW = width;
    FCvtH = height;
    FCvtFormat = srcFormat;
  }
  // The picture goes in as one slice from row 0 to height. The scaler returns the number of rows
  // written, so 0 or a negative value counts as failure.
  return sws_scale(FCspCvt, src, srcStride, 0, height, dst, dstStride) > 0;
}
