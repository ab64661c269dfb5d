#pragma once
// What a video renderer's mixer offers for blending a still picture over the video: the
// VMR-7 and VMR-9 mixer bitmap, the VMR stream configuration and the EVR mixer bitmap reached
// through IMFGetService. The records carry either a device context or a surface (see
// platform/gfx/DirectDraw7.h) holding the picture.
#include "platform/com/Unknown.h"
#include "platform/win32/WinTypes.h"

class QImage;
struct IDirect3DSurface9;
struct IDirectDrawSurface7;

// A device context here is the QImage that a canvas paints on.
inline HDC DCFromImage(QImage* image) { return reinterpret_cast<HDC>(image); }
inline QImage* ImageFromDC(HDC dc) { return reinterpret_cast<QImage*>(dc); }

struct NORMALIZEDRECT {
  float left, top, right, bottom;
};
using VMR9NormalizedRect = NORMALIZEDRECT;
using MFVideoNormalizedRect = NORMALIZEDRECT;

// VMRALPHABITMAP / VMR9AlphaBitmap flags.
constexpr DWORD VMRBITMAP_DISABLE = 0x01;
constexpr DWORD VMRBITMAP_HDC = 0x02;
constexpr DWORD VMRBITMAP_ENTIREDDS = 0x04;
constexpr DWORD VMRBITMAP_SRCCOLORKEY = 0x08;
constexpr DWORD VMRBITMAP_SRCRECT = 0x10;
constexpr DWORD VMR9AlphaBitmap_Disable = 0x01;
constexpr DWORD VMR9AlphaBitmap_hDC = 0x02;
constexpr DWORD VMR9AlphaBitmap_EntireDDS = 0x04;
constexpr DWORD VMR9AlphaBitmap_SrcColorKey = 0x08;
constexpr DWORD VMR9AlphaBitmap_SrcRect = 0x10;
constexpr DWORD VMR9AlphaBitmap_FilterMode = 0x20;
// Mixer filter mode.
constexpr DWORD MixerPref9_BiLinearFiltering = 0x10;

struct VMRALPHABITMAP {
  DWORD dwFlags;
  HDC hdc;
  IDirectDrawSurface7* pDDS;
  RECT rSrc;
  NORMALIZEDRECT rDest;
  FLOAT fAlpha;
  COLORREF clrSrcKey;
};

struct VMR9AlphaBitmap {
  DWORD dwFlags;
  HDC hdc;
  IDirect3DSurface9* pDDS;
  RECT rSrc;
  VMR9NormalizedRect rDest;
  FLOAT fAlpha;
  COLORREF clrSrcKey;
  DWORD dwFilterMode;
};

// MFVideoAlphaBitmapParams flags.
constexpr DWORD MFVideoAlphaBitmap_EntireDDS = 0x01;
constexpr DWORD MFVideoAlphaBitmap_SrcColorKey = 0x02;
constexpr DWORD MFVideoAlphaBitmap_SrcRect = 0x04;
constexpr DWORD MFVideoAlphaBitmap_DestRect = 0x08;
constexpr DWORD MFVideoAlphaBitmap_FilterMode = 0x10;
constexpr DWORD MFVideoAlphaBitmap_Alpha = 0x20;

struct MFVideoAlphaBitmapParams {
  DWORD dwFlags;
  COLORREF clrSrcKey;
  RECT rcSrc;
  MFVideoNormalizedRect nrcDest;
  FLOAT fAlpha;
  DWORD dwFilterMode;
};

struct MFVideoAlphaBitmap {
  BOOL GetBitmapFromDC;  // true: bitmap.hdc, false: bitmap.pDDS
  union {
    HDC hdc;
    IDirect3DSurface9* pDDS;
  } bitmap;
  MFVideoAlphaBitmapParams params;
};

struct IVMRMixerBitmap : IUnknown {
  static constexpr GUID iid = "{1E673275-0257-40AA-AF20-7C608D4A0428}"_guid;
  virtual HRESULT SetAlphaBitmap(const VMRALPHABITMAP* pBmpParms) = 0;
  // Changes the placement, alpha, key and visibility; the picture itself stays.
  virtual HRESULT UpdateAlphaBitmapParameters(const VMRALPHABITMAP* pBmpParms) = 0;
  virtual HRESULT GetAlphaBitmapParameters(VMRALPHABITMAP* pBmpParms) = 0;
};

struct IVMRMixerBitmap9 : IUnknown {
  static constexpr GUID iid = "{CED175E5-1935-4820-81BD-FF6AD00C9108}"_guid;
  virtual HRESULT SetAlphaBitmap(const VMR9AlphaBitmap* pBmpParms) = 0;
  virtual HRESULT UpdateAlphaBitmapParameters(const VMR9AlphaBitmap* pBmpParms) = 0;
  virtual HRESULT GetAlphaBitmapParameters(VMR9AlphaBitmap* pBmpParms) = 0;
};

struct IVMRFilterConfig : IUnknown {
  static constexpr GUID iid = "{9E5530C5-7034-48B4-BB46-0B8A6EFC8E36}"_guid;
  virtual HRESULT SetNumberOfStreams(DWORD dwMaxStreams) = 0;
  virtual HRESULT GetNumberOfStreams(DWORD* pdwMaxStreams) = 0;
  virtual HRESULT SetRenderingMode(DWORD Mode) = 0;
  virtual HRESULT GetRenderingMode(DWORD* pMode) = 0;
};

// Rendering modes of the VMR-9.
constexpr DWORD VMR9Mode_Windowed = 0x1, VMR9Mode_Windowless = 0x2, VMR9Mode_Renderless = 0x4;

struct IVMRFilterConfig9 : IUnknown {
  static constexpr GUID iid = "{5A804648-4F66-4867-9C43-4F5C822CF1B8}"_guid;
  virtual HRESULT SetNumberOfStreams(DWORD dwMaxStreams) = 0;
  virtual HRESULT GetNumberOfStreams(DWORD* pdwMaxStreams) = 0;
  // Renderless: the frames go to the allocator-presenter advised through
  // IVMRSurfaceAllocatorNotify9. Only before the input connects.
  virtual HRESULT SetRenderingMode(DWORD Mode) = 0;
  virtual HRESULT GetRenderingMode(DWORD* pMode) = 0;
};

struct IMFGetService : IUnknown {
  static constexpr GUID iid = "{FA993888-4383-415A-A930-DD472A8CF6F7}"_guid;
  virtual HRESULT GetService(REFGUID guidService, REFIID riid, void** ppvObject) = 0;
};

struct IMFVideoMixerBitmap : IUnknown {
  static constexpr GUID iid = "{814C7B20-0FDB-4EEC-AF8F-F957C8F69EDC}"_guid;
  virtual HRESULT SetAlphaBitmap(const MFVideoAlphaBitmap* pBmpParms) = 0;
  // Removes the picture.
  virtual HRESULT ClearAlphaBitmap() = 0;
  // Only the parameters named by the record's flags change.
  virtual HRESULT UpdateAlphaBitmapParameters(const MFVideoAlphaBitmapParams* pBmpParms) = 0;
  virtual HRESULT GetAlphaBitmapParameters(MFVideoAlphaBitmapParams* pBmpParms) = 0;
};

// The EVR mixer's service id.
inline constexpr GUID MR_VIDEO_MIXER_SERVICE = "{073CD2FC-6CF4-40B7-8859-E89552C841F8}"_guid;

// No picture has been set.
constexpr HRESULT MF_E_NOT_INITIALIZED = MakeHResult(0xC00D36B6);
// GetService for a service the object does not offer.
constexpr HRESULT MF_E_UNSUPPORTED_SERVICE = MakeHResult(0xC00D36BA);
