/*
 * Paints a three-slice picture with an active and an inactive look, and a label shown as cells of
 * a bitmap or as a file type icon. The setters only store state and call Invalidate; the painting
 * happens in DrawTo, which runs the base class first and goes on only if FNeedPaint is set. Empty
 * or too narrow pictures draw nothing.
 */
#include "controls/SkinStatic.h"
#include <QRegularExpression>
#include "controls/SkinPanel.h"
#include "platform/vcl/FileTypeIcon.h"

void TSkinStatic::SetActive(bool value) {
  FActive = value;
  // Without an inactive picture both states draw FActiveBmp, so a change of state needs no
  // repaint.
  if (!FInactiveBmp.Empty()) Invalidate();
}

void TSkinStatic::SetSkinMargin1(int value) {
  if (value == FSkinMargin1) return;
  FSkinMargin1 = value;
  Invalidate();
}

void TSkinStatic::SetSkinMargin2(int value) {
  if (value == FSkinMargin2) return;
  FSkinMargin2 = value;
  Invalidate();
}

void TSkinStatic::DrawTo(TFastDIB& Dib) {
  TBaseSkinControl::DrawTo(Dib);
  if (!FNeedPaint) return;
  const TFastDIB& s = FActive || FInactiveBmp.Empty() ? FActiveBmp : FInactiveBmp;
  if (s.Empty()) return;
  const bool vertical = FAlign == alLeft || FAlign == alRight;
  if (!vertical && s.Width() - FSkinMargin1 - FSkinMargin2 <= 0) return;
  DrawSlices(Dib, BoundsRect(), FLeft, FTop, FWidth, FHeight, s, FSkinMargin1, FSkinMargin2, vertical, FTransparent,
             FTransparent > 2);
}

// The icon is loaded only here and only for a changed caption, so UseFileExt and LargeExtSize must
// be set first.
void TSkinPicLabel::SetCaption(const QString& value) {
  if (value == FCaption) return;
  FCaption = value;
  if (UseFileExt) {
    if (!FIcon) FIcon = std::make_unique<TFastDIB>();
    FIcon->Clear();
    if (!FCaption.isEmpty()) {
      const QImage icon = FileTypeIcon(FCaption, LargeExtSize);
      if (!icon.isNull()) FIcon->LoadFromHandle(&icon);
    }
  }
  Invalidate();
}

void TSkinPicLabel::SetAlignment(TAlignment value) {
  if (value == FAlignment) return;
  FAlignment = value;
  Invalidate();
}

void TSkinPicLabel::SetIsRunning(bool value) {
  if (value == FIsRunning) return;
  FIsRunning = value;
  Invalidate();
}

int TSkinPicLabel::offsetFor(int w) const {
  return FAlignment == taCenter ? (FWidth - w) / 2 : FAlignment == taRightJustify ? FWidth - w : 0;
}

int TSkinPicLabel::MappedCell() const {
  // Spaces and commas part the entries, semicolons the alternatives within one: with mp3;wav,flac
  // the caption FLAC gives cell 2.
  const QStringList entries = MapString.toUpper().split(QRegularExpression(QStringLiteral("[ ,]")), Qt::SkipEmptyParts);
  const QString caption = FCaption.toUpper();
  for (int i = 0; i < entries.size(); ++i)
    if (entries[i].split(u';').contains(caption)) return i + 1;
  return 0;
}

void TSkinPicLabel::DrawTo(TFastDIB& Dib) {
  TBaseSkinControl::DrawTo(Dib);
  if (!FNeedPaint) return;
  if (UseFileExt) {
    if (FIcon && !FIcon->Empty())
      DrawFastDIB(BoundsRect(), Dib, FLeft + offsetFor(FIcon->Width()), FTop, FIcon->Width(), FIcon->Height(), *FIcon, 0, 0, dmAlpha);
    return;
  }
  const TFastDIB& p = FIsRunning && !FPicture1.Empty() ? FPicture1 : FPicture;
  if (p.Empty()) return;
  const RECT clip = BoundsRect();
  if (!MapString.isEmpty()) {
    const int entries = int(MapString.split(QRegularExpression(QStringLiteral("[ ,]")), Qt::SkipEmptyParts).size());
    // Cell 0 is kept for no match: two entries and a 90 pixel wide picture give cells of 30, the
    // second entry's at 60.
    const int c = p.Width() / (entries + 1);
    if (c <= 0) return;
    DrawFastDIB(clip, Dib, FLeft + offsetFor(c), FTop, c, p.Height(), p, MappedCell() * c, 0, FTransparent);
    return;
  }
  const int c = p.Width() / 22;
  if (c <= 0) return;
  int x = FLeft + offsetFor(int(FCaption.size()) * c);
  for (QChar ch : FCaption) {
    // The cells cover codes 37 to 58, so the digit 0 (code 48) is cell 11. Other characters draw
    // nothing but still take a cell's width.
    const int code = ch.unicode() & 0xFF;
    if (code >= 37 && code <= 58) DrawFastDIB(clip, Dib, x, FTop, c, p.Height(), p, (code - 37) * c, 0, FTransparent);
    x += c;
  }
}
