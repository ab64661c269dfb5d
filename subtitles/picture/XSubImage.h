#pragma once
// One DivX XSUB picture decoded into a 32-bit picture (BGRA, alpha 0 = transparent).
#include <cstdint>
#include <memory>
#include "foundation/graphics/FastDIB.h"
#include "platform/win32/WinTypes.h"

class TXSubImage {
 public:
  TXSubImage();
  ~TXSubImage();
  TXSubImage(const TXSubImage&) = delete;
  TXSubImage& operator=(const TXSubImage&) = delete;

  // lpData holds the picture (header, colours, bit stream) in length bytes.
  bool Decode(const std::uint8_t* lpData, int length);
  void GetPacketInfo(const std::uint8_t*, int) {}
  void Invalidate();

  std::unique_ptr<TFastDIB> FDib;
  int iLang = -1, iIdx = -1;
  std::int64_t FSubdelay = 0;
  RECT FSubRect{0, 0, 0, 0};
  RECT FImfRect{0, 0, 0, 0};  // (0, 0, padded width, height)
  RECT FOrgRect{0, 0, 0, 0};  // the picture in video coordinates
  std::uint32_t* FPBits = nullptr;

 private:
  int PeekBits(std::int64_t pos, int count) const;
  const std::uint8_t* FBits = nullptr;
  std::int64_t FBitCount = 0;
};
