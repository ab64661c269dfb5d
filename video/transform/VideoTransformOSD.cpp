// The on-screen texts of the video transform: the static text and the effect entries (fading
// and scrolling texts, pictures), drawn into DIBs on the caller's thread, made into masked
// pictures and composed into every frame by MenuDrawProcess.
#include <algorithm>
#include <memory>
#include "foundation/language/MessageTexts.h"
#include "foundation/options/OptionVariables.h"
#include "video/picture/DIBPicture.h"
#include "video/picture/OverlayBlend.h"
#include "video/picture/PictureOps.h"
#include "video/text/TextDrawing.h"
#include "video/transform/OSDFonts.h"
#include "video/transform/VideoTransform.h"


namespace {

// Makes keyed pictures out of texts and composes the overlay layers of a frame. A text is measured
// on a tiny probe canvas and then drawn in the measured font on a DIB of its final size, both
// outside FReconnectLock, which is taken to publish the result. FEffectTextList owns its pictures;
// DrawEffectEntries draws them, advances their fade or scroll, and frees an entry once its alpha
// is negative. MenuDrawProcess fixes the order of the layers, so a capture hook sees only what was
// drawn before its turn.
void messageFont(TCanvas& canvas, const QString& face) {
  canvas.Font.Name = face;
  canvas.Font.Charset = BYTE(LanguageCharset);
  canvas.Font.Style = fsBold;
  canvas.Brush.Style = TBrushStyle::bsClear;
}

// A 2 x 2 picture whose canvas measures in the bold message font of a face.
struct TProbe {
  // Declared before the canvas, which draws into its bits, so that the canvas is destroyed first.
  // TKeyedText keeps the same order.
  TFastDIB dib;
  std::unique_ptr<TCanvas> canvas;
  explicit TProbe(const QString& face) {
    dib.SetSize(2, 2);
    // The last argument is the row length in bytes, two pixels of 4 bytes.
    canvas = std::make_unique<TCanvas>(dib.PBits(), 2, 2, 8);
    messageFont(*canvas, face);
  }
};

// A text picture of w x h on the caption key colour, its canvas in the measured font.
struct TKeyedText {
  TFastDIB dib;
  std::unique_ptr<TCanvas> canvas;
  TKeyedText(int w, int h, const TCanvasFont& font) {
    dib.SetSize(w, h);
    dib.FillRect(0, 0, w, h, SwapRedBlue(CaptionKeyColor(0)));
    canvas = std::make_unique<TCanvas>(dib.PBits(), w, h, w * 4);
    canvas->Font = font;
    canvas->Brush.Style = TBrushStyle::bsClear;
  }
};

// DT_CALCRECT draws nothing; it breaks the text at the given width and sets the rectangle to the
// space needed, from which both sizes are read.
int calcHeight(TCanvas& canvas, const QString& text, int width, int* measuredWidth) {
  RECT r{0, 0, width, 0};
  DrawTextW(canvas.Handle(), reinterpret_cast<const char16_t*>(text.utf16()), int(text.size()), &r,
            DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
  if (measuredWidth) *measuredWidth = int(r.right - r.left);
  return int(r.bottom - r.top);
}

}  // namespace

int TVideoTransform::GetTextHeight() {
  TProbe probe(DefaultMessageFontName);
  // StaticTextOut uses the same font scale and the same rounding, so this is also the height of
  // its picture for a single line.
  SetOSDFontSizeForWidth(*probe.canvas, FRealWidth * 3 / 2, false);
  return RoundUpEven(int(probe.canvas->TextExtent(QStringLiteral("A")).cy) + 4);
}

void TVideoTransform::StaticTextOut(int x, int y, COLORREF col, const QString& text) {
  // An unchanged text is not drawn again, even with another position or colour. An empty text
  // leaves the picture alone but is still remembered below, so the former text is rebuilt when it
  // returns.
  if (!text.isEmpty() && text != FOldStaticText) {
    TProbe probe(DefaultMessageFontName);
    SetOSDFontSizeForWidth(*probe.canvas, FRealWidth * 3 / 2, false);
    const SIZE extent = probe.canvas->TextExtent(text);
    // An extent of 100 x 20 gives a picture of 112 x 24. The text starts at (2, 2), which leaves
    // room for the outline around it.
    TKeyedText picture(RoundUp16(int(extent.cx) + 6), RoundUpEven(int(extent.cy) + 4), probe.canvas->Font);
    const TFastDIB& dib = picture.dib;
    DrawOutlineText(0, *picture.canvas, 2, 2, text, false, false, true);
    picture.canvas->Font.Color = col;
    picture.canvas->TextOut(2, 2, text);
    TBCAutoLock l(&FReconnectLock);
    FStaticFontPos = POINT{x, y};
    if (FStaticFontImage && (FStaticFontImage->Width != dib.Width() || FStaticFontImage->Height != dib.Height()))
      FreeYV12Image(FStaticFontImage);
    if (!FStaticFontImage) FStaticFontImage = YV12FromDIB(dib);
    else RefillYV12FromDIB(FStaticFontImage, dib);
  }
  FOldStaticText = text;
}

// Returns the height of the wrapped block without the picture's margins, 0 for an empty text. With
// cal set it only measures and adds no entry.
int TVideoTransform::EffectTextOutSub(int x, int y, int dType, COLORREF col, const QString& text, bool cal) {
  if (text.isEmpty()) return 0;
  TProbe probe(MessageFontName);
  TCanvas& measure = *probe.canvas;
  SetOSDFontSizeForWidth(measure, FRealWidth, false);
  if (FRealWidth >= 400) {
    const int cx = WidestAt100(measure);
    // Sizes the font by the picture: a width of 800 with cx 160 and MessageAutoSizeVal 20 gives
    // 25. The result never falls below 7, and a setting of 0 counts as 1.
    measure.Font.SetSize(std::max(
        7, int(std::int64_t(FRealWidth) * 100 / (std::int64_t(cx) * std::max(1, MessageAutoSizeVal)))));
  }
  const QString widest = WidestCharacter();
  const int one = calcHeight(measure, widest, FRealWidth, nullptr);
  int measured = 0;
  // A line holding the widest character is appended and its height taken off again: two text lines
  // of 30 measure 90 and give 60. The extra line also keeps the measured width at least as wide as
  // that character.
  const int blockHeight = calcHeight(measure, text + u'\n' + widest, FRealWidth, &measured) - one;
  if (cal) return blockHeight;
  // The width is capped before it is rounded up, so it can pass FRealWidth by up to 15 pixels.
  const int width = RoundUp16(std::min(measured + 6, FRealWidth));
  const int height = RoundUpEven(blockHeight + 4);
  if (width <= 0 || height <= 0) return blockHeight;
  TKeyedText picture(width, height, measure.Font);
  TCanvas& canvas = *picture.canvas;
  canvas.Font.Color = COLORREF(CaptionOutlineColor[0]);
  const auto* chars = reinterpret_cast<const char16_t*>(text.utf16());
  const RECT rect{2, 2, 2 + measured, 2 + blockHeight};
  auto draw = [&](POINT o) {
    RECT r{rect.left + o.x, rect.top + o.y, rect.right + o.x, rect.bottom + o.y};
    DrawTextW(canvas.Handle(), chars, int(text.size()), &r, DT_WORDBREAK | DT_NOPREFIX);
  };
  if (CaptionBoldOutline[0]) {
    // The bold outline: the thick table, then (0, -2) once more.
    for (const POINT& o : ThickOutlineOffsets) draw(o);
    draw(POINT{0, -2});
  } else {
    for (const POINT& o : ThinOutlineOffsets) draw(o);
  }
  // The text colour goes on after all outline passes; drawn earlier, it would be covered by them.
  canvas.Font.Color = col;
  draw(POINT{0, 0});
  PYV12Image image = YV12FromDIB(picture.dib);
  TBCAutoLock l(&FReconnectLock);
  // Alpha, hold count and fade flag start at 0, so the entry is invisible on its first frame and
  // DrawEffectEntries brings it in.
  FEffectTextList.push_back(TEffectEntry{image, 0, 0, 0, dType, x, y});
  return blockHeight;
}

void TVideoTransform::AddEffectPicture(int x, int y, int dType, PYV12Image img) {
  if (!img) return;
  TBCAutoLock l(&FReconnectLock);
  // The list takes over the picture, which is freed when the entry ends or in FreeOSDImages; the
  // caller must not free it.
  FEffectTextList.push_back(TEffectEntry{img, 0, 0, 0, dType, x, y});
}

void TVideoTransform::RemoveLocalEffect() {
  TBCAutoLock l(&FReconnectLock);
  for (TEffectEntry& e : FEffectTextList)
    if (e.DType == 1) e.Alpha = -1;
}

std::size_t TVideoTransform::EffectCount() {
  TBCAutoLock l(&FReconnectLock);
  return FEffectTextList.size();
}

void TVideoTransform::FreeOSDImages() {
  for (TEffectEntry& e : FEffectTextList) FreeYV12Image(e.Image);
  FEffectTextList.clear();
  FreeYV12Image(FPlayTimeImage);
  for (int i = 0; i < 4; ++i) {
    FreeYV12Image(FCaptionForeImage[i]);
    FreeYV12Image(FCaptionBackImage[i]);
  }
  FreeYV12Image(FOverlayImage);
  FreeMenuImages();
}

void TVideoTransform::DrawEffectEntries() {
  // Runs from the end so that an erase does not shift entries still to be visited. The decrement
  // inside the test lets the unsigned counter stop after entry 0.
  for (std::size_t n = FEffectTextList.size(); n-- > 0;) {
    TEffectEntry& e = FEffectTextList[n];
    if (e.Alpha < 0) {
      FreeYV12Image(e.Image);
      FEffectTextList.erase(FEffectTextList.begin() + std::ptrdiff_t(n));
      continue;
    }
    const int w = e.Image->Width, h = e.Image->Height;
    // Raises the picture until its last row fits: one 100 high in an output of 480 starts at row
    // 380 at the latest.
    const int top = std::min(e.Y, FOutHeight - h);
    const TPictureRect src{0, 0, w, h}, dst{e.X, top, e.X + w, top + h};
    if (e.Alpha >= 255) MaskCopyYV12Rect(e.Image, FInImage, src, dst);
    else DrawYV12Image(e.Image, FInImage, src, dst, e.Alpha);
    // Type 1 gains 30 per frame and is full after 9 frames, holds for 20, then loses 30 per frame.
    // From 255 the ninth step gives -15, and the next call removes the entry.
    if (e.DType == 1) {
      if (e.FadeOut) {
        e.Alpha -= 30;
      } else if (e.Alpha < 255) {
        e.Alpha = std::min(255, e.Alpha + 30);
      } else if (++e.Hold >= 20) {
        e.FadeOut = 1;
      }
    } else if (e.DType == 2) {
      // Type 2 climbs one row per frame. Its alpha stays 0 while Y is at or below the bottom edge,
      // rises by 5 up to 150 inside the picture, and falls by 5 once Y is under 40, so from 150 it
      // takes 31 frames to end.
      --e.Y;
      if (e.Y < 40) e.Alpha -= 5;
      else if (e.Y < FOutHeight) e.Alpha = std::min(150, e.Alpha + 5);
    }
  }
}

void TVideoTransform::CaptureFor(void (*hook)(TVideoTransform*)) {
  if (!hook) return;
  // The work picture's size (its height is the output height): the grab before the effects shares it.
  if (FCaptureImage && (FCaptureImage->Width != FInImage->Width || FCaptureImage->Height != FInImage->Height))
    FreeYV12Image(FCaptureImage);
  if (!FCaptureImage) FCaptureImage = CreateYV12Image(FInImage->Width, FInImage->Height, 0, 0);
  // The hook gets a copy in FCaptureImage, so layers drawn later do not change what it captured.
  // The copy's buffer is reused while the size stays the same.
  CopyYV12Planes(FInImage, FCaptureImage, true, true, true);
  hook(this);
}

void TVideoTransform::MenuDrawProcess(REFERENCE_TIME st, REFERENCE_TIME et) {
  if (!FInImage) return;
  TVideoTransformHost* host = VideoTransformHost();
  const bool closing = host && host->IsClosing();
  // A failing layer or hook costs this frame's on-screen display, not the picture.
  try {
    // 1. The information panel and time display.
    if (!closing && host && host->InfoSwitchesOn() && FPlayTimeImage) {
      const TPictureRect r{0, 0, FPlayTimeImage->Width, FPlayTimeImage->Height};
      DrawYV12Image(FPlayTimeImage, FInImage, r, r, PlaybackInfoAlpha);
    }
    // 2. The captions.
    if (CaptionVisible) DrawCaptionSlots();
    // 3. The picture with its captions, to the capture hook.
    if (FPostVideoCaptureEvent && !(st == -1 && et == -1))
      FPostVideoCaptureEvent(FPostVideoCaptureContext, st, et, FInImage->y_plain, FInImage->u_plain,
                             FInImage->v_plain, FRealWidth, FInImage->Height, FInImage->Width);
    // 4. The overlay picture, centred.
    DrawOverlayPicture();
    // 5. The main capture.
    CaptureFor(FOutMainCaptureCallBack);
  } catch (...) {
  }
  // 6. The picture grab.
  CaptureFor(FOutPicGrabCallBack);
  // While the host closes, the captions and captures above still run, but the static text, effects
  // and menus are left out.
  if (closing) return;
  // 7. The static text, opaque through its masks.
  if (FStaticFontImage) {
    const int w = FStaticFontImage->Width, h = FStaticFontImage->Height;
    MaskCopyYV12Rect(FStaticFontImage, FInImage, TPictureRect{0, 0, w, h},
                     TPictureRect{int(FStaticFontPos.x), int(FStaticFontPos.y), int(FStaticFontPos.x) + w,
                                  int(FStaticFontPos.y) + h});
  }
  // 8. The effect entries, last to first.
  DrawEffectEntries();
  // 9 to 12. The on-screen menus.
  DrawMenus();
}
