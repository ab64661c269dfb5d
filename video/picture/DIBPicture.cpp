#include "video/picture/DIBPicture.h"

#include "video/picture/ColorConvert.h"
#include "video/picture/OverlayMasks.h"

void RefillYV12FromDIB(PYV12Image picture, const TFastDIB& dib, bool withMasks) {
  if (!picture || dib.Empty() || picture->Width != dib.Width() || picture->Height != dib.Height()) return;
  ConvertToYV12(picture, dib.Width(), dib.Height(), picture->Width, reinterpret_cast<const std::uint8_t*>(dib.PBits()),
                dib.Width(), csBGRA32In);
  if (!withMasks) return;
  picture->YMask = MakeMaskFromDIB(picture->YMask, dib, -1);
  picture->UVMask = MakeUVMask(picture->UVMask, picture->YMask, dib.Width(), dib.Height(), false);
  picture->OldAlpha = 0;
}

PYV12Image YV12FromDIB(const TFastDIB& dib, bool withMasks) {
  if (dib.Empty()) return nullptr;
  PYV12Image picture = CreateYV12Image(dib.Width(), dib.Height(), 0, 0);
  RefillYV12FromDIB(picture, dib, withMasks);
  return picture;
}
