/*
 * Builds a panel's picture in stages. UpdateBitmap tiles the active or inactive skin image into
 * FBackBmp at the panel's size, compose copies the needed part into FWorkBmp and lets the child
 * skin controls draw over it, and PaintWindow copies the result to the screen. The window region
 * is also cut from FBackBmp, so UpdateBitmap has to run before both. A see-through panel reads its
 * parent's work bitmap and so shows what the parent composed last.
 */
#include "controls/SkinPanel.h"
#include <QPainter>
#include "controls/BaseSkin.h"

namespace {

// The work bitmap as a picture to copy to the screen: a plain copy ignores the alpha byte.
QImage screenImage(const TFastDIB& dib) {
  // The image wraps the bitmap's own pixels without copying them, so the bitmap must not be
  // resized or freed while the image is in use.
  return QImage(reinterpret_cast<const uchar*>(dib.PBits()), dib.Width(), dib.Height(), dib.Width() * 4,
                QImage::Format_RGB32);
}

}  // namespace

TSkinPanel::TSkinPanel(TWinControl* aOwner)
    : TWinControl(aOwner),
      FActiveBmp(std::make_unique<TFastDIB>()),
      FInactiveBmp(std::make_unique<TFastDIB>()),
      FBackBmp(std::make_unique<TFastDIB>()),
      FWorkBmp(std::make_unique<TFastDIB>(true)) {}

TSkinPanel::~TSkinPanel() = default;

void TSkinPanel::SetActive(bool value) {
  if (value == FActive) return;
  FActive = value;
  // Without an inactive image both states use the active one, so there is nothing to rebuild.
  if (!FInactiveBmp->Empty()) ReUpdate();
}

void TSkinPanel::SetSkinMargin1(int value) {
  if (value == FSkinMargin1) return;
  FSkinMargin1 = value;
  Invalidate();
}

void TSkinPanel::SetSkinMargin2(int value) {
  if (value == FSkinMargin2) return;
  FSkinMargin2 = value;
  Invalidate();
}

void TSkinPanel::UpdateBitmap(bool Force) {
  const TFastDIB& s = FActive || FInactiveBmp->Empty() ? *FActiveBmp : *FInactiveBmp;
  if (s.Empty()) return;
  // Size is the only change noticed here. A skin image replaced at an unchanged panel size needs
  // Force, which ReUpdate passes.
  if (!Force && FBackBmp->Width() == FWidth && FBackBmp->Height() == FHeight) return;
  FBackBmp->SetSize(FWidth, FHeight);
  if (FBackBmp->Empty()) return;
  DrawSlices(*FBackBmp, ClientRect(), 0, 0, FWidth, FHeight, s, FSkinMargin1, FSkinMargin2,
             FAlign == alLeft || FAlign == alRight || ForceVert, dmCopy, false);
}

// The middle tiles may run past the far end, which is drawn afterwards and covers them. With an
// image 50 wide, ends of 10 and a width of 100, tiles of 30 start at 10, 40, 70 and 100, and the
// right end lands on 90 to 99. In a blending mode the middle would show through the ends, which
// clipMiddle prevents. It shrinks clip itself, so clip should then be the target rectangle.
void DrawSlices(TFastDIB& dst, const RECT& clip, int x0, int y0, int width, int height, const TFastDIB& s, int m1,
                int m2, bool vertical, int mode, bool clipMiddle) {
  if (s.Empty()) return;
  RECT middle = clip;
  if (clipMiddle) {
    if (vertical) middle.top += m1, middle.bottom -= m2;
    else middle.left += m1, middle.right -= m2;
  }
  if (!vertical) {
    const int a = s.Width() - m1 - m2;
    for (int r = 0; r <= height / s.Height(); ++r) {
      const int y = y0 + r * s.Height();
      // A strip of no width cannot be tiled: only the end slices then.
      if (a > 0)
        for (int c = 0; c <= width / a; ++c) DrawFastDIB(middle, dst, x0 + m1 + c * a, y, a, s.Height(), s, m1, 0, mode);
      DrawFastDIB(clip, dst, x0, y, m1, s.Height(), s, 0, 0, mode);
      DrawFastDIB(clip, dst, x0 + width - m2, y, m2, s.Height(), s, s.Width() - m2, 0, mode);
    }
  } else {
    const int a = s.Height() - m1 - m2;
    for (int k = 0; k <= width / s.Width(); ++k) {
      const int x = x0 + k * s.Width();
      if (a > 0)
        for (int c = 0; c <= height / a; ++c) DrawFastDIB(middle, dst, x, y0 + m1 + c * a, s.Width(), a, s, 0, m1, mode);
      DrawFastDIB(clip, dst, x, y0, s.Width(), m1, s, 0, 0, mode);
      DrawFastDIB(clip, dst, x, y0 + height - m2, s.Width(), m2, s, 0, s.Height() - m2, mode);
    }
  }
}

void TSkinPanel::ReUpdate() {
  UpdateBitmap(true);
  Invalidate();
}

void TSkinPanel::Resize() {
  // The order matters: the region is cut from the back bitmap, so that must have the new size
  // first.
  UpdateBitmap(false);
  ApplyRgn(FIsFullState || FOldForce, false);
  TWinControl::Resize();
  for (int i = 0; i < ControlCount(); ++i)
    if (auto* c = dynamic_cast<TBaseSkinControl*>(Controls(i))) c->CalulatePosition();
}

void TSkinPanel::UpdateRgn() {
  if (!UsingTransRgn) return;
  FRgn = FastDIBToRegion(0, 0, 0, 0, *FBackBmp, TransX, TransY);
}

void TSkinPanel::ApplyRgn(bool isset, bool force) {
  if (!UsingTransRgn) return;
  // Repeated calls with the same value do nothing unless forced. A forced call leaves FOldApplyVal
  // false and FOldForce true, so the next Resize asks for the region again and gets it at the new
  // size.
  if (force || isset != FOldApplyVal) {
    if (isset) {
      UpdateBitmap(false);
      UpdateRgn();
      SetWindowRegion(FRgn ? FRgn->ToQRegion() : QRegion(), false);
    } else {
      SetWindowRegion(QRegion(), true);
    }
  }
  FOldApplyVal = force ? false : isset;
  FOldForce = force;
}

void TSkinPanel::PaintSkinControls(const RECT& Rect, TFastDIB& Dib) {
  // Children draw in index order, so a later one covers an earlier one.
  for (int i = 0; i < ControlCount(); ++i) {
    auto* c = dynamic_cast<TBaseSkinControl*>(Controls(i));
    if (c && c->Visible() && RectsIntersect(c->BoundsRect(), Rect)) c->DrawTo(Dib);
  }
}

bool TSkinPanel::compose(const RECT& r) {
  const int w = r.right - r.left, h = r.bottom - r.top;
  if (Designing) {
    FWorkBmp->SetSize(FWidth, FHeight);
    if (!FWorkBmp->Empty()) FWorkBmp->FillRect(r.left, r.top, w, h, Color);
  } else if (FBackBmp->Empty()) {
    FWorkBmp->SetSize(FWidth, FHeight);
    if (FWorkBmp->Empty()) return false;
    if (OnPaint) OnPaint(this, *FWorkBmp);
    else FWorkBmp->FillRect(r.left, r.top, w, h, Color);
  } else {
    FWorkBmp->SetSize(FBackBmp->Width(), FBackBmp->Height());
    const RECT clip = ClientRect();
    auto* parent = dynamic_cast<TSkinPanel*>(FParent);
    // The parent must be a skin panel that already has a work bitmap, and alpha mode also needs an
    // alpha channel in the active image. Otherwise the panel is copied as opaque.
    const bool overParent = parent && !parent->WorkBmp().Empty() &&
                            ((Transparent == 1000 && FActiveBmp->HasAlpha()) || Transparent == 1);
    // Positions are shifted by the panel's place in its parent: for a panel at (30, 20), its pixel
    // (5, 5) comes from the parent's (35, 25).
    if (overParent) {
      // What the parent shows behind this panel, then the panel over it.
      DrawFastDIB(clip, *FWorkBmp, r.left, r.top, w, h, parent->WorkBmp(), r.left + FLeft, r.top + FTop, dmCopy);
      DrawFastDIB(clip, *FWorkBmp, r.left, r.top, w, h, *FBackBmp, r.left, r.top, Transparent == 1 ? 1 : dmAlpha);
    } else {
      DrawFastDIB(clip, *FWorkBmp, r.left, r.top, w, h, *FBackBmp, r.left, r.top, dmCopy);
    }
  }
  PaintSkinControls(r, *FWorkBmp);
  return !FWorkBmp->Empty();
}

void TSkinPanel::PaintWindow(QPainter& dc, const QRect& rect, bool ownDC) {
  UpdateBitmap(false);
  // With a custom size the picture is made at that size and stretched to the panel; the skin image
  // and the child controls are not drawn.
  if (CustomWidth != 0 && CustomHeight != 0) {
    FWorkBmp->SetSize(CustomWidth, CustomHeight);
    if (FWorkBmp->Empty()) return;
    if (OnPaint) OnPaint(this, *FWorkBmp);
    else FWorkBmp->FillRect(0, 0, CustomWidth, CustomHeight, Color);
    dc.setRenderHint(QPainter::SmoothPixmapTransform);
    dc.drawImage(QRect(0, 0, FWidth, FHeight), screenImage(*FWorkBmp));
    return;
  }
  QRect area = QRect(0, 0, FWidth, FHeight);
  if (!ownDC) area = area.intersected(rect);
  if (area.isEmpty()) return;
  // QRect::right() is the last column inside, while a RECT ends one past it: a width of 100 gives
  // 99, then 100.
  const RECT r = MakeRect(area.left(), area.top(), area.right() + 1, area.bottom() + 1);
  if (compose(r)) dc.drawImage(area.topLeft(), screenImage(*FWorkBmp), area);
}

void DrawTransparentBitmap(QImage& DestDC, int X, int Y, int Width, int Height, const QImage& SrcDC, int SrcX, int SrcY,
                           QRgb TransparentColor) {
  if (DestDC.depth() != 32 || SrcDC.depth() != 32) return;
  // The top byte is masked on both sides, so alpha plays no part in the comparison, though a
  // copied pixel keeps its own.
  const QRgb key = TransparentColor & 0x00FFFFFF;
  for (int row = 0; row < Height; ++row) {
    const int dy = Y + row, sy = SrcY + row;
    if (dy < 0 || sy < 0 || dy >= DestDC.height() || sy >= SrcDC.height()) continue;
    auto* d = reinterpret_cast<QRgb*>(DestDC.scanLine(dy));
    const auto* s = reinterpret_cast<const QRgb*>(SrcDC.constScanLine(sy));
    for (int col = 0; col < Width; ++col) {
      const int dx = X + col, sx = SrcX + col;
      if (dx < 0 || sx < 0 || dx >= DestDC.width() || sx >= SrcDC.width()) continue;
      if ((s[sx] & 0x00FFFFFF) != key) d[dx] = s[sx];
    }
  }
}
