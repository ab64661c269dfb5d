#pragma once
// The run time's invalid-graphic exception, raised by the picture readers with their own text.
#include "platform/vcl/Stream.h"

class EInvalidGraphic : public Exception { using Exception::Exception; };
// A picture whose header asks for more than the readers allow: refused before its pixels.
class EPictureTooLarge : public EInvalidGraphic { using EInvalidGraphic::EInvalidGraphic; };

// Largest picture any reader here accepts, more than any screen needs: bounds the memory a
// hostile header can ask for (256 MiB at 32 bits a pixel).
constexpr std::int64_t MaxPictureSide = 16384;
constexpr std::int64_t MaxPicturePixels = std::int64_t(1) << 26;
// The largest file such a picture needs: uncompressed at 32 bits, with headers and a palette.
constexpr std::int64_t MaxPictureFileBytes = MaxPicturePixels * 4 + (std::int64_t(64) << 10);

inline bool PictureSizeAllowed(std::int64_t width, std::int64_t height) {
  return width > 0 && height > 0 && width <= MaxPictureSide && height <= MaxPictureSide &&
         width * height <= MaxPicturePixels;
}
[[noreturn]] inline void RaisePictureTooLarge(std::int64_t width, std::int64_t height) {
  throw EPictureTooLarge(QStringLiteral("A picture of %1 x %2 pixels is too large").arg(width).arg(height));
}
