#include "player/ui/playback/ImageProcessor.h"

#include <cstdlib>
#include "platform/com/ComObject.h"
#include "video/picture/ColorConvert.h"
#include "video/picture/OverlayBlend.h"
#include "video/picture/OverlayMasks.h"
#include "foundation/utils/CaughtErrors.h"

namespace {

// A negative height: the rows are stored the other way up.
std::uint32_t Oriented(std::uint32_t code, int& height) {
  if (height >= 0) return code;
  height = -height;
  return code | csBottomUp;
}

TPictureRect SourceRect(const RECT& r) { return {int(r.left), int(r.top), int(r.right), int(r.bottom)}; }
TPictureRect PlacedRect(const RECT& r, int x, int y) { return {x, y, x + int(r.right - r.left), y + int(r.bottom - r.top)}; }

using TMaskMaker = std::uint8_t* (*)(std::uint8_t*, const std::uint8_t*, int, int);

class TYV12ImageProcessor final : public TComObject<TBCUnknown, IvyxYV12ImageProcessor> {
 public:
  TYV12ImageProcessor() : TComObject(QStringLiteral("YV12 image processor")) {}

  HRESULT CreateYV12(int width, int height, PYV12Image* picture) override {
    if (!picture) return E_POINTER;
    *picture = CreateYV12Image(width, std::abs(height), 0, 0);
    return *picture ? S_OK : S_FALSE;
  }
  HRESULT FreeYV12(PYV12Image* picture) override {
    if (picture) FreeYV12Image(*picture);
    return S_OK;
  }
  HRESULT CopyYV12(const TYV12Image* source, TYV12Image* destination) override {
    if (source && destination) CopyYV12Planes(source, destination, true, true, true);
    return S_OK;
  }
  HRESULT LoadRGB32(const void* bits, int width, int height, TYV12Image* picture) override {
    return Load(bits, width, height, picture, csBGRA32In, &MakeMaskFromBits32);
  }
  HRESULT LoadRGB24(const void* bits, int width, int height, TYV12Image* picture) override {
    return Load(bits, width, height, picture, csBGR24DIB, &MakeMaskFromBits24);
  }
  HRESULT LoadRGB565(const void* bits, int width, int height, TYV12Image* picture) override {
    return Load(bits, width, height, picture, csRGB565, &MakeMaskFromBits16);
  }
  HRESULT LoadRGB555(const void* bits, int width, int height, TYV12Image* picture) override {
    return Load(bits, width, height, picture, csRGB555, &MakeMaskFromBits16);
  }
  HRESULT SaveRGB32(const TYV12Image* picture, void* bits, int width, int height) override {
    return Save(picture, bits, width, height, csBGRA32);
  }
  HRESULT SaveRGB24(const TYV12Image* picture, void* bits, int width, int height) override {
    return Save(picture, bits, width, height, csBGR24);
  }
  HRESULT SaveRGB565(const TYV12Image* picture, void* bits, int width, int height) override {
    return Save(picture, bits, width, height, csRGB565);
  }
  HRESULT SaveRGB555(const TYV12Image* picture, void* bits, int width, int height) override {
    return Save(picture, bits, width, height, csRGB555);
  }
  HRESULT CopyRectTo(const TYV12Image* source, TYV12Image* destination, RECT rect, int x, int y) override {
    if (source && destination) CopyYV12Rect(source, destination, SourceRect(rect), PlacedRect(rect, x, y));
    return S_OK;
  }
  HRESULT BlendRectTo(const TYV12Image* source, TYV12Image* destination, RECT rect, int x, int y, int alpha) override {
    if (source && destination) BlendYV12Rect(source, destination, SourceRect(rect), PlacedRect(rect, x, y), alpha);
    return S_OK;
  }
  HRESULT MaskRectTo(const TYV12Image* source, TYV12Image* destination, RECT rect, int x, int y) override {
    if (source && destination) MaskCopyYV12Rect(source, destination, SourceRect(rect), PlacedRect(rect, x, y));
    return S_OK;
  }
  HRESULT DrawImageTo(TYV12Image* source, TYV12Image* destination, RECT rect, int x, int y, int alpha) override {
    if (source && destination) DrawYV12Image(source, destination, SourceRect(rect), PlacedRect(rect, x, y), alpha);
    return S_OK;
  }

 private:
  // A plug-in's bad picture must not take the frame down: failures are swallowed.
  static HRESULT Load(const void* bits, int width, int height, TYV12Image* picture, std::uint32_t code, TMaskMaker mask) {
    if (!bits || !picture) return S_OK;
    try {
      code = Oriented(code, height);
      const auto* source = static_cast<const std::uint8_t*>(bits);
      ConvertToYV12(picture, width, height, picture->Width, source, width, code);
      picture->YMask = mask(picture->YMask, source, width, height);
      picture->UVMask = MakeUVMask(picture->UVMask, picture->YMask, width, height, true);
      picture->OldAlpha = 0;
    } catch (...) {
      LogCaughtException(Q_FUNC_INFO);
    }
    return S_OK;
  }
  static HRESULT Save(const TYV12Image* picture, void* bits, int width, int height, std::uint32_t code) {
    if (!bits || !picture) return S_OK;
    try {
      code = Oriented(code, height);
      ConvertFromYV12(picture, false, width, height, picture->Width, static_cast<std::uint8_t*>(bits), width, code, 0);
    } catch (...) {
      LogCaughtException(Q_FUNC_INFO);
    }
    return S_OK;
  }
};

}  // namespace

ComPtr<IvyxYV12ImageProcessor> CreateYV12ImageProcessor() { return MakeComObject<IvyxYV12ImageProcessor, TYV12ImageProcessor>(); }
