#pragma once
// The text rasterizer's interface as the post-processing library exports it: a context records
// the outline of GDI text drawn into a DC between begin and end (at 64 times the size: path
// units are 1/64 pixel), scan-converts it, widens it into a border, rasterizes both at an
// eighth-pixel offset (optionally blurred) and draws them with a colour word onto 32- or 24-bit
// pixels. Colour words are 0xAARRGGBB with AA the opacity (255 opaque); on 32-bit targets the
// fourth byte is the transparency of premultiplied pixels (0xFF000000 is fully transparent).
#include "platform/win32/WinTypes.h"

struct TRasSurface {
  int Type = 1;
  int Width = 0, Height = 0;
  int Bpp = 32;
  int Pitch = 0;  // bytes per row
  void* Bits = nullptr;
};

using TCreateRasterizer = void* (*)();
using TFreeRasterizer = void (*)(void* context);
using TRasBeginPath = BOOL (*)(void* context, HDC dc);
using TRasEndPath = BOOL (*)(void* context, HDC dc);
using TRasPartialBeginPath = BOOL (*)(void* context, HDC dc, BOOL clearPath);
using TRasPartialEndPath = BOOL (*)(void* context, HDC dc, LONG dx, LONG dy);
using TRasScanConvert = BOOL (*)(void* context);
// Widens by r eighths of a pixel on each side.
using TRasCreateWidenedRegion = BOOL (*)(void* context, int r);
using TRasDeleteOutlines = void (*)(void* context);
// xsub, ysub: eighths of a pixel (0..7); boxBlur: passes of a 3x3 box; gaussianBlur: sigma in pixels.
using TRasRasterize = BOOL (*)(void* context, int xsub, int ysub, int boxBlur, double gaussianBlur);
// Draws at (x, y) in eighths of a pixel; colours: the colour word, then 0xFFFFFFFF. body and
// border: the body alone, the border less the body, or both as one. bounds receives the pixels
// drawn; alphaMask (nil for none) is one byte per target pixel multiplying the coverage.
using TRasDraw = BOOL (*)(const TRasSurface* surface, BOOL sse2, void* context, RECT* bounds, const RECT* clip,
                          const BYTE* alphaMask, int x, int y, const DWORD* colours, BOOL body, BOOL border);
// Scales by sx and sy percent about (orgX, orgY) (path units); the three angles are degrees.
using TRasTransform = BOOL (*)(void* context, LONG orgX, LONG orgY, double sx, double sy, double angleZ, double angleX,
                               double angleY);
