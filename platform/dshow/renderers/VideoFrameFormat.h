#pragma once
// Uncompressed video frames as the video renderer receives them (RGB32, YV12, NV12, YUY2 in a
// VIDEOINFOHEADER or VIDEOINFOHEADER2) and their conversion to 32-bit RGB in software.
#include <QImage>
#include <cstddef>
#include <cstdint>
#include "platform/dshow/DShowTypes.h"
#include "platform/dshow/FormatBlocks.h"

struct TVideoFrameFormat {
  GUID subtype{};
  int width = 0;       // pixels per row in the buffer
  int height = 0;      // rows
  int stride = 0;      // bytes per row of the first plane
  bool bottomUp = false;  // RGB with a positive biHeight: the last row comes first
  int aspectX = 0;     // picture aspect ratio (0 when the format gives none)
  int aspectY = 0;
  RECT source{};       // rcSource of the format block (empty: the whole frame)
  REFERENCE_TIME avgTimePerFrame = 0;
  DWORD bitRate = 0;
  DWORD bitErrorRate = 0;

  // Bytes one frame needs.
  size_t FrameBytes() const;
  // The format of a media type, or false for a type the renderer does not draw.
  static bool FromMediaType(const AM_MEDIA_TYPE* pmt, TVideoFrameFormat* fmt);
};

// One frame as an RGB32 image (top row first); a null image when length is too short.
// YUV is BT.601 studio range, chroma repeated over the pixels it covers.
QImage ConvertVideoFrame(const TVideoFrameFormat& fmt, const uint8_t* data, size_t length);

// A picture as a 32-bit DIB: the header, and its rows bottom-up into bits (width x 4 bytes a row).
BITMAPINFOHEADER DIBHeaderOf(const QImage& picture);
void CopyRowsBottomUp(const QImage& picture, uint8_t* bits);

// The FourCC a surface keeps a frame's own layout in (YV12, NV12, YUY2), 0 for the RGB ones.
DWORD NativeSurfaceFourCC(const GUID& subtype);
// One frame into a locked surface of pitch bytes a row: in the frame's own layout when the surface
// has it (native), else converted to 32-bit RGB. False when the frame is shorter than its format.
bool WriteFrameIntoSurface(const TVideoFrameFormat& fmt, const uint8_t* data, size_t length, uint8_t* surface,
                           int pitch, bool native);
