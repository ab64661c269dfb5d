// The skin splitter: a drag between two aligned panels resizes the one it belongs to; the drag
// line follows the pointer within limits kept from the parent's edges, Escape cancels.
#include "controls/SkinPanel.h"

namespace {
constexpr WORD VK_ESCAPE = 0x1B;
}

TSkinSplitter::TSkinSplitter(TWinControl* aOwner) : TSkinPanel(aOwner) { SetBounds(0, 0, 185, 3); }

void TSkinSplitter::SetAlign(TAlign value) {
  const TAlign old = FAlign;
  // The thickness is set only when the splitter goes from unaligned to an edge, so a thickness
  // chosen later survives a move between edges.
  if (old != alTop && old != alBottom && old != alLeft && old != alRight) {
    if (value == alTop || value == alBottom) SetHeight(3);
    else if (value == alLeft || value == alRight) SetWidth(3);
  }
  TSkinPanel::SetAlign(value);
  // The neighbour is looked up from the splitter's bounds, so this follows the base call. Controls
  // already assigned are kept.
  if (!FControlFirst && !FControlSecond) SetControlFirst(neighbour(value));
}

// Tests a single point just outside the splitter's top left corner, or just past its far side for
// bottom and right. A left-aligned splitter at x = 200 looks at x = 199. The first control in
// index order that contains the point is taken.
TControl* TSkinSplitter::neighbour(TAlign align) const {
  if (!FParent) return nullptr;
  POINT p{FLeft, FTop};
  switch (align) {
    case alTop: p.y -= 1; break;
    case alBottom: p.y += FHeight; break;
    case alLeft: p.x -= 1; break;
    case alRight: p.x += FWidth; break;
    default: return nullptr;
  }
  for (int i = 0; i < FParent->ControlCount(); ++i) {
    TControl* c = FParent->Controls(i);
    const RECT r = c->BoundsRect();
    if (c != this && p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom) return c;
  }
  return nullptr;
}

void TSkinSplitter::SetControlFirst(TControl* control) {
  // The splitter itself and its form are refused and stored as null, since neither can be resized
  // by the drag.
  if (control == this || (control && control == const_cast<TSkinSplitter*>(this)->Form())) control = nullptr;
  FControlFirst = control;
  // Asks to be told when the control goes away, so that Notification can clear the pointer before
  // it dangles.
  if (control) FreeNotification(control);
  UpdateState();
}

void TSkinSplitter::SetControlSecond(TControl* control) {
  if (control == this || (control && control == const_cast<TSkinSplitter*>(this)->Form())) control = nullptr;
  FControlSecond = control;
  if (control) FreeNotification(control);
  UpdateState();
}

void TSkinSplitter::Notification(TControl* removed) {
  if (removed == FControlFirst) FControlFirst = nullptr;
  if (removed == FControlSecond) FControlSecond = nullptr;
}

// The first control is resized if it is aligned to an edge. If it fills the client area, the
// second one is resized instead. The resized control must have the same alignment as the splitter,
// otherwise the style is unknown and MouseDown starts no drag.
TSplitterStyle TSkinSplitter::computeStyle() const {
  if (!FControlFirst) return spUnknown;
  const TAlign first = FControlFirst->Align();
  const TAlign second = FControlSecond ? FControlSecond->Align() : alNone;
  TSplitterStyle style = spUnknown;
  if (first == alTop || first == alBottom) style = spHorizontalFirst;
  else if (first == alClient && (second == alTop || second == alBottom)) style = spHorizontalSecond;
  else if (first == alLeft || first == alRight) style = spVerticalFirst;
  else if (first == alClient && (second == alLeft || second == alRight)) style = spVerticalSecond;
  const bool firstStyle = style == spHorizontalFirst || style == spVerticalFirst;
  const TControl* resized = firstStyle ? FControlFirst : FControlSecond;
  return style != spUnknown && resized && resized->Align() == FAlign ? style : spUnknown;
}

void TSkinSplitter::UpdateState() {
  const TSplitterStyle style = computeStyle();
  // A horizontal splitter moves up and down, hence the crVSplit cursor for the horizontal styles.
  SetCursor(style == spHorizontalFirst || style == spHorizontalSecond ? crVSplit
            : style == spUnknown                                    ? crDefault
                                                                    : crHSplit);
}

// Points are relative to the splitter, and so is FLimitRect. With a parent 400 wide, a splitter 3
// wide at 100, limits of 20 and a grab at x = 1, x is held between -79 and 278, which keeps the
// splitter between 20 and 380 in the parent. The max keeps the bounds in order when the parent is
// too small for both limits.
POINT TSkinSplitter::clamp(POINT p) const {
  p.x = std::clamp<LONG>(p.x, FLimitRect.left + FOffset.x, std::max<LONG>(FLimitRect.left, FLimitRect.right - FWidth) + FOffset.x);
  p.y = std::clamp<LONG>(p.y, FLimitRect.top + FOffset.y, std::max<LONG>(FLimitRect.top, FLimitRect.bottom - FHeight) + FOffset.y);
  return p;
}

// The line is as long as the splitter, parallel to it, at the pointer along the style's axis.
void TSkinSplitter::drawLine(POINT p) {
  const bool horizontal = FStyle == spHorizontalFirst || FStyle == spHorizontalSecond;
  const int size = horizontal ? FHeight : FWidth;
  const int thickness = size - 2 < 2 ? 2 : size - 2;
  POINT org{FLeft, FTop};
  if (horizontal) org.y = FTop + p.y - FOffset.y + FHeight / 2;
  else org.x = FLeft + p.x - FOffset.x + FWidth / 2;
  if (FParent) {
    org.x = std::clamp<LONG>(org.x, 0, FParent->Width());
    org.y = std::clamp<LONG>(org.y, 0, FParent->Height());
  }
  // A move along the splitter leaves the line where it is, so nothing is repainted.
  if (FLineShown && (horizontal ? org.y == FPrevOrg.y : org.x == FPrevOrg.x)) return;
  FLine = horizontal ? QRect(FLeft, org.y - thickness / 2, FWidth, thickness) : QRect(org.x - thickness / 2, FTop, thickness, FHeight);
  // Kept for endDrag too, which goes back to the last drawn line when a move was refused.
  FPrevOrg = org;
  FLineShown = true;
  if (FParent) FParent->InvalidateRect(MakeRect(FLine.left(), FLine.top(), FLine.right() + 1, FLine.bottom() + 1));
}

void TSkinSplitter::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  TSkinPanel::MouseDown(button, shift, x, y);
  if (button != mbLeft || Designing) return;
  FStyle = computeStyle();
  if (FStyle == spUnknown) return;
  FSizing = true;
  FAllow = true;
  FOffset = POINT{x, y};
  FLast = FOffset;
  const RECT client = FParent ? FParent->ClientRect() : ClientRect();
  // The limits are converted to the splitter's own coordinates once, so its position must not
  // change during the drag.
  FLimitRect = RECT{client.left + TopLeftLimit - FLeft, client.top + TopLeftLimit - FTop,
                    client.right - BottomRightLimit - FLeft, client.bottom - BottomRightLimit - FTop};
  // The form's keys come here while the drag lasts, for Escape.
  TWinControl* form = Form();
  FActiveControl = form->ActiveControl ? form->ActiveControl : form;
  // The handler is saved here and put back by endDrag. Until then keys other than Escape are
  // passed on to it.
  FOldKeyDown = FActiveControl->OnKeyDown;
  FActiveControl->OnKeyDown = [this](TControl* sender, WORD& key, TShiftState s) {
    if (key == VK_ESCAPE) {
      endDrag(false);
      key = 0;
    } else if (FOldKeyDown) {
      FOldKeyDown(sender, key, s);
    }
  };
  // Without this the first line could be taken for the one left from the previous drag and be
  // skipped.
  FLineShown = false;
  drawLine(POINT{FWidth / 2 + FOffset.x - FWidth / 2, FHeight / 2 + FOffset.y - FHeight / 2});
}

void TSkinSplitter::MouseMove(TShiftState shift, int x, int y) {
  TSkinPanel::MouseMove(shift, x, y);
  if (!FSizing) return;
  FAllow = true;
  if (OnPosChanging) OnPosChanging(this, x, y, FAllow);
  // A refused move leaves FLast and the line at the last accepted place.
  if (!FAllow) {
    SetCursor(crNoDrop);
    return;
  }
  const bool horizontal = FStyle == spHorizontalFirst || FStyle == spHorizontalSecond;
  const POINT p = clamp(POINT{x, y});
  const bool clamped = horizontal ? p.y != y : p.x != x;
  // The cursor is set only when the pointer crosses a limit, not at every move.
  if (clamped != FNoDropCursor) {
    FNoDropCursor = clamped;
    if (clamped) SetCursor(crNoDrop);
    else UpdateState();
  }
  FLast = p;
  drawLine(p);
}

void TSkinSplitter::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  TSkinPanel::MouseUp(button, shift, x, y);
  if (!FSizing) return;
  FAllow = true;
  // The release is put to OnPosChanging once more. If accepted, the raw point is stored and
  // endDrag clamps it.
  if (OnPosChanging) OnPosChanging(this, x, y, FAllow);
  if (FAllow) FLast = POINT{x, y};
  endDrag(true);
}

bool TSkinSplitter::KeyDown(WORD& key, TShiftState shift) { return TSkinPanel::KeyDown(key, shift); }

void TSkinSplitter::endDrag(bool apply) {
  // The mouse release that follows an Escape finds the drag already over; MouseUp and this check
  // both stop there.
  if (!FSizing) return;
  FSizing = false;
  FLineShown = false;
  if (FParent) FParent->InvalidateRect(MakeRect(FLine.left(), FLine.top(), FLine.right() + 1, FLine.bottom() + 1));
  // The key handler is restored before the resize and OnPosChanged, so code run from those sees
  // the control's own handler again.
  if (FActiveControl) FActiveControl->OnKeyDown = FOldKeyDown;
  FActiveControl = nullptr;
  FOldKeyDown = nullptr;
  FNoDropCursor = false;
  UpdateState();
  if (!apply) return;
  POINT p = FLast;
  // The reverse of the sum in drawLine: turns the line's place in the parent back into a pointer
  // position.
  if (!FAllow) p = POINT{FPrevOrg.x - FLeft + FOffset.x - FWidth / 2, FPrevOrg.y - FTop + FOffset.y - FHeight / 2};
  p = clamp(p);
  POINT offset = FOffset;
  const auto aligned = [this](TAlign a) {
    return (FControlFirst && FControlFirst->Align() == a) || (FControlSecond && FControlSecond->Align() == a);
  };
  // A control on the right or bottom grows when the pointer moves towards the top left, so both
  // values change sign. With a grab at 1 and a release at -9, the difference -10 becomes 9 + 1 =
  // 10, and a width of 200 becomes 210.
  if (aligned(alRight)) p.x = -p.x, offset.x = -offset.x;
  if (aligned(alBottom)) p.y = -p.y, offset.y = -offset.y;
  const bool horizontal = FStyle == spHorizontalFirst || FStyle == spHorizontalSecond;
  TControl* resized = FStyle == spHorizontalFirst || FStyle == spVerticalFirst ? FControlFirst : FControlSecond;
  if (resized) {
    if (horizontal) {
      int h = std::max(1, int(resized->Height() + p.y - offset.y));
      const int room = FParent ? FParent->Height() - FHeight : h + 1;
      // Leaves space for the splitter: with a parent 400 high and a splitter of 3, room is 397,
      // and a height of 397 or more becomes 394.
      if (h >= room) h = room - 3;
      resized->SetHeight(h);
    } else {
      int w = std::max(1, int(resized->Width() + p.x - offset.x));
      const int room = FParent ? FParent->Width() - FWidth : w + 1;
      if (w >= room) w = room - 3;
      resized->SetWidth(w);
    }
  }
  // Runs after the resize, so the handler sees the new size; a cancelled drag returns earlier and
  // does not call it.
  if (OnPosChanged) OnPosChanged(this);
}
