#pragma once
// The still picture a video renderer's mixer blends over every frame (a logo, on-screen
// pictures), as the VMR-7, VMR-9 and EVR mixer bitmap records describe it. The pixels are copied
// when the picture is set, so the caller may reuse its device context or surface at once.
//
// Blend, per frame pixel d covered by the destination rectangle, with picture pixel s (nearest
// sample of the source rectangle, straight alpha A):
//   A' = 0 for a colour-keyed pixel, 255 for a picture without alpha (a device context or an
//        X8R8G8B8 surface), else A
//   w  = int(A' * alpha + 0.5)                       (alpha: the record's, 0..1)
//   out = (s * w + d * (255 - w) + 127) / 255        per colour channel, integer division
// The normalised destination rectangle covers frame columns round(left * width) up to (not
// including) round(right * width), and rows likewise.
#include <QImage>
#include <QMutex>
#include "platform/dshow/MixerBitmapInterfaces.h"

class TAlphaBitmapMixer {
 public:
  HRESULT Set(const VMRALPHABITMAP* p);
  HRESULT Set(const VMR9AlphaBitmap* p);
  HRESULT Set(const MFVideoAlphaBitmap* p);
  HRESULT Update(const VMRALPHABITMAP* p);
  HRESULT Update(const VMR9AlphaBitmap* p);
  HRESULT Update(const MFVideoAlphaBitmapParams* p);
  HRESULT Get(VMRALPHABITMAP* p) const;
  HRESULT Get(VMR9AlphaBitmap* p) const;
  HRESULT Get(MFVideoAlphaBitmapParams* p) const;
  void Clear();

  // The frame with the picture blended over it; the frame itself when nothing is shown.
  QImage Compose(const QImage& frame) const;

  // What one record asks for, in the same terms for the three record kinds.
  struct TRequest {
    bool disable = false;
    bool fromDC = false;
    HDC hdc = nullptr;
    IDirect3DSurface9* d3d = nullptr;
    IDirectDrawSurface7* dd = nullptr;
    bool setKey = false, useKey = false;
    COLORREF key = 0;
    bool setSource = false, useSource = false;
    RECT source{};
    bool setDest = false;
    NORMALIZEDRECT dest{0, 0, 1, 1};
    bool setAlpha = false;
    float alpha = 1.0f;
    bool setFilterMode = false;
    DWORD filterMode = 0;
  };

 private:
  HRESULT SetPicture(const TRequest& r);
  HRESULT UpdateParams(const TRequest& r);
  static HRESULT CheckParams(const TRequest& r);
  void ApplyParams(const TRequest& r);

  mutable QMutex FLock;
  QImage FPicture;  // ARGB32, straight alpha; null: no picture
  bool FHasAlpha = true;
  bool FHidden = false;
  bool FUseKey = false;
  COLORREF FKey = 0;  // 0x00BBGGRR
  bool FUseSource = false;
  RECT FSource{};
  NORMALIZEDRECT FDest{0, 0, 1, 1};
  float FAlpha = 1.0f;
  DWORD FFilterMode = 0;
};
