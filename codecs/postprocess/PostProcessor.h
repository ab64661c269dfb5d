#pragma once
// The post-processing library binding: the scaler entry points of "libmplay.dll", bound by name
// (each may be missing), and the colour-space context the video decoder converts through.
#include "codecs/postprocess/SwsTypes.h"
#include "platform/win32/WinTypes.h"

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

  HMODULE hDLL2 = nullptr;
  Tsws_getDefaultFilter sws_getDefaultFilter = nullptr;
  Tsws_freeFilter sws_freeFilter = nullptr;
  Tsws_getContext sws_getContext = nullptr;
  TSwsScaleProc sws_scale = nullptr;
  Tsws_freeContext sws_freeContext = nullptr;
  TSwsContext* FCspCvt = nullptr;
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
