#include "video/transform/WorkPicture.h"

#include <algorithm>
#include <cstddef>
#include "video/picture/PictureOps.h"

PYV12Image MakeWorkPicture(int w, int h, int extraW, int extraH) {
  // Chroma grey over the picture and a band of rows either side of it, which is all that the
  // stages read: the rest of the room stays untouched memory.
  const std::size_t guard = std::size_t(std::max(w, 0)) / 2 * kWorkGuardRows;
  const std::size_t chroma = std::size_t(std::max(w, 0)) * std::size_t(std::max(h, 0)) / 4;  // also its offset
  PYV12Image p = CreateYV12Image(w, h, extraW, extraH, chroma > guard ? chroma - guard : 0, chroma + 2 * guard);
  p->y_plain += std::ptrdiff_t(w) * h;
  p->u_plain += std::ptrdiff_t(w) * h / 4;
  p->v_plain += std::ptrdiff_t(w) * h / 4;
  return p;
}

void PaintMarginFrame(PYV12Image p, int x, int y, int w, int h, int reach) {
  const int W = p->Width, H = p->Height;
  const struct {
    int l, t, w, h;
  } bands[] = {{0, 0, W, y + reach},
               {0, y + h - reach, W, H - (y + h - reach)},
               {0, 0, x + reach, H},
               {x + w - reach, 0, W - (x + w - reach), H}};
  for (const auto& b : bands) {
    FillPlaneRect(p->y_plain, W, H, b.l, b.t, b.w, b.h, 0);
    FillPlaneRect(p->u_plain, W / 2, H / 2, b.l / 2, b.t / 2, (b.w + 1) / 2, (b.h + 1) / 2, 128);
    FillPlaneRect(p->v_plain, W / 2, H / 2, b.l / 2, b.t / 2, (b.w + 1) / 2, (b.h + 1) / 2, 128);
  }
}
