/*
 * Draws one planar picture into another without scaling, as a plain copy, a blend with one alpha
 * or a blend through masks. DrawYV12Image picks among these by alpha and by the masks the source
 * has, and the simpler cases hand over to one another. Each drawing path clips the two rectangles
 * to a single run in luma pixels, then walks the luma rows and the half-size chroma rows. The
 * scaled masks are cached in the source picture, so drawing with a partial alpha can modify it.
 */
#include "video/picture/OverlayBlend.h"

#include <algorithm>
#include <cstring>
#include "video/picture/PictureUnit.h"

namespace {

using Byte = std::uint8_t;

// Where a rectangle pair lands once clipped to both pictures.
struct TRun {
  int srcX, srcY, dstX, dstY, width, height;
  // A run one pixel wide would have no chroma sample, as chroma uses width / 2; reversed
  // rectangles give negative sizes and also end here.
  bool Empty() const { return width < 2 || height < 1; }
};

TRun clip(const TYV12Image* s, const TYV12Image* d, TPictureRect src, TPictureRect dst) {
  auto cut = [](int& v) {
    const int c = v < 0 ? -v : 0;
    v = std::max(v, 0);
    return c;
  };
  // The sizes are taken before cut moves the left and top edges to 0.
  const int srcW = src.right - src.left, srcH = src.bottom - src.top;
  const int dstW = dst.right - dst.left, dstH = dst.bottom - dst.top;
  const int cutSL = cut(src.left), cutDL = cut(dst.left), cutST = cut(src.top), cutDT = cut(dst.top);
  // A part cut off on one side skips the same amount on the other.
  TRun r{src.left + cutDL, src.top + cutDT, dst.left + cutSL, dst.top + cutST, 0, 0};
  // The smaller rectangle sets the size. A whole 100-pixel-wide picture drawn at left = -10 gets
  // srcX 10 and dstX 0, and s->Width - srcX limits the width to 90.
  r.width = std::min({srcW, dstW, s->Width - r.srcX, d->Width - r.dstX});
  r.height = std::min({srcH, dstH, s->Height - r.srcY, d->Height - r.dstY});
  return r;
}

bool usable(const TYV12Image* s, const TYV12Image* d) {
  return s && d && s->y_plain && s->u_plain && s->v_plain && d->y_plain && d->u_plain && d->v_plain;
}

// Luma row k of the run and, for even k, the next chroma rows: (height + 1) / 2 of them.
template <class Row>
void eachRowWithChroma(const TYV12Image* s, TYV12Image* d, const TRun& r, Row row) {
  const int sc = s->Width / 2, dc = d->Width / 2;
  for (int k = 0; k < r.height; ++k) {
    row(s->y_plain + std::size_t(r.srcY + k) * std::size_t(s->Width) + std::size_t(r.srcX),
        d->y_plain + std::size_t(r.dstY + k) * std::size_t(d->Width) + std::size_t(r.dstX), r.width);
    if (k % 2) continue;
    const std::size_t so = std::size_t(r.srcY / 2 + k / 2) * std::size_t(sc) + std::size_t(r.srcX / 2);
    const std::size_t dof = std::size_t(r.dstY / 2 + k / 2) * std::size_t(dc) + std::size_t(r.dstX / 2);
    row(s->u_plain + so, d->u_plain + dof, r.width / 2);
    row(s->v_plain + so, d->v_plain + dof, r.width / 2);
  }
}

}  // namespace

void CopyYV12Rect(const TYV12Image* s, TYV12Image* d, TPictureRect src, TPictureRect dst) {
  if (!usable(s, d)) return;
  const TRun r = clip(s, d, src, dst);
  if (r.Empty()) return;
  // memcpy requires that the source and destination rows do not overlap.
  eachRowWithChroma(s, d, r, [](const Byte* a, Byte* b, int n) { std::memcpy(b, a, std::size_t(n)); });
}

void BlendYV12Rect(const TYV12Image* s, TYV12Image* d, TPictureRect src, TPictureRect dst, int alpha) {
  if (alpha <= 0) return;
  if (alpha >= 255) {
    CopyYV12Rect(s, d, src, dst);
    return;
  }
  if (!usable(s, d)) return;
  const TRun r = clip(s, d, src, dst);
  if (r.Empty()) return;
  // The row routine only sees alpha 1 to 254, since both ends were handled above.
  const TBlendRow blend = PictureRoutines().blendRow;
  eachRowWithChroma(s, d, r, [&](const Byte* a, Byte* b, int n) { blend(a, b, n, alpha); });
}

void MaskBlendYV12Rect(const TYV12Image* s, TYV12Image* d, TPictureRect src, TPictureRect dst,
                       const std::uint8_t* yMask, const std::uint8_t* uvMask) {
  // The test is on the source's own luma mask even when other masks are passed in, so a picture
  // without one is copied whole.
  if (!s || !s->YMask || !yMask || !uvMask) {
    CopyYV12Rect(s, d, src, dst);
    return;
  }
  if (!usable(s, d)) return;
  const TRun r = clip(s, d, src, dst);
  if (r.Empty()) return;
  const TMaskBlendRow blend = PictureRoutines().maskBlendRow;
  for (int k = 0; k < r.height; ++k) {
    // The same offset addresses the source plane and the mask, so a clipped overlay keeps its mask
    // aligned with its pixels.
    const std::size_t so = std::size_t(r.srcY + k) * std::size_t(s->Width) + std::size_t(r.srcX);
    blend(s->y_plain + so, d->y_plain + std::size_t(r.dstY + k) * std::size_t(d->Width) + std::size_t(r.dstX),
          r.width, yMask + so);
  }
  const int sc = s->Width / 2, dc = d->Width / 2;
  // Here height / 2 rounds down: 5 luma rows blend 2 chroma rows.
  for (int k = 0; k < r.height / 2; ++k) {
    const std::size_t so = std::size_t(r.srcY / 2 + k) * std::size_t(sc) + std::size_t(r.srcX / 2);
    const std::size_t dof = std::size_t(r.dstY / 2 + k) * std::size_t(dc) + std::size_t(r.dstX / 2);
    blend(s->u_plain + so, d->u_plain + dof, r.width / 2, uvMask + so);
    blend(s->v_plain + so, d->v_plain + dof, r.width / 2, uvMask + so);
  }
}

void MaskCopyYV12Rect(const TYV12Image* s, TYV12Image* d, TPictureRect src, TPictureRect dst) {
  MaskBlendYV12Rect(s, d, src, dst, s ? s->YMask : nullptr, s ? s->UVMask : nullptr);
}

void DrawYV12Image(TYV12Image* s, TYV12Image* d, TPictureRect src, TPictureRect dst, int alpha) {
  if (!s || alpha <= 0) return;
  if (alpha >= 255) {
    MaskCopyYV12Rect(s, d, src, dst);
    return;
  }
  if (!s->YMask || !s->UVMask) {
    BlendYV12Rect(s, d, src, dst, alpha);
    return;
  }
  const std::size_t luma = std::size_t(CheckedPictureProduct(s->Width, std::int64_t(s->Height) + 10));
  // The scaled masks are allocated on first use and stay with s, so later calls reuse the blocks.
  if (!s->OldYMask) s->OldYMask = AllocFilledBlock(luma, 0);
  if (!s->OldUVMask) s->OldUVMask = AllocFilledBlock(luma / 4, 0);
  // Scaled once per change of alpha, not per frame of a logo that keeps it.
  if (alpha != s->OldAlpha) {
    // Alpha is 1 to 254 here, so it fits the byte, and a stored 0 never matches and forces a
    // rebuild.
    s->OldAlpha = std::uint8_t(alpha);
    const std::size_t n = std::size_t(s->Width) * std::size_t(s->Height);
    // With alpha 128, a mask value of 255 becomes 128 and one of 100 becomes 12800 / 255 = 50.
    for (std::size_t i = 0; i < n; ++i) s->OldYMask[i] = Byte(alpha * s->YMask[i] / 255);
    for (std::size_t i = 0; i < n / 4; ++i) s->OldUVMask[i] = Byte(alpha * s->UVMask[i] / 255);
  }
  MaskBlendYV12Rect(s, d, src, dst, s->OldYMask, s->OldUVMask);
}
