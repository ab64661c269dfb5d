// The on-screen menus of the video transform: a title bar and a control bar cut from the skin's
// shared pictures, built on the user-interface thread, hit-tested from the main window's mouse
// handlers and blended into every frame with a fade.
#include <algorithm>
#include <cmath>
#include "foundation/graphics/FrameDIBs.h"
#include "foundation/language/MessageTexts.h"
#include "foundation/options/OptionVariables.h"
#include "platform/vcl/Canvas.h"
#include "platform/win32/messages/WindowMessages.h"
#include "video/picture/DIBCopy.h"
#include "video/picture/DIBPicture.h"
#include "video/picture/OverlayBlend.h"
#include "video/text/TextDrawing.h"
#include "codecs/link/VideoOptions.h"
#include "video/transform/VideoTransform.h"


namespace {

// Cuts skin cells into ready-made menu pictures, one for each highlight state, and shows the one
// the pointer selects. InitTopMenu and InitBtmMenu fill the arrays under FReconnectLock; the mouse
// handlers choose an index and a fade direction; DrawMenus steps the fade and blends the chosen
// picture into FInImage. An index of -1 means that nothing is drawn. DrawMenus also posts the
// request that gets the menus built, and FreeMenuImages resets the state so that it can ask again.
constexpr std::uint32_t kRGB = 0xFFFFFF;

// A cell of the skin; keyed, the pixels of the cell's first pixel's colour stay out.
void CopyCell(const TFastDIB& src, int sx, int sy, int w, int h, TFastDIB& dst, int dx, int dy, bool keyed) {
  // The cell's first pixel may be read as the key below, so an origin outside the skin ends the
  // copy here.
  if (src.Empty() || sx < 0 || sy < 0 || sx >= src.Width() || sy >= src.Height()) return;
  // Without a key -1 is passed; a colour masked to 24 bits can never equal it.
  CopyDIBRect(src, sx, sy, w, h, dst, dx, dy, keyed ? std::int64_t(src.GetPixel(sx, sy) & kRGB) : -1);
}

// The pointer in the picture, from a point in a window area of width x height.
bool ToPicture(int x, int y, int width, int height, int pictureWidth, int pictureHeight, int& px, int& py) {
  if (width <= 0 || height <= 0) return false;
  // x 960 in an area 1920 wide over a picture 1280 wide gives 640. The results are written even
  // when the point turns out to be outside, and BtmMenuMouseMove uses them that way while
  // dragging.
  px = int(std::lround(double(x) * pictureWidth / width));
  py = int(std::lround(double(y) * pictureHeight / height));
  return px >= 0 && py >= 0 && px < pictureWidth && py < pictureHeight;
}

// A fade starts when the pointer comes onto a menu or leaves it.
void StartFade(int previous, int hit, bool& forward, std::int32_t& alpha) {
  // Moving from one item to another changes nothing, since both values are 0 or more. Coming back
  // during a fade-out restarts the fade from 0.
  if (previous < 0 && hit >= 0) {
    if (!forward) alpha = 0;
    forward = true;
  } else if (previous >= 0 && hit < 0) {
    forward = false;
  }
}

// One frame of a menu's fade; false when it has faded out.
bool StepFade(bool forward, std::int32_t& alpha, int limit) {
  // With a limit of 100 the step is 25: four frames to full strength, and on the way out the fifth
  // frame passes below 0 and ends the menu. The minimum of 1 keeps small limits moving.
  const int step = std::max(1, limit / 4);
  alpha = forward ? std::min(alpha + step, limit) : alpha - step;
  return alpha >= 0;
}

}  // namespace

void TVideoTransform::InitTopMenu() {
  TBCAutoLock l(&FReconnectLock);
  if (FInitTopMenu) return;
  // Set before the skin is checked, so a skin without this bar, or a size not yet known, does not
  // bring a new request with every frame. FreeMenuImages clears it.
  FInitTopMenu = true;
  FTopMenuAsked = false;
  const TFastDIB& normal = FrameDIB(fsTopNormal);
  const TFastDIB& lit = FrameDIB(fsTopSelected);
  const int cw = normal.Width() / 6, ch = normal.Height();
  if (cw <= 0 || ch <= 0 || FOutWidth <= 0 || FRealWidth <= 0) return;
  auto skin = [&](bool highlighted) -> const TFastDIB& { return highlighted && !lit.Empty() ? lit : normal; };
  const QString title = FTitle.isEmpty() ? QStringLiteral("The Rerudoza") : FTitle;
  // The index is the hit value of TopMenuMouseMove. The remainder by 5 names the lit part: 0 the
  // bar, 1 the left cell, 2 to 4 the right cells; 5 to 9 are the zoomed set. Index 8 therefore
  // lights the middle right cell, taken from skin cell 4 instead of 2.
  for (int i = 0; i < 10; ++i) {
    const int b = i % 5;
    TFastDIB dib;
    dib.SetSize(RoundUp16(FOutWidth), ch);
    for (int x = 0; x < dib.Width(); x += cw) CopyCell(skin(b == 0), 5 * cw, 0, cw, ch, dib, x, 0, false);
    CopyCell(skin(b == 1), 0, 0, cw, ch, dib, 0, 0, true);
    for (int p = 0; p < 3; ++p) {
      const int cell = i >= 5 && p == 1 ? 4 : p + 1;
      // Placed from FRealWidth, not from the rounded DIB width, to agree with the hit test in
      // TopMenuMouseMove.
      CopyCell(skin(b == p + 2), cell * cw, 0, cw, ch, dib, FRealWidth - (3 - p) * cw, 0, true);
    }
    const int left = cw, right = FRealWidth - 3 * cw;
    if (right > left) {
      // One pixel of the bar near the title's left end is sampled, clamped for tiny skins. The
      // title takes its inverse, so 0x202020 gives 0xDFDFDF.
      const std::uint32_t under = dib.GetPixel(std::min(left + 15, dib.Width() - 1), std::min(5, ch - 1));
      TCanvas canvas(dib.PBits(), dib.Width(), dib.Height(), dib.Width() * 4);
      canvas.Font.Name = DefaultMessageFontName;
      canvas.Font.SetSize(9);
      canvas.Font.Style = fsBold;
      canvas.Font.Charset = BYTE(LanguageCharset);
      // DIB pixels and COLORREF hold red and blue in opposite order, so the colour is swapped for
      // the canvas.
      canvas.Font.Color = SwapRedBlue(~under & kRGB);
      canvas.Brush.Style = TBrushStyle::bsClear;
      RECT r{left, 0, right, ch};
      DrawTextW(canvas.Handle(), reinterpret_cast<const char16_t*>(title.utf16()), int(title.size()), &r,
                DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
    FreeYV12Image(FTopMenuArray[i]);
    FTopMenuArray[i] = YV12FromDIB(dib, TDIBMasks{TDIBMasks::None});
  }
  FTopMenuWidth = cw;
  FTopMenuHeight = ch;
}

void TVideoTransform::InitBtmMenu() {
  TBCAutoLock l(&FReconnectLock);
  if (FInitBtnMenu) return;
  FInitBtnMenu = true;
  FBtmMenuAsked = false;
  const TFastDIB& ctrl = FrameDIB(fsControlMenu);
  const TFastDIB& bar = FrameDIB(fsTrackBar);
  // The sheet has 7 columns and 12 rows; row i becomes picture i, the hit value of
  // BtmMenuMouseMove.
  const int a = ctrl.Width() / 7, h = ctrl.Height() / 12;
  if (a <= 0 || h <= 0 || FOutWidth <= 0 || FRealWidth <= 0) return;
  const int barH = std::min(bar.Height(), h);
  const int barTop = (h - barH) / 2, barLeft = 5 * a + a / 2, barRight = FRealWidth - a - a / 2;
  // In the menu's own coordinates. With cells 40 wide and a picture of 640 it runs from 220 to
  // 580. On a narrow picture the maximum makes the width 0 instead of negative, and the mouse
  // handler then skips its division.
  FTrackBarRect = RECT{barLeft, barTop, std::max(barLeft, barRight), barTop + barH};
  for (int i = 0; i < 12; ++i) {
    TFastDIB dib;
    dib.SetSize(RoundUp16(FOutWidth), h);
    const int row = i * h;
    CopyCell(ctrl, 0, row, 5 * a, h, dib, 0, 0, false);
    // Column 5 is stretched over the space between the buttons and the right cell, 200 to 600 in a
    // picture of 640 with cells of 40. The track bar goes on top of it.
    StretchDIBRect(ctrl, 5 * a, row, a, h, dib, 5 * a, 0, FRealWidth - a - 5 * a, h);
    StretchDIBRect(bar, 0, 0, bar.Width(), barH, dib, barLeft, barTop, barRight - barLeft, barH);
    CopyCell(ctrl, 6 * a, row, a, h, dib, FRealWidth - a, 0, false);
    FreeYV12Image(FBtmMenuArray[i]);
    FBtmMenuArray[i] = YV12FromDIB(dib);
  }
  for (const auto& [slot, index] : {std::pair{fsTrackBarTip, 12}, std::pair{fsVolumeTip, 13}}) {
    const TFastDIB& tip = FrameDIB(slot);
    FreeYV12Image(FBtmMenuArray[index]);
    // The slot stays null for an absent tip, and DrawMenus then draws none.
    if (tip.Empty()) continue;
    TFastDIB dib;
    dib.SetSize(RoundUp16(tip.Width()), RoundUpEven(tip.Height()));
    // The size is rounded up, so the added columns and row take the colour of the tip's first
    // pixel.
    dib.FillRect(0, 0, dib.Width(), dib.Height(), tip.GetPixel(0, 0));
    CopyCell(tip, 0, 0, tip.Width(), tip.Height(), dib, 0, 0, false);
    FBtmMenuArray[index] = YV12FromDIB(dib);
  }
  FBtmMenuWidth = a;
  FBtmMenuHeight = h;
}

int TVideoTransform::TopMenuMouseMove(int x, int y, int width, int height, bool zoomed) {
  TVideoTransformHost* host = VideoTransformHost();
  if ((host && host->IsClosing()) || !FTopMenuArray[0]) return -1;
  int px = 0, py = 0, hit = -1;
  if (ToPicture(x, y, width, height, FRealWidth, FOutHeight, px, py) && py <= FTopMenuHeight) {
    const int c = FTopMenuWidth, r = FRealWidth;
    // A point on a shared edge belongs to the earlier branch. With cells of 30 in a width of 640,
    // 550 to 580 is 2, 581 to 610 is 3 and anything further right is 4.
    if (px <= c) hit = 1;
    else if (px >= r - 3 * c && px <= r - 2 * c) hit = 2;
    else if (px >= r - 2 * c && px <= r - c) hit = 3;
    else if (px >= r - c) hit = 4;
    else hit = 0;
    if (zoomed) hit += 5;
  }
  TBCAutoLock l(&FReconnectLock);
  StartFade(FTopMenuLastHit, hit, FTopMenuForword, FTopMenuAlpha);
  FTopMenuLastHit = hit;
  // The index is kept when the pointer leaves, because the fade-out still needs its picture;
  // DrawMenus sets it to -1 at the end.
  if (hit >= 0) FTopMenuIndex = hit;
  return hit;
}

int TVideoTransform::BtmMenuMouseMove(int x, int y, int width, int height, int state, int* volume) {
  TVideoTransformHost* host = VideoTransformHost();
  if ((host && host->IsClosing()) || !FBtmMenuArray[0]) return -1;
  int px = 0, py = 0;
  const bool inside = ToPicture(x, y, width, height, FRealWidth, FOutHeight, px, py);
  const int barWidth = int(FTrackBarRect.right - FTrackBarRect.left);
  if (barWidth > 0)
    FMouseMediaPos = std::clamp<std::int64_t>(FTimeTotal * (px - FTrackBarRect.left) / barWidth, 0, FTimeTotal);
  // While the position is dragged the lit item stays as it was and no fade starts. Writing
  // FTimeCurrent makes the track bar tip follow the pointer.
  if (state == 1) {
    FTimeCurrent = FMouseMediaPos;
    return FBtmMenuIndex;
  }
  if (state == 2) {
    // With a menu 115 high in a picture 600 high, row 490 gives 100, row 540 gives 50 and row 590
    // gives 0. The height test keeps the divisor positive.
    if (FBtmMenuHeight - 15 > 0 && volume)
      *volume = std::clamp(100 - (py - FOutHeight + FBtmMenuHeight - 5) * 100 / (FBtmMenuHeight - 15), 0, 100);
    return FBtmMenuIndex;
  }
  int hit = -1;
  if (inside && py >= FOutHeight - FBtmMenuHeight) {
    hit = 0;
    const int a = FBtmMenuWidth;
    const bool lower = py >= FOutHeight - FBtmMenuHeight / 2;
    // Five buttons in two rows: with cells of 40, px 90 is item 3 in the upper half and 9 in the
    // lower. The right cell counts as 6 at either height.
    if (a > 0 && px < 5 * a) hit = px / a + 1 + (lower ? 6 : 0);
    if (a > 0 && px >= FRealWidth - a) hit = 6;
  }
  TBCAutoLock l(&FReconnectLock);
  StartFade(FBtmMenuLastHit, hit, FBtmMenuForword, FBtmMenuAlpha);
  FBtmMenuLastHit = hit;
  if (hit >= 0) FBtmMenuIndex = hit;
  return hit;
}

void TVideoTransform::FreeMenuImages() {
  for (PYV12Image& p : FTopMenuArray) FreeYV12Image(p);
  for (PYV12Image& p : FBtmMenuArray) FreeYV12Image(p);
  // Both the built and the asked flags must be cleared, since either one stops DrawMenus from
  // requesting a rebuild.
  FInitTopMenu = FInitBtnMenu = false;
  FTopMenuAsked = FBtmMenuAsked = false;
  FTopMenuIndex = FBtmMenuIndex = -1;
  FTopMenuLastHit = FBtmMenuLastHit = -1;
  FTopMenuAlpha = FBtmMenuAlpha = 0;
}

void TVideoTransform::DrawMenus() {
  // The menus are built on the user-interface thread: ask once until they are.
  auto ask = [this](std::atomic<bool>& asked, bool built, WPARAM which) {
    // The exchange comes last, so a menu type below 2 does not use up the request, and raising the
    // option later still posts it.
    if (ControlMenuType < 2 || built || asked.exchange(true)) return;
    if (const HWND wnd = VideoCodecMainWindow.load()) PostMessage(wnd, MsgBuildOsdMenu, which, LPARAM(this));
  };
  ask(FTopMenuAsked, FInitTopMenu, 0);
  if (const int i = FTopMenuIndex; i >= 0 && i < 10 && FTopMenuArray[i]) {
    if (StepFade(FTopMenuForword, FTopMenuAlpha, FCtrlMenuAlpha)) {
      PYV12Image m = FTopMenuArray[i];
      const int h = std::min(FTopMenuHeight, m->Height);
      BlendYV12Rect(m, FInImage, TPictureRect{0, 0, FOutWidth, h}, TPictureRect{0, 0, FOutWidth, h}, FTopMenuAlpha);
    } else {
      FTopMenuIndex = -1;
    }
  }
  ask(FBtmMenuAsked, FInitBtnMenu, 1);
  const int i = FBtmMenuIndex;
  if (i < 0 || i > 11 || !FBtmMenuArray[i]) return;
  if (!StepFade(FBtmMenuForword, FBtmMenuAlpha, FCtrlMenuAlpha)) {
    FBtmMenuIndex = -1;
    return;
  }
  PYV12Image m = FBtmMenuArray[i];
  const int h = std::min(FBtmMenuHeight, m->Height), top = FOutHeight - h;
  BlendYV12Rect(m, FInImage, TPictureRect{0, 0, FOutWidth, h}, TPictureRect{0, top, FOutWidth, top + h},
                FBtmMenuAlpha);
  auto tip = [&](PYV12Image t, int x, int y) {
    if (!t) return;
    DrawYV12Image(t, FInImage, TPictureRect{0, 0, t->Width, t->Height},
                  TPictureRect{x, y, x + t->Width, y + t->Height}, FBtmMenuAlpha);
  };
  // The zero test protects the division below. With the bar at 220 and 360 wide, half the total
  // time puts the tip's centre at 400.
  if (PYV12Image t = FBtmMenuArray[12]; t && FTimeTotal != 0) {
    const std::int64_t barWidth = FTrackBarRect.right - FTrackBarRect.left;
    const int cx = int(FTrackBarRect.left + std::clamp<std::int64_t>(FTimeCurrent, 0, FTimeTotal) * barWidth / FTimeTotal);
    const int cy = top + int(FTrackBarRect.top + FTrackBarRect.bottom) / 2 + 2;
    tip(t, cx - t->Width / 2, cy - t->Height / 2);
  }
  if (PYV12Image t = FBtmMenuArray[13]; t && i == 6) {
    const int u = FBtmMenuHeight / 10;
    // With a menu 110 high the margin u is 11 and the travel 77: volume 100 puts the tip at row
    // 11, 50 at row 49 and 0 at row 88.
    tip(t, FRealWidth - t->Width, top + u + (100 - std::clamp(VolumeLevel, 0, 100)) * (FBtmMenuHeight - 3 * u) / 100);
  }
}
