#pragma once
// What the video decoder sees of the video transform it pairs with: the aspect fields it writes
// and the call that takes a decoded picture straight into the transform's work picture.
#include <cstdint>
#include "platform/dshow/DShowTypes.h"

class TVideoTransform {
 public:
  virtual ~TVideoTransform() = default;
  // The transform's input pin, which the decoder's output must be connected to while paired.
  virtual IPin* TransformInputPin() = 0;
  virtual void ProcessInputPicture(std::uint8_t* y, std::uint8_t* u, std::uint8_t* v, int lumaStride,
                                   int chromaStride, REFERENCE_TIME start, REFERENCE_TIME stop) = 0;
  // Unpairs the transform from the decoder (the decoder drops the pairing on its side).
  virtual void UnpairDecoder() = 0;

  std::uint32_t FOrgPictAspectRatioX = 0, FOrgPictAspectRatioY = 0;
  std::uint32_t FPictAspectRatioX = 0, FPictAspectRatioY = 0;
  std::int32_t FExtentMode = 0;
};
