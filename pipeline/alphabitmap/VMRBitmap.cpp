/*
 * Blends a still picture over the video through the mixer of a VMR-7, VMR-9 or EVR. The
 * constructor finds out which mixer interface the renderer has, reconnects a VMR's inputs and
 * creates the matching Direct3D or DirectDraw device. LoadDIB then copies a picture into a surface
 * and remembers its device context, and Draw chooses between the two and sends the request. One
 * VMR-9 style record holds the state for all three renderers and is translated for the VMR-7 and
 * EVR just before sending. Pointers in that record own nothing, so they are cleared before the
 * surface they name is released.
 */
#include "pipeline/alphabitmap/VMRBitmap.h"
#include <algorithm>
#include <cfenv>
#include <cstring>
#include <vector>
#include "pipeline/dshowutil/PinHelpers.h"
#include "platform/com/ClassTable.h"
#include "platform/dshow/MediaGuids.h"

namespace {

constexpr DWORD kSurfaceFlags9 = VMR9AlphaBitmap_EntireDDS | VMR9AlphaBitmap_FilterMode;  // 0x24
constexpr DWORD kSurfaceFlags7 = VMRBITMAP_ENTIREDDS;                                     // 4
constexpr DWORD kDCFlags = VMR9AlphaBitmap_hDC | VMR9AlphaBitmap_SrcColorKey;               // 0x0A
// The EVR request is also told to use the source and destination rectangles and the opacity.
constexpr DWORD kEVRFlags = MFVideoAlphaBitmap_EntireDDS | MFVideoAlphaBitmap_SrcRect | MFVideoAlphaBitmap_DestRect |
                            MFVideoAlphaBitmap_Alpha;  // 0x2D

// The picture's pixels are 0xAARRGGBB words; a colour key is 0x00BBGGRR.
COLORREF PixelToColorRef(std::uint32_t pixel) {
  // Swaps the lowest and third bytes: pixel 0x00112233 becomes the colour key 0x00332211.
  return SwapRedBlue(pixel);
}

// Renderer drivers may change the floating-point unit's state while they are made: creation
// starts from the default state, and that state is put back afterwards, also when it throws.
class TFpuGuard {
 public:
  TFpuGuard() {
    std::fesetenv(FE_DFL_ENV);
    std::fegetenv(&FSaved);
  }
  ~TFpuGuard() { std::fesetenv(&FSaved); }
  TFpuGuard(const TFpuGuard&) = delete;
  TFpuGuard& operator=(const TFpuGuard&) = delete;

 private:
  std::fenv_t FSaved{};
};

// Failure and exception both end as a null pointer, which lets CreateVMRFilter go on to the next
// renderer.
ComPtr<IBaseFilter> CreateRenderer(REFCLSID clsid) {
  ComPtr<IBaseFilter> f;
  try {
    if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER, IBaseFilter::iid,
                                reinterpret_cast<void**>(f.ReleaseAndGetAddressOf()))))
      f.Reset();
  } catch (...) {
    f.Reset();
  }
  return f;
}

}  // namespace

// The caller receives the only reference and must release it. A VMR-7 that cannot be made falls
// back to the VMR-9, so the caller may get the other renderer than the one it asked for.
void CreateVMRFilter(bool useVMR7, bool mixing, IBaseFilter** filter) {
  if (!filter) return;
  *filter = nullptr;
  ComPtr<IBaseFilter> f;
  {
    // The guard's scope covers both attempts and ends before the new filter is configured.
    TFpuGuard fpu;
    if (useVMR7) f = CreateRenderer(CLSID_VideoMixingRenderer);
    if (!f) f = CreateRenderer(CLSID_VideoMixingRenderer9);
  }
  if (!f) return;
  // Set while the filter is still unconnected, before the caller can attach anything to its
  // inputs.
  if (mixing)
    if (auto config = f.As<IVMRFilterConfig>()) config->SetNumberOfStreams(3);
  *filter = f.Detach();
}

// The order matters: the mixer interfaces decide whether the inputs are reconnected, and
// CreateDevices needs to know whether an EVR mixer was found. The EVR service is asked for only
// when neither VMR interface exists.
TVMRBitmap::TVMRBitmap(IBaseFilter* Ren, HWND han) : FRen(Ren) {
  if (FRen) {
    FRen.As(FVMRMixerBitmap9);
    FRen.As(FVMRMixerBitmap);
  }
  FIsVMR = FVMRMixerBitmap9 || FVMRMixerBitmap;
  if (!FIsVMR && FRen) {
    if (auto service = FRen.As<IMFGetService>())
      if (FAILED(service->GetService(MR_VIDEO_MIXER_SERVICE, IMFVideoMixerBitmap::iid,
                                     reinterpret_cast<void**>(FEVRMixerBitmap.ReleaseAndGetAddressOf()))))
        FEVRMixerBitmap.Reset();
    FEVRALPHABITMAP = {};
  }
  FVMRALPHABITMAP9 = {};
  // A zeroed record would mean fully transparent; 1 is opaque.
  FVMRALPHABITMAP9.fAlpha = 1.0f;
  if (FIsVMR) ReconnectInputs();
  CreateDevices(han);
}

TVMRBitmap::~TVMRBitmap() {
  FRen.Reset();
  // The records hold plain pointers to the surfaces, so they are cleared first. The surfaces then
  // go before the devices that made them, and the Direct3D device before its Direct3D object.
  FVMRALPHABITMAP9.pDDS = nullptr;
  FRecordDDS7 = nullptr;
  FEVRALPHABITMAP.bitmap.pDDS = nullptr;
  FDirect3DSurface9.Reset();
  FDirectDrawSurface7.Reset();
  FDirect3DDevice9.Reset();
  FDirect3D9.Reset();
  FDirectDraw7.Reset();
  FVMRMixerBitmap.Reset();
  FVMRMixerBitmap9.Reset();
  FEVRMixerBitmap.Reset();
}

// Works in three steps: disconnect all inputs while noting their peers, raise the stream count,
// then connect the peers again. The stream count is changed only once no input is connected.
void TVMRBitmap::ReconnectInputs() {
  std::vector<ComPtr<IPin>> peers;
  for (;;) {
    // The list's size doubles as the index of the next pin, so an unconnected pin is stored as a
    // null peer. Skipping it would repeat the same index and shift later peers to the wrong input.
    ComPtr<IPin> pin = GetInputPin(FRen.Get(), int(peers.size()));
    if (!pin) break;
    ComPtr<IPin> peer;
    if (FAILED(pin->ConnectedTo(peer.ReleaseAndGetAddressOf()))) peer.Reset();
    pin->Disconnect();
    // Disconnecting one pin does not release the other, so both ends are taken down.
    if (peer) peer->Disconnect();
    peers.push_back(peer);
  }
  // Counts the inputs before a stream is added; GetIsVMR compares this number, not the raised one.
  FPinNum = std::int32_t(peers.size());
  // A VMR-7 mixes only with more than one stream; one more gives the picture its own.
  if (auto config = FRen.As<IVMRFilterConfig>()) {
    DWORD streams = 0;
    if (SUCCEEDED(config->GetNumberOfStreams(&streams))) config->SetNumberOfStreams(streams + 1);
  }
  for (std::size_t i = 0; i < peers.size(); ++i) {
    if (!peers[i]) continue;
    // The input is looked up again by its index instead of being kept across the change. With no
    // media type given, the two pins agree on one afresh.
    if (ComPtr<IPin> in = GetInputPin(FRen.Get(), int(i))) peers[i]->Connect(in.Get(), nullptr);
  }
}

void TVMRBitmap::CreateDevices(HWND han) {
  if (!FRen) return;
  if (FRen.As<IVMRFilterConfig9>() || FEVRMixerBitmap) {
    // Direct3DCreate9 returns a reference that already belongs to the caller, so it is attached
    // without counting another.
    FDirect3D9.Attach(Direct3DCreate9(D3D_SDK_VERSION));
    D3DDISPLAYMODE mode{};
    if (FDirect3D9 && SUCCEEDED(FDirect3D9->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode))) {
      D3DPRESENT_PARAMETERS pp{};
      pp.Windowed = TRUE;
      pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
      // The back buffer takes the desktop's current format, as this is a windowed device. Its
      // width and height stay 0 and so follow the window.
      pp.BackBufferFormat = mode.Format;
      pp.hDeviceWindow = han;
      if (FAILED(FDirect3D9->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr,
                                          D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp,
                                          FDirect3DDevice9.ReleaseAndGetAddressOf())))
        FDirect3DDevice9.Reset();
    }
  }
  if (FRen.As<IVMRFilterConfig>()) {
    if (FAILED(DirectDrawCreateEx(nullptr, reinterpret_cast<void**>(FDirectDraw7.ReleaseAndGetAddressOf()),
                                  IDirectDraw7::iid, nullptr)))
      FDirectDraw7.Reset();
    // Normal level leaves the display mode and the screen shared with other programs.
    if (FDirectDraw7) FDirectDraw7->SetCooperativeLevel(han, DDSCL_NORMAL);
  }
}

// Copies row by row because the surface's rows may be longer than the picture's. With 40 bytes of
// pixels and a pitch of 64, 40 are copied and 24 are left alone. The surface must have at least
// the picture's height, which holds because LoadDIB creates it from the same DIB.
void TVMRBitmap::CopyIntoSurface(TFastDIB& DIb, std::uint8_t* bits, std::int64_t pitch) {
  if (!bits || pitch <= 0 || !DIb.PBits()) return;
  const std::size_t count = std::size_t(std::min<std::int64_t>(pitch, DIb.WidthBytes()));
  for (std::int32_t y = 0; y < DIb.Height(); ++y)
    std::memcpy(bits + std::size_t(y) * std::size_t(pitch), DIb.GetScanLine(y), count);
}

void TVMRBitmap::LoadDIB(TFastDIB& DIb) {
  // The key is read from the top-left pixel; an empty picture leaves the previous key in place.
  if (!DIb.Empty() && DIb.PBits()) FVMRALPHABITMAP9.clrSrcKey = PixelToColorRef(DIb.GetPixel(0, 0));
  FDC = DIb.Empty() ? nullptr : DCFromImage(DIb.GetCanvas());
  FVMRALPHABITMAP9.hdc = FDC;

  if (FDirect3DDevice9) {
    // The record may still name the old surface from an earlier Draw, so the pointer goes before
    // the surface is released.
    if (FVMRALPHABITMAP9.pDDS == FDirect3DSurface9.Get()) FVMRALPHABITMAP9.pDDS = nullptr;
    FDirect3DSurface9.Reset();
    if (!DIb.Empty() &&
        SUCCEEDED(FDirect3DDevice9->CreateOffscreenPlainSurface(UINT(DIb.Width()), UINT(DIb.Height()),
                                                                D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM,
                                                                FDirect3DSurface9.ReleaseAndGetAddressOf(), nullptr))) {
      D3DLOCKED_RECT locked{};
      if (SUCCEEDED(FDirect3DSurface9->LockRect(&locked, nullptr, 0))) {
        CopyIntoSurface(DIb, static_cast<std::uint8_t*>(locked.pBits), locked.Pitch);
        FDirect3DSurface9->UnlockRect();
      }
    } else {
      FDirect3DSurface9.Reset();
    }
  }

  if (FDirectDraw7) {
    // Same order as for Direct3D: the borrowed pointer first, then the surface it refers to.
    if (FRecordDDS7 == FDirectDrawSurface7.Get()) FRecordDDS7 = nullptr;
    FDirectDrawSurface7.Reset();
    DDSURFACEDESC2 desc{};
    desc.dwSize = sizeof(desc);
    desc.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT;
    // The size is filled in even for an empty picture, and clamping keeps a negative value from
    // turning into a huge unsigned one.
    desc.dwWidth = DWORD(std::max(0, DIb.Width()));
    desc.dwHeight = DWORD(std::max(0, DIb.Height()));
    desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
    desc.ddpfPixelFormat.dwSize = sizeof(DDPIXELFORMAT);
    desc.ddpfPixelFormat.dwFlags = DDPF_RGB | DDPF_ALPHAPIXELS;
    desc.ddpfPixelFormat.dwRGBBitCount = 32;
    // The masks describe 0xAARRGGBB words, the layout of the picture's pixels, so rows can be
    // copied without conversion.
    desc.ddpfPixelFormat.dwRGBAlphaBitMask = 0xFF000000;
    desc.ddpfPixelFormat.dwRBitMask = 0xFF0000;
    desc.ddpfPixelFormat.dwGBitMask = 0xFF00;
    desc.ddpfPixelFormat.dwBBitMask = 0xFF;
    if (!DIb.Empty() &&
        SUCCEEDED(FDirectDraw7->CreateSurface(&desc, FDirectDrawSurface7.ReleaseAndGetAddressOf(), nullptr))) {
      DDSURFACEDESC2 locked{};
      locked.dwSize = sizeof(locked);
      if (SUCCEEDED(FDirectDrawSurface7->Lock(nullptr, &locked, DDLOCK_WAIT, nullptr))) {
        CopyIntoSurface(DIb, static_cast<std::uint8_t*>(locked.lpSurface), locked.lPitch);
        FDirectDrawSurface7->Unlock(nullptr);
      }
    } else {
      FDirectDrawSurface7.Reset();
    }
  }
}

HRESULT TVMRBitmap::SendToVMR() {
  if (FVMRMixerBitmap9) return FVMRMixerBitmap9->SetAlphaBitmap(&FVMRALPHABITMAP9);
  if (FVMRMixerBitmap) {
    const VMR9AlphaBitmap& r = FVMRALPHABITMAP9;
    // The VMR-7 record has the same fields in the same order except for its surface type, so
    // FRecordDDS7 takes the place of pDDS.
    const VMRALPHABITMAP r7{r.dwFlags, r.hdc, FRecordDDS7, r.rSrc, r.rDest, r.fAlpha, r.clrSrcKey};
    return FVMRMixerBitmap->SetAlphaBitmap(&r7);
  }
  return E_NOINTERFACE;
}

// Fills the record in layers: surface or device context first, then Disable overrides either. The
// device context is used when no surface exists or when surfaces are switched off.
HRESULT TVMRBitmap::Draw(bool Disable) {
  VMR9AlphaBitmap& r = FVMRALPHABITMAP9;
  if ((FDirect3DSurface9 || FDirectDrawSurface7) && FUseDirectDrawFurface) {
    r.hdc = nullptr;
    if (FDirect3DSurface9) {
      r.pDDS = FDirect3DSurface9.Get();
      FRecordDDS7 = nullptr;
      r.dwFlags = kSurfaceFlags9;
    } else {
      r.pDDS = nullptr;
      FRecordDDS7 = FDirectDrawSurface7.Get();
      r.dwFlags = kSurfaceFlags7;
    }
    r.dwFilterMode = MixerPref9_BiLinearFiltering;
    // The surface route resets the opacity to 1, so a value from SetAlpha or DrawTo reaches the
    // renderer only with the device context.
    r.fAlpha = 1.0f;
  } else {
    r.hdc = FDC;
    r.pDDS = nullptr;
    FRecordDDS7 = nullptr;
    r.dwFlags = kDCFlags;
  }
  if (Disable) {
    // Only the record is cleared. FDC and the surfaces stay, so a later Draw(false) shows the
    // picture again without another LoadDIB.
    r.hdc = nullptr;
    r.pDDS = nullptr;
    FRecordDDS7 = nullptr;
    r.dwFlags = VMR9AlphaBitmap_Disable;
  }

  HRESULT hr = SendToVMR();
  // With an EVR, SendToVMR has just returned E_NOINTERFACE. A clear or a surface replaces that
  // result, but a request that has only a device context keeps it, as nothing is sent to the EVR
  // then.
  if (FEVRMixerBitmap) {
    if (Disable) {
      // Hiding also takes the picture off an EVR.
      hr = FEVRMixerBitmap->ClearAlphaBitmap();
    } else if (r.pDDS) {
      FEVRALPHABITMAP = {};
      FEVRALPHABITMAP.GetBitmapFromDC = FALSE;
      FEVRALPHABITMAP.bitmap.pDDS = r.pDDS;
      MFVideoAlphaBitmapParams& p = FEVRALPHABITMAP.params;
      p.dwFlags = kEVRFlags;
      p.clrSrcKey = r.clrSrcKey;
      p.rcSrc = r.rSrc;
      p.nrcDest = r.rDest;
      p.fAlpha = r.fAlpha;
      p.dwFilterMode = r.dwFilterMode;
      hr = FEVRMixerBitmap->SetAlphaBitmap(&FEVRALPHABITMAP);
    }
  }
  return hr;
}

HRESULT TVMRBitmap::DrawTo(float Left, float Top, float Right, float Bottom, float Alpha) {
  // The rectangle and opacity are stored in the record, so the rectangle also applies to later
  // plain Draw calls.
  FVMRALPHABITMAP9.rDest = {Left, Top, Right, Bottom};
  FVMRALPHABITMAP9.fAlpha = Alpha;
  return Draw(false);
}

bool TVMRBitmap::GetIsVMR() const {
  // A VMR counts only if it had at least two inputs at creation; an EVR counts whatever its
  // inputs.
  return (FPinNum > 1 && (FVMRMixerBitmap || FVMRMixerBitmap9)) || FEVRMixerBitmap;
}
