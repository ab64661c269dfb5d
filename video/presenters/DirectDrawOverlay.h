#pragma once
// The video transform's DirectDraw output: a primary surface clipped to the video window, a
// hardware overlay in a YUV format the transform can produce (double-buffered if possible) or,
// without one, an off-screen RGB surface in system memory; each picture copied in and shown at
// its window rectangle, and the parts of the window outside the picture painted.
#include "platform/com/ComPtr.h"
#include "platform/gfx/DirectDraw.h"

enum TDxPixelFormat : int {
  pfUnknown = 0, pfYUY2, pfRGB32, pfRGB24, pfRGB565, pfRGB555, pfYV12, pfNV12, pfIYUV, pfYVYU, pfUYVY
};

// The window colour the video area is painted with where the overlay must show.
inline constexpr std::uint32_t DirectDrawWindowColor = 0x000F000F;

// Where an overlay of a picture goes for a window rectangle: the hardware's stretch and alignment
// limits applied, the part off the screen cut from both rectangles. DstR is adjusted in place.
RECT PlaceOverlay(RECT& DstR, int pictureWidth, int pictureHeight, const DDCAPS& caps, int screenWidth, int screenHeight);

class TDirectDraw {
 public:
  TDirectDraw();
  ~TDirectDraw();
  TDirectDraw(const TDirectDraw&) = delete;
  TDirectDraw& operator=(const TDirectDraw&) = delete;

  void SetWindow(HWND Handle, int Width, int Height, bool YV12, bool NV12, bool IYUV, bool YUY2, bool UYVY,
                 bool YVYU);
  void Blt(RECT* DstR, const std::uint8_t* Buf, int len);
  void ClearBorder(const RECT* DstR, const RECT* TotalR, bool force);
  void InitPosition() { FOldRR = RECT{0, 0, 0, 0}; }
  void SetBoderColor(std::uint32_t col) { FBoderColor = (col & 0x00FF00) | (col & 0xFF) << 16 | (col >> 16 & 0xFF); }
  bool IsOverlay() const { return bool(FOverlaySurface); }
  std::uint32_t WinColor() const { return DirectDrawWindowColor; }

  ComPtr<IDirectDraw2> FDirectDraw;
  ComPtr<IDirectDrawSurface> FPrimarySurface, FBackSurface, FOverlaySurface;
  ComPtr<IDirectDrawClipper> FClipper;
  TDxPixelFormat FPixelFormat = pfUnknown;
  int FBitCount = 0;
  std::uint32_t FColorKey = DirectDrawWindowColor;
  std::uint32_t FBoderColor = 0;
  RECT FOldRR{0, 0, 0, 0};
  RECT FSrcRR{0, 0, 0, 0};
  void* FVideoMemory = nullptr;
  int FImageWidth = 0, FImageHeight = 0;
  bool FDoubleBuffer = false;
  int FStride = 0;
  RECT FClearR{0, 0, 0, 0};

 private:
  void ReleaseSurfaces();
  bool TryOverlay(bool flip, bool YV12, bool NV12, bool IYUV, bool YUY2, bool UYVY, bool YVYU, int width, int height);
  void MeasureColorKey();
  HMODULE FModule = nullptr;
};
