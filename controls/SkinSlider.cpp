/*
 * Maps a value between Min and Max to a pixel position and back, for drawing the slider and for
 * dragging its thumb. The track, fill, marks, bookmarks and thumb are painted in that order, so
 * the thumb ends up on top. The thumb image holds two frames side by side, which is why its width
 * is halved throughout. ThumbOffset and the draw methods turn a value into pixels, and dragTo does
 * the reverse while the inherited FIsMouseDown is set. A vertical slider has Min at the bottom.
 */
#include "controls/SkinSlider.h"
#include <algorithm>

namespace {
// The bottom right pixel becomes the transparent colour, so a skin image must have its background
// there.
void KeyFromBottomRight(TFastDIB& d) {
  if (!d.Empty()) d.SetTransparentColor(d.GetPixel(d.Width() - 1, d.Height() - 1));
}
}  // namespace

// For a range of 0 to 100, a slider 210 wide and a thumb image 20 wide, the travel is 200 and
// position 25 gives 50. An empty range returns 0 before the division.
int TSkinSlider::ThumbOffset() const {
  const int R = Max - Min;
  if (R <= 0) return 0;
  const int L = VertSlider ? FHeight - FThumb.Height() : FWidth - FThumb.Width() / 2;
  if (L < 1) return 0;
  return VertSlider ? L - (FPosition - Min) * L / R : (FPosition - Min) * L / R;
}

void TSkinSlider::SetPosition(int value) {
  if (value == FPosition || Min >= Max) return;
  const int before = ThumbOffset();
  FPosition = std::clamp(value, Min, Max);
  // Repaints only when the thumb moves by at least a pixel. With a range of 1000 over 200 pixels,
  // going from 501 to 504 stays at pixel 100. OnChange is not called from here, only from mouse
  // handling.
  if (ThumbOffset() != before) Invalidate();
}

void TSkinSlider::DrawTo(TFastDIB& Dib) {
  TBaseSkinControl::DrawTo(Dib);
  if (!FNeedPaint) return;
  if (AlterSkin && FTransparent == 1) {
    KeyFromBottomRight(FThumb);
    KeyFromBottomRight(FS1);
    KeyFromBottomRight(FS2);
  }
  if (VertSlider) drawVertical(Dib);
  else drawHorizontal(Dib);
}

void TSkinSlider::drawHorizontal(TFastDIB& Dib) {
  if (FWidth < 11) return;
  const RECT clip = BoundsRect();
  RECT inner = clip;
  // In these modes the middle tiles are kept off the end pieces, so the two do not blend over each
  // other.
  if (FTransparent > 2) inner.left += Margin1, inner.right -= Margin2;
  const int TW = FThumb.Width(), TH = FThumb.Height();
  const int mode = FTransparent;
  // Images are centred in the control, or with AlterSkin against the thumb's height: a track 6
  // high beside a thumb 20 high starts at 7, and one taller than the thumb starts at 0.
  auto offsetOf = [&](const TFastDIB& img) {
    if (!AlterSkin) return (FHeight - img.Height()) / 2;
    return img.Height() < TH ? (TH - img.Height()) / 2 : 0;
  };
  // Track.
  const int l = offsetOf(FS1);
  const int a = FS1.Width() - Margin1 - Margin2;
  if (!FS1.Empty()) {
    if (a > 0)
      for (int c = 0; c <= FWidth / a; ++c) {
        const int x = Margin1 + c * a;
        // The last tile is cut short at the right end piece. With a width of 100, ends of 10 and
        // tiles of 30, the tile at 70 gets 20 pixels and the next one ends the loop.
        const int w = std::min(a, FWidth - Margin2 - x);
        if (w < 1) break;
        DrawFastDIB(inner, Dib, FLeft + x, FTop + l, w, FS1.Height(), FS1, Margin1, 0, mode);
      }
    DrawFastDIB(clip, Dib, FLeft, FTop + l, Margin1, FS1.Height(), FS1, 0, 0, mode);
    DrawFastDIB(clip, Dib, FLeft + FWidth - Margin2, FTop + l, Margin2, FS1.Height(), FS1, FS1.Width() - Margin2, 0, mode);
  }
  // A disabled slider or an empty range shows the bare track. The check also keeps the divisions
  // by R below from dividing by zero.
  if (!Enabled() || Min >= Max) return;
  const int R = Max - Min;
  // Drawing writes Max2 here, so with AutoMax2 a value set by the caller is lost at the next
  // paint.
  if (AutoMax2) Max2 = FPosition;
  // Fill up to Max2.
  const int J = (FWidth - TW / 2) * (Max2 - Min) / R + TW / 4;
  if (VisibleMax2 && J > 0 && !FS2.Empty()) {
    const int h = offsetOf(FS2);
    const int a2 = FS2.Width() - Margin1 - Margin2;
    if (a2 > 0)
      for (int c = 0; c <= FWidth / a2; ++c) {
        const int x = Margin1 + c * a2;
        const int w = std::min(a2, J - Margin2 - x);
        if (w < 1) break;
        DrawFastDIB(inner, Dib, FLeft + x, FTop + h, w, FS2.Height(), FS2, Margin1, 0, mode);
      }
    DrawFastDIB(clip, Dib, FLeft, FTop + h, Margin1, FS2.Height(), FS2, 0, 0, mode);
    // A fill too short for both end pieces shows only the left one.
    if (J >= Margin1 + Margin2 - 2)
      DrawFastDIB(clip, Dib, FLeft + J - Margin2, FTop + h, Margin2, FS2.Height(), FS2, FS2.Width() - Margin2, 0, mode);
  }
  // This is the same travel as in ThumbOffset, so marks and bookmarks use the thumb's scale.
  const int L = FWidth - TW / 2;
  auto markBase = [&](const TFastDIB& ref) {
    if (!AlterSkin) return (FHeight - TH) / 2;
    return ref.Height() < TH ? (TH - ref.Height()) / 2 : 0;
  };
  // A-B marks and the line between them.
  if (VisibleMark && (Mark1 >= 1 || Mark2 >= 1) && L >= 1) {
    const int s = MarkBottom ? 1 : -1;
    const int x1 = (Mark1 - Min) * L / R, y1 = FMark1.Height() * s + markBase(FS2);
    DrawFastDIB(clip, Dib, FLeft + x1, FTop + y1, FMark1.Width(), FMark1.Height(), FMark1, 0, 0, mode);
    // The second mark and the line need Mark2 beyond Mark1; until then only the first mark is
    // drawn.
    if (Mark1 < Mark2) {
      const int x2 = (Mark2 - Min) * L / R + TW / 2 - 5, y2 = FMark2.Height() * s + markBase(FS1);
      DrawFastDIB(clip, Dib, FLeft + x2, FTop + y2, FMark2.Width(), FMark2.Height(), FMark2, 0, 0, mode);
      const int xs = x1 - FMark1.Width() / 4, xe = x2 + FMark2.Width() / 4 + FMark2.Width() / 2;
      // The line image has 4 fixed pixels at each end, and the g pixels between them are repeated.
      const int y = y2 + FMarkLine.Height() * s, hw = FMarkLine.Width() / 2, g = FMarkLine.Width() - 8;
      if (!FMarkLine.Empty()) {
        if (g > 0)
          for (int i = 0; i < (xe - xs) / g; ++i)
            DrawFastDIB(clip, Dib, FLeft + xs + hw + 4 + i * g, FTop + y, g, FMarkLine.Height(), FMarkLine, 4, 0, mode);
        DrawFastDIB(clip, Dib, FLeft + xs + hw, FTop + y, 4, FMarkLine.Height(), FMarkLine, 0, 0, mode);
        DrawFastDIB(clip, Dib, FLeft + xe + hw - 4, FTop + y, 4, FMarkLine.Height(), FMarkLine, FMarkLine.Width() - 4, 0,
                    mode);
      }
    }
  }
  // Bookmarks.
  if (!FBookMarks.empty() && !FBookMark.Empty() && L > 0) {
    const int yb = FBookMark.Height() + markBase(FS1);
    for (int p : FBookMarks)
      DrawFastDIB(clip, Dib, FLeft + (p - Min) * L / R, FTop + yb, FBookMark.Width(), FBookMark.Height(), FBookMark, 0, 0,
                  mode);
  }
  // Thumb.
  if (L < 1 || FThumb.Empty()) return;
  const int x = (FPosition - Min) * L / R;
  const int y = !AlterSkin ? (FHeight - TH) / 2 : FS1.Height() < TH ? 0 : (FS1.Height() - TH) / 2;
  // The two styles use the frames in opposite order: the left frame means released with AlterSkin
  // and pressed without it.
  const bool leftFrame = AlterSkin ? !FIsMouseDown : FIsMouseDown;
  // An opaque slider still draws its thumb in mode 1, the one used with the transparent colour, so
  // that the track can show around it.
  DrawFastDIB(clip, Dib, FLeft + x, FTop + y, TW / 2, TH, FThumb, leftFrame ? 0 : TW / 2, 0, FTransparent == 0 ? 1 : mode);
}

void TSkinSlider::drawVertical(TFastDIB& Dib) {
  if (FHeight < 11) return;
  const RECT clip = BoundsRect();
  RECT inner = clip;
  if (FTransparent > 2) inner.top += Margin1, inner.bottom -= Margin2;
  const int TW = FThumb.Width(), TH = FThumb.Height();
  const int mode = FTransparent;
  auto offsetOf = [&](const TFastDIB& img) {
    if (!AlterSkin) return (FWidth - img.Width()) / 2;
    return img.Width() < TW ? (TW / 2 - img.Width()) / 2 : 0;
  };
  // Lays an image over the full height and leaves the cutting to box and mid. The fill uses this
  // to keep its pattern in place while its top edge moves.
  auto lay = [&](const TFastDIB& img, RECT box, RECT mid) {
    const int r = offsetOf(img);
    const int a = img.Height() - Margin1 - Margin2;
    if (a > 0)
      for (int c = 0; c <= FHeight / a; ++c) {
        const int y = Margin1 + c * a;
        const int h = std::min(a, FHeight - Margin2 - y);
        if (h < 1) break;
        DrawFastDIB(mid, Dib, FLeft + r, FTop + y, img.Width(), h, img, 0, Margin1, mode);
      }
    DrawFastDIB(box, Dib, FLeft + r, FTop, img.Width(), Margin1, img, 0, 0, mode);
    DrawFastDIB(box, Dib, FLeft + r, FTop + FHeight - Margin2, img.Width(), Margin2, img, 0, img.Height() - Margin2, mode);
  };
  if (!FS1.Empty()) lay(FS1, clip, inner);
  if (!Enabled() || Min >= Max) return;
  const int R = Max - Min;
  if (AutoMax2) Max2 = FPosition;
  // The top edge of the fill, at the middle of the thumb: a height of 220, a thumb 20 high and
  // Max2 at 25 of 100 give 200 - 50 + 10 = 160.
  const int V = (FHeight - TH) - (FHeight - TH) * (Max2 - Min) / R + TH / 2;
  if (VisibleMax2 && V > 0 && !FS2.Empty()) {
    RECT box = clip, mid = inner;
    box.top += V;
    mid.top = std::max(mid.top, box.top);
    lay(FS2, box, mid);
  }
  const int L = FHeight - TH;
  if (!FBookMarks.empty() && !FBookMark.Empty() && L > 0) {
    const int xb = FBookMark.Width() + (!AlterSkin ? (FWidth - TW / 2) / 2 : FS2.Width() < TW ? (TW / 2 - FS2.Width()) / 2 : 0);
    for (int p : FBookMarks)
      DrawFastDIB(clip, Dib, FLeft + xb, FTop + L - (p - Min) * L / R, FBookMark.Width(), FBookMark.Height(), FBookMark, 0,
                  0, mode);
  }
  if (L < 1 || FThumb.Empty()) return;
  const int y = L - (FPosition - Min) * L / R;
  const int x = !AlterSkin ? (FWidth - TW / 2) / 2 : FS2.Width() < TW ? 0 : (FS1.Width() - TW / 2) / 2;
  const bool leftFrame = AlterSkin ? !FIsMouseDown : FIsMouseDown;
  DrawFastDIB(clip, Dib, FLeft + x, FTop + y, TW / 2, TH, FThumb, leftFrame ? 0 : TW / 2, 0, FTransparent == 0 ? 1 : mode);
}

// The pointer is taken as the middle of the thumb. With a width of 210, a thumb image of 20 and a
// range of 0 to 100, x = 55 gives 50 * 100 / 200 = 25. If the thumb leaves no room to travel, the
// position stays as it is.
void TSkinSlider::dragTo(int x, int y) {
  if (!FIsMouseDown) return;
  const int TW = FThumb.Width(), TH = FThumb.Height(), R = Max - Min;
  int p = FPosition;
  if (!VertSlider && TW / 2 < FWidth) p = (x - TW / 4) * R / (FWidth - TW / 2) + Min;
  else if (VertSlider && TH < FHeight) p = R * (FHeight - y - TH / 2) / (FHeight - TH) + Min;
  // std::clamp needs its upper bound not below the lower one, hence the inner max.
  p = std::clamp(p, Min, std::max(Min, Max));
  if (p != FPosition) {
    FPosition = p;
    if (AlterSkin && OnChange) OnChange(this);
    Invalidate();
  }
}

void TSkinSlider::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  // A right click during a drag ends it without a report: MouseUp finds FIsMouseDown cleared and
  // does not call OnChange. The position reached so far is kept.
  if (button == mbRight && FIsMouseDown) {
    FIsMouseDown = false;
    Tag &= 0xFF;
    return;
  }
  TBaseSkinControl::MouseDown(button, shift, x, y);
  if (button != mbLeft) return;
  const int TW = FThumb.Width(), TH = FThumb.Height();
  // The thumb jumps to the pointer only for a press near its band. With a height of 30 and a thumb
  // 15 high, y must lie between 6 and 24.
  const bool inBand = VertSlider ? ((FWidth - TW / 2 - 5) / 2 < x && x < (FWidth + TW / 2 + 5) / 2)
                                 : ((FHeight - TH - 5) / 2 < y && y < (FHeight + TH + 5) / 2);
  if (inBand) {
    dragTo(x, y);
    Invalidate();
  }
}

void TSkinSlider::MouseMove(TShiftState shift, int x, int y) {
  TBaseSkinControl::MouseMove(shift, x, y);
  dragTo(x, y);
}

void TSkinSlider::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  // The flag is tested before the base handler gets the release, as that handler may change it.
  if (FIsMouseDown && OnChange) OnChange(this);
  TBaseSkinControl::MouseUp(button, shift, x, y);
  Invalidate();
}
