#pragma once
// The run time's invalid-graphic exception, raised by the picture readers with their own text.
#include "platform/vcl/Stream.h"

class EInvalidGraphic : public Exception { using Exception::Exception; };

// Largest picture any reader here accepts: bounds the memory a hostile header can ask for.
constexpr std::int64_t MaxPicturePixels = std::int64_t(1) << 26;

inline bool PictureSizeAllowed(std::int64_t width, std::int64_t height) {
  return width > 0 && height > 0 && width <= 65535 && height <= 65535 && width * height <= MaxPicturePixels;
}
