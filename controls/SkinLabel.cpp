/*
 * Paints a one-line caption into the bitmap its caller passes and, when the text is wider than the
 * label, moves it left and right on a timer. ScrollStep changes FScrollPos, and DrawTo uses it as
 * the left offset of the text. DrawTo also stores the bitmap pointer, and ScrollStep does nothing
 * until one is stored, so scrolling starts after the first draw.
 */
#include "controls/SkinLabel.h"
#include <QFontMetrics>
#include <QPainter>
#include <QTimer>
#include "platform/gfx/BidiRuns.h"
#include "platform/vcl/ColorDialog.h"
#include "platform/win32/Time.h"

QColor ColorOf(TColor c) { return ColorOfValue(c); }

TSkinLabel::TSkinLabel(TWinControl* aOwner) : TBaseSkinControl(aOwner) {
  Font.setPointSize(9);
}

TSkinLabel::~TSkinLabel() = default;

// A caption of the same length keeps its scroll position, so a clock going from 01:23 to 01:24
// does not jump back. The step run here brings FScrollEnable up to date without waiting for the
// timer.
void TSkinLabel::SetCaption(const QString& value) {
  if (value == FCaption) return;
  if (value.size() != FCaption.size()) FScrollPos = 0;
  FCaption = value;
  ScrollStep();
  Invalidate();
}

void TSkinLabel::ResetScroll() {
  FScrollPos = 0;
  FScrollForward = false;
  FWait = false;
}

void TSkinLabel::SetScroll(bool value) {
  if (value == FScroll) return;
  FScroll = value;
  // The timer is created at the first change of the flag and takes a speed set before that.
  // FScrollSpeed is the milliseconds between ticks, so a larger value scrolls more slowly.
  if (!FTimer) {
    FTimer = std::make_unique<QTimer>();
    FTimer->setInterval(FScrollSpeed);
    QObject::connect(FTimer.get(), &QTimer::timeout, [this] { ScrollStep(); });
  }
  if (FScroll) FTimer->start();
  else FTimer->stop();
}

void TSkinLabel::SetScrollSpeed(int value) {
  FScrollSpeed = value;
  if (FTimer) FTimer->setInterval(value);
}

#define ZUV_LABEL_SETTER(Name, Type, Field) \
  void TSkinLabel::Set##Name(Type value) {  \
    if (value == Field) return;             \
    Field = value;                          \
    Invalidate();                           \
  }
ZUV_LABEL_SETTER(Alignment, TAlignment, FAlignment)
ZUV_LABEL_SETTER(Layout, TTextLayout, FLayout)
ZUV_LABEL_SETTER(Outline, bool, FOutline)
ZUV_LABEL_SETTER(OutlineColor, TColor, FOutlineColor)
ZUV_LABEL_SETTER(Shadow, bool, FShadow)
ZUV_LABEL_SETTER(ShadowColor, TColor, FShadowColor)
#undef ZUV_LABEL_SETTER

int TSkinLabel::textWidth() const { return QFontMetrics(Font).horizontalAdvance(FCaption); }

// With a label 100 wide, text 130 wide and a step of 1, the position falls from 0 to -31, waits
// for WaitTicks, climbs back to 0 and waits again.
void TSkinLabel::ScrollStep() {
  if (!FBufferBitmap || !FScroll || !Visible() || !Enabled() || FWidth <= 0 || FHeight <= 0) return;
  const int w = textWidth();
  if (w > FWidth) {
    FScrollEnable = true;
    if (FWait) {
      // The unsigned difference stays right when the tick counter wraps past zero.
      if (GetTickCount() - FWaitTime < WaitTicks) return;
      FWait = false;
    }
    if (FScrollForward) {
      FScrollPos += ScrollDistance;
      if (FScrollPos >= 0) FScrollForward = false, FWait = true, FWaitTime = GetTickCount();
    } else {
      FScrollPos -= ScrollDistance;
      if (w + FScrollPos < FWidth) FScrollForward = true, FWait = true, FWaitTime = GetTickCount();
    }
    Invalidate();
  } else {
    FScrollPos = 0;
    FScrollEnable = false;
    if (FOldWidth != FWidth) Invalidate();
  }
  FOldWidth = FWidth;
}

void TSkinLabel::DrawTo(TFastDIB& Dib) {
  FBufferBitmap = &Dib;
  TBaseSkinControl::DrawTo(Dib);
  if (!FNeedPaint || FCaption.isEmpty()) return;
  // Colours are looked up by character index, so a list shorter than the caption draws no text.
  if (CCL && int(CCL->size()) < FCaption.size()) return;
  QImage* canvas = Dib.GetCanvas();
  if (!canvas) return;
  QPainter dc(canvas);
  dc.setFont(Font);
  dc.setClipRect(FLeft, FTop, FWidth, FHeight);
  QRect a(FLeft, FTop, FWidth, FHeight);
  int flags = Qt::TextSingleLine | Qt::AlignVCenter | Qt::TextExpandTabs;
  if (FScroll && FScrollEnable) flags |= Qt::AlignLeft;
  else flags |= FAlignment == taRightJustify ? Qt::AlignRight : FAlignment == taCenter ? Qt::AlignHCenter : Qt::AlignLeft;
  if (FScroll) a.setLeft(FLeft + FScrollPos);
  // For a label at 0 with height 20 and text whose last row is 15, the shift is 20 - 16 = 4.
  if (FLayout == tlBottom) {
    const QRect measured = dc.boundingRect(a, flags, FCaption);
    a.translate(0, FHeight - (measured.bottom() + 1 - FTop));
  }
  if (FOutline) {
    dc.setPen(ColorOf(FOutlineColor));
    static const int offsets[12][2] = {{0, -2}, {-1, -1}, {0, -1}, {1, -1}, {-2, 0}, {-1, 0},
                                       {1, 0},  {2, 0},   {-1, 1}, {0, 1},  {1, 1},  {0, 2}};
    // The copies form a diamond two pixels around the text and come first, so the shadow and the
    // caption lie over them.
    for (const auto& o : offsets) dc.drawText(a.translated(o[0], o[1]), flags, FCaption);
  }
  if (FShadow) {
    dc.setPen(ColorOf(FShadowColor));
    dc.drawText(a.translated(1, 1), flags, FCaption);
  }
  if (!CCL) {
    dc.setPen(ColorOf(FontColor));
    dc.drawText(a, flags, FCaption);
    return;
  }
  // Runs of characters of one colour, cut where the text changes direction, from left to right.
  const QFontMetrics metrics(Font);
  auto colourAt = [&](qsizetype i) {
    // A null style yields a marker above 0xFFFFFF, which the drawing loop replaces with FontColor.
    const TCaptionStyle* style = (*CCL)[std::size_t(i)];
    return style ? style->FontColor : TColor(0x1FFFFFFF);
  };
  for (const TBidiRun& piece : VisualPieces(FCaption, [&](qsizetype x, qsizetype y) { return colourAt(x) == colourAt(y); })) {
    const TColor colour = colourAt(piece.From);
    const QString run = FCaption.mid(piece.From, piece.Length);
    dc.setPen(colour == TColor(0x1FFFFFFF) ? ColorOf(FontColor) : ColorOf(colour));
    dc.drawText(a, Qt::TextSingleLine | Qt::AlignVCenter | Qt::AlignLeft, run);
    a.setLeft(a.left() + metrics.horizontalAdvance(run));
  }
}
