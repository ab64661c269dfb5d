#pragma once
// The textured quads of the Direct3D 7 and 8 presenters: pre-transformed corners as a triangle
// strip, and the fixed-stage blending of their three kinds of picture (filters are each device's).
#include <array>
#include "platform/gfx/Direct3D9.h"
#include "platform/gfx/TextureStageStates.h"

enum TQuadMode { dmVideo, dmOverlay, dmConstantAlpha };

struct TQuadVertex {
  float x, y, z, rhw, u, v;
};
static_assert(sizeof(TQuadVertex) == 24);

// dst's corners with src's coordinates in a texture of width x height.
inline std::array<TQuadVertex, 4> StripQuad(const RECT& src, const RECT& dst, float width, float height) {
  const float u0 = src.left / width, v0 = src.top / height, u1 = src.right / width, v1 = src.bottom / height;
  const float l = float(dst.left), t = float(dst.top), r = float(dst.right), b = float(dst.bottom);
  return {{{l, t, 0.5f, 2.0f, u0, v0}, {r, t, 0.5f, 2.0f, u1, v0}, {l, b, 0.5f, 2.0f, u0, v1}, {r, b, 0.5f, 2.0f, u1, v1}}};
}

// The video covers what is under it; an overlay adds its premultiplied colour over what its alpha
// (transparency) lets through; the constant-alpha image adds at the factor alpha.
template <class Device>
void SetQuadBlending(Device* dev, TQuadMode mode, LONG alpha) {
  dev->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  dev->SetRenderState(D3DRS_LIGHTING, FALSE);
  if (mode == dmVideo) {
    dev->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    dev->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
  } else {
    dev->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    if (mode == dmConstantAlpha) {
      dev->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
      dev->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
      dev->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_BLENDFACTORALPHA);
      dev->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_TFACTOR);
      dev->SetRenderState(D3DRS_TEXTUREFACTOR, DWORD(alpha & 0xFF) * 0x01010101u);
    } else {
      dev->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
      dev->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_SRCALPHA);
      dev->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    }
    dev->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  }
  dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  dev->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  dev->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
  dev->SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP);
}
