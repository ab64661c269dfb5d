#pragma once
// The first w x h pixels of a 32-bit surface, row after row, as its memory holds them.
#include <cstdint>
#include <cstring>
#include <vector>
#include "platform/gfx/Direct3D9.h"

inline std::vector<std::uint32_t> SurfacePixels(IDirect3DSurface9* s, UINT w, UINT h) {
  D3DLOCKED_RECT r{};
  std::vector<std::uint32_t> out(std::size_t(w) * h);
  if (s->LockRect(&r, nullptr, D3DLOCK_READONLY) != S_OK) return out;
  for (UINT y = 0; y < h; ++y)
    std::memcpy(&out[std::size_t(y) * w], static_cast<std::uint8_t*>(r.pBits) + std::size_t(y) * r.Pitch, w * 4);
  s->UnlockRect();
  return out;
}
