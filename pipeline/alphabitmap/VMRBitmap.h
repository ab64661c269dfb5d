#pragma once
// A still picture (the logo, on-screen pictures) blended over the video by the renderer's mixer:
// VMR-7, VMR-9 and EVR. Nothing reaches the renderer before Draw. Used on the GUI thread only.
#include "foundation/graphics/FastDIB.h"
#include "platform/com/ComPtr.h"
#include "platform/dshow/Interfaces.h"
#include "platform/dshow/MixerBitmapInterfaces.h"
#include "platform/gfx/DirectDraw7.h"

// Creates the VMR-7 (when asked and possible) or else the VMR-9. A VMR-7 made with mixing gets
// three input streams. *filter is nil when neither could be made.
void CreateVMRFilter(bool useVMR7, bool mixing, IBaseFilter** filter);

class TVMRBitmap {
 public:
  // Ren: the renderer (kept); han: the video window. A VMR's connected inputs are taken down and
  // made again (a VMR-7 gets one stream more on the way).
  TVMRBitmap(IBaseFilter* Ren, HWND han);
  ~TVMRBitmap();
  TVMRBitmap(const TVMRBitmap&) = delete;
  TVMRBitmap& operator=(const TVMRBitmap&) = delete;

  // Takes the picture: its top-left pixel becomes the colour key, its canvas the device
  // context, and its pixels are copied into a new surface. The DIB must outlive later Draws
  // that send the device context.
  void LoadDIB(TFastDIB& DIb);
  // Sends the picture (or, with Disable, hides it). E_NOINTERFACE when the renderer has no
  // mixer bitmap that could take the request.
  HRESULT Draw(bool Disable);
  HRESULT DrawTo(float Left, float Top, float Right, float Bottom, float Alpha);
  // A VMR with more than one input, or an EVR.
  bool GetIsVMR() const;
  bool IsVMR() const { return GetIsVMR(); }

  float Alpha() const { return FVMRALPHABITMAP9.fAlpha; }
  void SetAlpha(float value) { FVMRALPHABITMAP9.fAlpha = value; }
  COLORREF ColorKey() const { return FVMRALPHABITMAP9.clrSrcKey; }
  void SetColorKey(COLORREF value) { FVMRALPHABITMAP9.clrSrcKey = value; }
  NORMALIZEDRECT Dest() const { return FVMRALPHABITMAP9.rDest; }
  void SetDest(const NORMALIZEDRECT& value) { FVMRALPHABITMAP9.rDest = value; }
  float DestLeft() const { return FVMRALPHABITMAP9.rDest.left; }
  void SetDestLeft(float value) { FVMRALPHABITMAP9.rDest.left = value; }
  float DestTop() const { return FVMRALPHABITMAP9.rDest.top; }
  void SetDestTop(float value) { FVMRALPHABITMAP9.rDest.top = value; }
  float DestRight() const { return FVMRALPHABITMAP9.rDest.right; }
  void SetDestRight(float value) { FVMRALPHABITMAP9.rDest.right = value; }
  float DestBottom() const { return FVMRALPHABITMAP9.rDest.bottom; }
  void SetDestBottom(float value) { FVMRALPHABITMAP9.rDest.bottom = value; }
  RECT Source() const { return FVMRALPHABITMAP9.rSrc; }
  void SetSource(const RECT& value) { FVMRALPHABITMAP9.rSrc = value; }
  bool UseDirectDrawFurface() const { return FUseDirectDrawFurface; }
  void SetUseDirectDrawFurface(bool value) { FUseDirectDrawFurface = value; }

  // For inspection: the input pins found at creation and whether the renderer is a VMR.
  int PinNum() const { return FPinNum; }
  bool RendererIsVMR() const { return FIsVMR; }

 private:
  void ReconnectInputs();
  void CreateDevices(HWND han);
  void CopyIntoSurface(TFastDIB& DIb, std::uint8_t* bits, std::int64_t pitch);
  HRESULT SendToVMR();

  VMR9AlphaBitmap FVMRALPHABITMAP9{};
  ComPtr<IBaseFilter> FRen;
  ComPtr<IVMRMixerBitmap> FVMRMixerBitmap;
  ComPtr<IVMRMixerBitmap9> FVMRMixerBitmap9;
  ComPtr<IDirect3D9> FDirect3D9;
  ComPtr<IDirect3DDevice9> FDirect3DDevice9;
  ComPtr<IDirect3DSurface9> FDirect3DSurface9;
  ComPtr<IDirectDraw7> FDirectDraw7;
  ComPtr<IDirectDrawSurface7> FDirectDrawSurface7;
  bool FUseDirectDrawFurface = true;
  std::int32_t FPinNum = 0;
  bool FIsVMR = false;
  ComPtr<IMFVideoMixerBitmap> FEVRMixerBitmap;
  MFVideoAlphaBitmap FEVRALPHABITMAP{};
  // The picture's device context, kept apart from the record so that a Draw that sent the
  // surface or hid the picture does not lose it.
  HDC FDC = nullptr;
  // The DirectDraw surface the record carries for a VMR-7 (its own record type has the slot).
  IDirectDrawSurface7* FRecordDDS7 = nullptr;
};
