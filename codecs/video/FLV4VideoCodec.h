/*
 * Declares a decoder object that keeps its library entry points, one decoder instance and the
 * buffers for upturned pictures private, so that callers work through the TBaseVideoCodec
 * overrides.
 */
#pragma once
// VP6 (Flash video and VP60/61/62) through an outside library with the FV_ entry points.
#include <vector>
#include "codecs/video/BaseVideoCodec.h"

class TFLV4VideoCodec : public TBaseVideoCodec {
 public:
  ~TFLV4VideoCodec() override;
  bool Init(const QString& dllName, std::uint32_t codecId, std::uint32_t avIdx, std::uint32_t avIdy, std::uint32_t fcc,
            const std::uint8_t* leadbytes, std::int32_t leadbytescnt, const AM_MEDIA_TYPE* mt, HWND wnd) override;
  HRESULT Decode(const std::uint8_t* src, std::uint32_t srcLen, IVideoDelever* trans, std::int64_t rtStart,
                 std::int64_t rtStop) override;
  bool OnSeek() override { return true; }

 private:
  bool flipped() const;

  GUID FSubType{};
  std::uint32_t FFCC = 0;
  void* FDec = nullptr;
  // Null until Init finds them in the library.
  void* (*FV_CreateDecoder)() = nullptr;
  void (*FV_DestroyDecoder)(void*) = nullptr;
  int (*FV_DecodePacket)(void*, const std::uint8_t*, int) = nullptr;
  int (*FV_GetYUV)(void*, std::uint8_t**, int*) = nullptr;
  int (*FV_GetImageSize)(void*, int*, int*) = nullptr;
  int (*FV_GetDisplaySize)(void*, int*, int*) = nullptr;
  // These only grow. After an upturned picture FPic points into them, so they must not be resized
  // before it is delivered.
  std::vector<std::uint8_t> FSrcY, FSrcU, FSrcV;
};
