#pragma once
// The uncompressed video types the video filters offer and take: their colour spaces, the output
// types built for a position of the offered list, the mapping of a type back to its colour space,
// a type's picture aspect and size, and comparing a type with a saved one.
#include <QString>
#include <cstdint>
#include <vector>
#include "platform/dshow/DShowTypes.h"
#include "platform/dshow/FormatBlocks.h"
#include "platform/dshow/MediaType.h"

class TOptionAreaKey;

// Colour spaces of the output. A "BF" member is its predecessor with BI_BITFIELDS.
enum TTransOutputMediaType : int {
  moUnknown = 0, moYUY2, moRGB32, moRGB32BF, moARGB32, moARGB32BF, moRGB24, moRGB24BF, moRGB565, moRGB565BF,
  moRGB555, moRGB555BF, moYV12, moIYUV, moYVYU, moUYVY, moNV12
};

inline bool IsRGBOutput(TTransOutputMediaType t) { return t >= moRGB32 && t <= moRGB555BF; }
// The colour space's name for the information panel ("RGB32", "YUY2", ...).
QString OutputTypeName(TTransOutputMediaType t);
// Bits per pixel of an output colour space (0 for moUnknown).
int OutputTypeBits(TTransOutputMediaType t);
// Bytes of one w x h picture of an output colour space, and the pixels its rows hold: YUV rows
// take whole pixel pairs and 4:2:0 a chroma row for an odd last row (VideoSampleLayout.h).
std::int64_t OutputPictureBytes(TTransOutputMediaType t, std::int32_t w, std::int32_t h);
std::int32_t OutputRowPixels(TTransOutputMediaType t, std::int32_t w);
// The colour-space code of the picture unit that writes an output type (0: none).
std::uint32_t OutputTypeCode(TTransOutputMediaType t);

// The offered colour spaces from the option area's "Output..." values, in their order; a list
// without any RGB entry gets `fallback` behind it.
std::vector<TTransOutputMediaType> ReadOutputColorSpaces(TOptionAreaKey& key, bool yv12Default,
                                                         const std::vector<TTransOutputMediaType>& fallback);

// The colour space of a video type (VIDEOINFOHEADER or VIDEOINFOHEADER2 with a bitmap header),
// and that header; VFW_E_TYPE_NOT_ACCEPTED for anything else.
HRESULT OutputTypeOfMediaType(const AM_MEDIA_TYPE* mt, TTransOutputMediaType& type, BITMAPINFOHEADER& bih);

// An offered output type: VIDEOINFOHEADER2 (112-byte block) or VIDEOINFOHEADER (88, or 100 with
// the colour masks of the bitfield types), picture biWidth x biHeight, rectangles rectW x rectH.
struct TVideoOutputTypeSpec {
  TTransOutputMediaType type = moUnknown;
  bool vih2 = false;
  std::int32_t biWidth = 0, biHeight = 0, rectWidth = 0, rectHeight = 0;
  std::uint32_t bitRate = 0, bitErrorRate = 0;
  std::int64_t avgTimePerFrame = 0;
  std::uint32_t aspectX = 0, aspectY = 0;  // 0: the rectangle's size
  std::uint32_t copyProtectFlags = 0;
};
HRESULT FillVideoOutputType(TBCMediaType* mt, const TVideoOutputTypeSpec& spec);

// A connected output's type edited for a new size: rectangles, bitmap size and image size;
// VIDEOINFOHEADER2 takes the aspect (1:1 when either part is 0). False without a bitmap header.
bool ResizeVideoOutputType(TBCMediaType& mt, std::int32_t w, std::int32_t h, std::uint32_t aspectX,
                           std::uint32_t aspectY);

// Equal flags (as truth values), sample size, format size and the three GUIDs, and the same
// first min(format size, 1024) format bytes as savedFormat.
bool IsEqualMediaTypeFormat(const AM_MEDIA_TYPE& saved, const AM_MEDIA_TYPE& candidate, const BYTE* savedFormat);

// Aspect from a VIDEOINFOHEADER2 or the MPEG sequence header, reduced; a result with a term
// below 2 is 0:0 (no aspect). Width and height from the bitmap or the sequence header.
void GetMediaTypeAspectRatio(const AM_MEDIA_TYPE& mt, std::uint32_t& aspectX, std::uint32_t& aspectY,
                             std::int32_t& height, std::int32_t& width);
