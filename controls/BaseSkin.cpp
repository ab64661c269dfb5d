/*
 * Places a skin element from its skin coordinates, decides whether its size limits let it show,
 * and passes mouse and redraw requests on to TControl and the parent. CalulatePosition turns the
 * Abs values into real bounds. DrawTo stores the limit test in FNeedPaint and HitTest reads it, so
 * an element answers the mouse according to its last drawing.
 */
#include "controls/BaseSkin.h"
#include "controls/SkinPanel.h"

TBaseSkinControl::TBaseSkinControl(TWinControl* aOwner) : TControl(aOwner) {
  if (auto* panel = dynamic_cast<TSkinPanel*>(aOwner)) SetParent(panel);
}

void TBaseSkinControl::CalulatePosition() {
  // All four values at 0 count as no position given, and the current bounds stay.
  if ((AbsLeft == 0 && AbsTop == 0 && AbsWidth == 0 && AbsHeight == 0) || Designing || !FParent) return;
  const int pw = FParent->Width(), ph = FParent->Height();
  // Each is set in turn through the ordinary setters, as the skin loader's order needs.
  SetLeft(HoriCenter ? (pw - AbsWidth) / 2 + HoriOffset : AbsLeft < 0 ? pw + AbsLeft : AbsLeft);
  // A width of 0 or less is a margin from the parent's right edge: with a parent 400 wide, FLeft
  // 10 and AbsWidth -20 the width is 370. It reads FLeft, so the left side has to be set first.
  if (FAlign != alTop && FAlign != alBottom) SetWidth(AbsWidth > 0 ? AbsWidth : pw + AbsWidth - FLeft);
  SetTop(VertCenter ? (ph - AbsHeight) / 2 + VertOffset : AbsTop < 0 ? ph + AbsTop : AbsTop);
  if (FAlign != alLeft && FAlign != alRight) SetHeight(AbsHeight > 0 ? AbsHeight : ph + AbsHeight - FTop);
}

bool TBaseSkinControl::visibleBySize() const {
  const int pw = FParent ? FParent->Width() : 0, ph = FParent ? FParent->Height() : 0;
  const auto below = [](int value, int limit) { return limit > 0 && value < limit; };
  const auto above = [](int value, int limit) { return limit > 0 && value > limit; };
  if (below(FLeft, LimitLeft) || below(FTop, LimitTop) || below(FWidth, LimitWidth) || below(FHeight, LimitHeight) ||
      below(pw, LimitParentWidth) || below(ph, LimitParentHeight))
    return false;
  return !(above(FLeft, MaximumLeft) || above(FTop, MaximumTop) || above(FWidth, MaximumWidth) ||
           above(FHeight, MaximumHeight) || above(pw, MaximumParentWidth) || above(ph, MaximumParentHeight));
}

void TBaseSkinControl::DrawTo(TFastDIB& Dib) {
  FNeedPaint = visibleBySize();
  if (Designing) Dib.FillRect(FLeft, FTop, FWidth, FHeight, 0);
}

void TBaseSkinControl::Invalidate() {
  // The panel redraws the rectangle from its work bitmap, without erasing.
  if (FParent) FParent->InvalidateRect(BoundsRect());
}

void TBaseSkinControl::Repaint() {
  if (CanRepaint()) TControl::Repaint();
}

bool TBaseSkinControl::HitTest(int x, int y) const { return FNeedPaint && TControl::HitTest(x, y); }

void TBaseSkinControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (button == mbLeft) FIsMouseDown = true;
  TControl::MouseDown(button, shift, x, y);
}

void TBaseSkinControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  TControl::MouseUp(button, shift, x, y);
  // Cleared after the base call, so whatever TControl::MouseUp runs still sees the button as down.
  if (button == mbLeft) FIsMouseDown = false;
}

void TBaseSkinControl::SetTransparent(int value) {
  if (value == FTransparent) return;
  FTransparent = value;
  Invalidate();
}
