#pragma once
// The picture routines the main window offers to video plug-ins: work pictures made, freed,
// copied, loaded from and saved to bitmaps, and drawn into each other. A negative height means a
// picture stored the other way up.
#include "platform/com/ComPtr.h"
#include "platform/com/Unknown.h"
#include "platform/win32/WinTypes.h"
#include "video/picture/YV12Image.h"

struct IvyxYV12ImageProcessor : IUnknown {
  static constexpr GUID iid = "{249F44BC-B8BF-411F-B047-D9C017DFECF2}"_guid;
  // 1 when no picture was made.
  virtual HRESULT CreateYV12(int width, int height, PYV12Image* picture) = 0;
  virtual HRESULT FreeYV12(PYV12Image* picture) = 0;
  virtual HRESULT CopyYV12(const TYV12Image* source, TYV12Image* destination) = 0;
  // Bitmaps into the picture, their masks keyed by the first pixel.
  virtual HRESULT LoadRGB32(const void* bits, int width, int height, TYV12Image* picture) = 0;
  virtual HRESULT LoadRGB24(const void* bits, int width, int height, TYV12Image* picture) = 0;
  virtual HRESULT LoadRGB565(const void* bits, int width, int height, TYV12Image* picture) = 0;
  virtual HRESULT LoadRGB555(const void* bits, int width, int height, TYV12Image* picture) = 0;
  virtual HRESULT SaveRGB32(const TYV12Image* picture, void* bits, int width, int height) = 0;
  virtual HRESULT SaveRGB24(const TYV12Image* picture, void* bits, int width, int height) = 0;
  virtual HRESULT SaveRGB565(const TYV12Image* picture, void* bits, int width, int height) = 0;
  virtual HRESULT SaveRGB555(const TYV12Image* picture, void* bits, int width, int height) = 0;
  // The destination starts at (x, y) and is as large as the source rectangle, clipped to both.
  virtual HRESULT CopyRectTo(const TYV12Image* source, TYV12Image* destination, RECT rect, int x, int y) = 0;
  virtual HRESULT BlendRectTo(const TYV12Image* source, TYV12Image* destination, RECT rect, int x, int y, int alpha) = 0;
  virtual HRESULT MaskRectTo(const TYV12Image* source, TYV12Image* destination, RECT rect, int x, int y) = 0;
  virtual HRESULT DrawImageTo(TYV12Image* source, TYV12Image* destination, RECT rect, int x, int y, int alpha) = 0;
};

ComPtr<IvyxYV12ImageProcessor> CreateYV12ImageProcessor();
