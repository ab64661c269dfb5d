#pragma once
// The post-processing library binding: the entry points of "PProcDLL.dll" and "libmplay.dll",
// bound by name (each may be missing), and the colour-space context the video decoder converts
// through.
#include <cstdint>
#include <vector>
#include "codecs/postprocess/OutsideFilterRecords.h"
#include "codecs/postprocess/SwsTypes.h"
#include "codecs/postprocess/TomsMoComp.h"
#include "platform/win32/WinTypes.h"

// The post-processors' mode record (48 bytes, layout fixed).
struct TPPMode {
  std::int32_t lumMode, chromMode, error, minAllowedY, maxAllowedY;
  float maxClippedThreshold;
  std::int32_t maxTmpNoise[3];
  std::int32_t baseDcDiff, flatnessThreshold, forcedQuant;
};
static_assert(sizeof(TPPMode) == 48);

// The processor-feature mask (bit 0 MMX, 2 SSE, 4 3DNow!) as the post-processors' capability bits.
std::int32_t CPUFlagsToPPCaps(std::uint8_t flags);

class TPostProcessor {
 public:
  explicit TPostProcessor(bool usespp = false);
  ~TPostProcessor();
  TPostProcessor(const TPostProcessor&) = delete;
  TPostProcessor& operator=(const TPostProcessor&) = delete;

  // Converts a picture into planar 4:2:0 through FCspCvt, made anew whenever the size or the
  // source format changes. False when the scaler is missing or refuses the format.
  bool ConvertToYUV420(int width, int height, int srcFormat, const std::uint8_t* const src[],
                       const std::int32_t srcStride[], std::uint8_t* const dst[], const std::int32_t dstStride[]);

  static void PPModeDefault(TPPMode& ppMode);

  HMODULE hDLL1 = nullptr, hDLL2 = nullptr, hDLL3 = nullptr;
  void (*pp_postprocess)(const std::uint8_t* src[3], const std::int32_t srcStride[3], std::uint8_t* dst[3],
                         const std::int32_t dstStride[3], std::int32_t horizontalSize, std::int32_t verticalSize,
                         const std::int8_t* QP_store, std::int32_t QP_stride, TPPMode* mode, void* ppContext,
                         std::int32_t pict_type) = nullptr;
  void* (*pp_get_context)(std::int32_t width, std::int32_t height, std::int32_t cpuCaps) = nullptr;
  void (*pp_free_context)(void* context) = nullptr;
  // The second deblocker: in place, flags as the post-processor's (0x02/0x01 luma horizontal and
  // vertical, 0x20/0x10 chroma), the quantisers qpStride bytes a macroblock row; deringing one
  // plane at a time (chroma 1 for a half-size chroma plane).
  void (*nic_postprocess)(std::uint8_t* const planes[3], const std::int32_t strides[3], std::int32_t width,
                          std::int32_t height, const std::int8_t* qp, std::int32_t qpStride, std::int32_t flags) = nullptr;
  void (*nic_dering)(std::uint8_t* plane, std::int32_t stride, std::int32_t width, std::int32_t height,
                     const std::int8_t* qp, std::int32_t qpStride, std::int32_t chroma) = nullptr;
  void (*nic_setparamater)(std::int32_t h_thr, std::int32_t v_thr) = nullptr;
  void* Fppcontext = nullptr;
  void* FPPDeNosise = nullptr;
  void (*FInitMplayerFunc)(std::int32_t mmx, std::int32_t mmx2, std::int32_t _3dnow, std::int32_t _3dnowExt,
                           std::int32_t sse, std::int32_t sse2) = nullptr;
  TSwsContext* FSwsContext = nullptr;
  TSwsFilter* FSwsFilter = nullptr;
  // Entry points whose arguments their callers define; bound by name, nil when missing.
  TCreateTomsMoComp createI = nullptr;
  void* MP3_Alloc = nullptr;
  void* MP3_Ok = nullptr;
  void* MP3_Calc_frame_len = nullptr;
  void* MP3_Free = nullptr;
  void (*init_postproc)(TXVIDPostProc* tables) = nullptr;
  // In place over mbWidth x mbHeight macroblocks; luma rows stride bytes apart, chroma stride / 2.
  void (*image_postproc)(const TXVIDPostProc* tables, std::uint8_t* y, std::uint8_t* u, std::uint8_t* v,
                         std::int32_t stride, const std::int8_t* qp, std::int32_t qpStride, std::int32_t mbWidth,
                         std::int32_t mbHeight, std::int32_t flags) = nullptr;
  // The fast SPP and PP7 deblockers: opened with their parameters, then one picture at a time
  // from src into dst; qp 0 takes the quantiser table (qpStride bytes per macroblock row).
  void* (*fspp_open)(std::int32_t quality, std::int32_t qp, std::int32_t strength) = nullptr;
  void (*fspp_uninit)(void* handle) = nullptr;
  void (*fspp_put_image)(void* handle, const std::uint8_t* src[3], const std::int32_t srcStride[3], std::uint8_t* dst[3],
                         const std::int32_t dstStride[3], std::int32_t width, std::int32_t height, std::int32_t qp,
                         const std::int8_t* qpTable, std::int32_t qpStride) = nullptr;
  void* (*pp7_open)(std::int32_t qp, std::int32_t mode) = nullptr;
  void (*pp7_uninit)(void* handle) = nullptr;
  void (*pp7_put_image)(void* handle, const std::uint8_t* src[3], const std::int32_t srcStride[3], std::uint8_t* dst[3],
                        const std::int32_t dstStride[3], std::int32_t width, std::int32_t height, std::int32_t qp,
                        const std::int8_t* qpTable, std::int32_t qpStride) = nullptr;
  // Film grain on one plane: a generator per plane kind, made with its strength and switches.
  void* mp_noise_ = nullptr;
  void* (*mp_noise_init)(std::int32_t strength, std::int32_t uniform, std::int32_t temporal, std::int32_t quality,
                         std::int32_t averaged, std::int32_t pattern) = nullptr;
  void (*mp_noise_done)(void* generator) = nullptr;
  void (*mp_noise_process)(void* generator, const std::uint8_t* src, std::uint8_t* dst, std::int32_t srcStride,
                           std::int32_t dstStride, std::int32_t width, std::int32_t height) = nullptr;
  Tsws_getDefaultFilter sws_getDefaultFilter = nullptr;
  Tsws_freeFilter sws_freeFilter = nullptr;
  Tsws_getContext sws_getContext = nullptr;
  TSwsScaleProc sws_scale = nullptr;
  Tsws_freeContext sws_freeContext = nullptr;
  TSwsContext* FCspCvt = nullptr;
  // The motion-compensated deinterlacer, the settings it was made with, its history and the
  // number of the next picture.
  ITomsMoComp* FTomsMoComp = nullptr;
  std::int32_t FOldTomsMoSearchF = -1;
  bool FOldTomsMoVertF = false, FTomsMoInited = false;
  std::vector<std::uint8_t> FTomsY, FTomsU, FTomsV;
  std::int32_t FTomsFrame = 0;
  // The MPEG audio frame decoder of "libmplay.dll": a handle per stream (1: mono input), one
  // frame per call (bytes of 16-bit PCM written, -1 when the data holds no frame; flag -2
  // flushes), and its release.
  void* (*MP3_Init)(std::int32_t mono) = nullptr;
  std::int32_t (*MP3_DecodeFrame)(void* handle, const std::uint8_t* data, std::int32_t length, std::uint8_t* out,
                                  std::int32_t flag, std::int32_t* consumed) = nullptr;
  void (*MP3_Done)(void* handle) = nullptr;

 private:
  int FCvtW = 0, FCvtH = 0, FCvtFormat = -1;
};
