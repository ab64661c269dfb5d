/*
 * Converts a bitmap's pixels into a planar picture and then derives its masks, with creation going
 * through the same refill path as later updates.
 */
#include "video/picture/DIBPicture.h"

#include "video/picture/ColorConvert.h"
#include "video/picture/OverlayMasks.h"

void RefillYV12FromDIB(PYV12Image picture, const TFastDIB& dib, TDIBMasks masks) {
  if (!picture || dib.Empty() || picture->Width != dib.Width() || picture->Height != dib.Height()) return;
  ConvertToYV12(picture, dib.Width(), dib.Height(), picture->Width, reinterpret_cast<const std::uint8_t*>(dib.PBits()),
                dib.Width(), csBGRA32In);
  if (masks.Kind == TDIBMasks::None) return;
  // The old mask is handed in and the result stored back; the chroma mask below reads it, so it
  // comes first.
  picture->YMask = masks.Kind == TDIBMasks::Alpha ? MakeMaskFromDIBAlpha(picture->YMask, dib)
                                                   : MakeMaskFromDIB(picture->YMask, dib, masks.KeyColour);
  picture->UVMask = MakeUVMask(picture->UVMask, picture->YMask, dib.Width(), dib.Height(), masks.SmoothChroma);
  picture->OldAlpha = 0;
}

PYV12Image YV12FromDIB(const TFastDIB& dib, TDIBMasks masks) {
  if (dib.Empty()) return nullptr;
  PYV12Image picture = CreateYV12Image(dib.Width(), dib.Height(), 0, 0);
  // A null picture passes through untouched and is returned as null.
  RefillYV12FromDIB(picture, dib, masks);
  return picture;
}
