#pragma once
// The short way between the system's video decoder and the video transform right after it: the
// decoder hands its planes straight to the transform instead of filling a sample, and the
// transform reads what it shows of the decoder. Each side knows the other only through these.
#include <QString>
#include <cstdint>
#include "foundation/bands/DeepPlanes.h"
#include "platform/com/Unknown.h"
#include "platform/win32/WinTypes.h"

struct IPin;

// To the main window, from the decoder or the transform: the picture aspect changed (wParam x,
// lParam y).
inline constexpr UINT MsgPictureAspect = 2424;

// The transform, as the decoder paired with it sees it.
class IDecodedPictureSink {
 public:
  virtual ~IDecodedPictureSink() = default;
  // The input pin the decoder's output must be connected to for the pairing to hold.
  virtual IPin* PictureSinkPin() = 0;
  // The decoder stops handing pictures over (it found itself connected elsewhere).
  virtual void PictureSourceGone() = 0;
  // The stream's picture aspect changed.
  virtual void PictureAspectChanged(std::uint32_t x, std::uint32_t y) = 0;
  // One decoded picture, YV12 planes (zero strides mean the picture width).
  virtual void TakeDecodedPicture(std::uint8_t* y, std::uint8_t* u, std::uint8_t* v, int lumaStride, int chromaStride,
                                  REFERENCE_TIME start, REFERENCE_TIME stop) = 0;
  // One decoded 4:2:0 picture of more than 8 bits a sample, brought to 8 bits by the sink as it
  // copies it into its own picture: the one pass and the one copy it needs.
  virtual void TakeDeepPicture(const TDeepPlanes& picture, REFERENCE_TIME start, REFERENCE_TIME stop) = 0;
};

// The quantiser table of the picture just decoded, for the post-processing that follows it.
struct TDecodedQuants {
  const void* table = nullptr;
  int dx = 0, dy = 0;  // in macroblocks; zero: from the picture's size
  int stride = 0;      // zero or less: dx
  int type = 0;
};

// The decoder, as the transform paired with it sees it; the transform asks its upstream filter
// for it when its input connects.
struct IDecodedPictureSource : IUnknown {
  static constexpr GUID iid = "{21C95511-B09F-4B41-A7B4-DDB74F06D84C}"_guid;
  // Pairs the decoder with a transform (nil unpairs).
  virtual void PairPictureSink(IDecodedPictureSink* sink) = 0;
  virtual void PictureAspect(std::uint32_t& x, std::uint32_t& y) = 0;
  // The table when the decoder keeps one for the last picture.
  virtual bool DecodedQuants(TDecodedQuants& quants) = 0;
  // For the information display: the input's four-character code, pictures and bytes so far.
  virtual QString InputFourCC() = 0;
  virtual std::int32_t PicturesDecoded() = 0;
  virtual std::int64_t InputBytes() = 0;
};
