/*
 * Creates DirectDraw surfaces on request and keeps one per user ID until it is freed or replaced.
 * AllocateSurface takes the pixel format from the request or has PixelFormatOfHeader derive it
 * from the bitmap header, then creates the surface on a DirectDraw object made at the first call.
 * FLock covers that object and the surface map.
 */
#include "platform/dshow/renderers/VMRAllocPresenter.h"

#include <cstdlib>

namespace {
constexpr DWORD kBI_RGB = 0, kBI_BITFIELDS = 3;
}

bool PixelFormatOfHeader(const BITMAPINFOHEADER& h, DDPIXELFORMAT* pf) {
  *pf = DDPIXELFORMAT{};
  // A FourCC packs four characters and is far above 3, while the plain RGB codes are 0 and 3. The
  // run-length codes 1 and 2 fall through to the refusal below.
  if (h.biCompression > kBI_BITFIELDS) {
    pf->dwFlags = DDPF_FOURCC;
    pf->dwFourCC = h.biCompression;
    pf->dwRGBBitCount = h.biBitCount;
    return true;
  }
  if (h.biCompression != kBI_RGB && h.biCompression != kBI_BITFIELDS) return false;
  pf->dwFlags = DDPF_RGB;
  pf->dwRGBBitCount = h.biBitCount;
  switch (h.biBitCount) {
    case 32:
    case 24: pf->dwRBitMask = 0xFF0000, pf->dwGBitMask = 0xFF00, pf->dwBBitMask = 0xFF; return true;
    case 16: pf->dwRBitMask = 0xF800, pf->dwGBitMask = 0x7E0, pf->dwBBitMask = 0x1F; return true;
    default: return false;
  }
}

HRESULT TVMRAllocPresenter::AllocateSurface(DWORD_PTR id, VMRALLOCATIONINFO* info, DWORD* buffers,
                                            IDirectDrawSurface7** surface) {
  if (surface) *surface = nullptr;
  if (!info || !buffers || !surface || !info->lpHdr) return E_POINTER;
  DDSURFACEDESC2 desc{};
  desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
  desc.dwWidth = DWORD(std::abs(info->lpHdr->biWidth));
  desc.dwHeight = DWORD(std::abs(info->lpHdr->biHeight));
  if (info->dwFlags & AMAP_PIXELFORMAT_VALID && info->lpPixFmt) desc.ddpfPixelFormat = *info->lpPixFmt;
  else if (!PixelFormatOfHeader(*info->lpHdr, &desc.ddpfPixelFormat)) return DDERR_INVALIDPIXELFORMAT;
  desc.ddsCaps.dwCaps =
      DDSCAPS_OFFSCREENPLAIN | (info->dwFlags & AMAP_FORCE_SYSMEM ? DDSCAPS_SYSTEMMEMORY : DDSCAPS_VIDEOMEMORY);
  std::lock_guard<std::mutex> g(FLock);
  if (!FDirectDraw && FAILED(DirectDrawCreateEx(nullptr, reinterpret_cast<void**>(FDirectDraw.ReleaseAndGetAddressOf()),
                                                IDirectDraw7::iid, nullptr)))
    return E_FAIL;
  ComPtr<IDirectDrawSurface7> made;
  const HRESULT hr = FDirectDraw->CreateSurface(&desc, made.ReleaseAndGetAddressOf(), nullptr);
  if (FAILED(hr)) return hr;
  // The map holds its own reference and Detach hands the other to the caller, who must release it.
  // A second allocation under the same ID replaces the map's entry.
  FSurfaces[id] = made;
  *buffers = 1;
  *surface = made.Detach();
  return S_OK;
}

HRESULT TVMRAllocPresenter::FreeSurface(DWORD_PTR id) {
  std::lock_guard<std::mutex> g(FLock);
  FSurfaces.erase(id);
  return S_OK;
}
