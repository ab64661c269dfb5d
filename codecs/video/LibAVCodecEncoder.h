#pragma once
// The video encoder wrapper over the general codec library: one of sixteen encoders by index,
// opened for a picture size, aspect, quality, input colour space, frame duration and FourCC,
// then one picture per call.
#include <QStringList>
#include <cstdint>
#include <vector>
#include "platform/win32/WinTypes.h"

class TLibavcodecEncoder {
 public:
  TLibavcodecEncoder();
  ~TLibavcodecEncoder();
  TLibavcodecEncoder(const TLibavcodecEncoder&) = delete;
  TLibavcodecEncoder& operator=(const TLibavcodecEncoder&) = delete;

  // ext: the output container's extension without the dot.
  bool Init(const QString& ext, const QString& dllName, int index, int width, int height, int arx, int ary, int quality,
            int csp, int timerate, int fourcc);
  // Planes of one picture (a packed one in yy alone); the bytes written to dst, 0 while the
  // encoder holds the picture. No picture (yy nil) gives what it still holds.
  int Encode(const std::uint8_t* yy, const std::uint8_t* uu, const std::uint8_t* vv, int stride, std::uint8_t* dst,
             int dstlen, bool& iskey);
  void Close();

  // The parameter block for entry index of the list; empty for an index outside it.
  static std::vector<std::uint32_t> EncodeBlock(const QString& ext, int index, int width, int height, int arx, int ary,
                                                int quality, int csp, int timerate, int fourcc);

  bool FOpened = false;
  std::uint32_t FCodecID = 0;
  void* FFilter = nullptr;
  QStringList FEncoder;  // the names; FCodecIds holds each one's codec id
  std::vector<std::uint32_t> FCodecIds;
  HMODULE FHan = nullptr;

 private:
  void* (*Codec_EncodeInit)(const std::uint32_t*) = nullptr;
  std::int32_t (*Codec_EncodeProcess)(void*, const std::uint8_t*, const std::uint8_t*, const std::uint8_t*, std::intptr_t,
                                      std::uint8_t*, std::intptr_t, std::int32_t*) = nullptr;
  void (*Codec_EncodeFree)(void*) = nullptr;
};
