/*
 * Draws one frame of a four-frame strip according to the button's state and tracks which button
 * the pointer is over. HoveredButton is the one hover shared by all these buttons: takeHover moves
 * it, and MouseLeave, the destructor and a timer clear it. A held button clicks repeatedly through
 * a timer of its own, which MouseUp ends.
 */
#include "controls/SkinButton.h"
#include <QCursor>
#include <QTimer>
#include <QWidget>
#include "foundation/graphics/Regions.h"
#include "platform/win32/Time.h"

namespace {
TSkinButton* HoveredButton = nullptr;

QTimer& HoverWatch() {
  // Made at the first hover and never deleted, so no timer is destroyed during static cleanup.
  static QTimer* timer = [] {
    auto* t = new QTimer;
    t->setInterval(400);
    QObject::connect(t, &QTimer::timeout, [] { TSkinButton::CheckHover(); });
    return t;
  }();
  return *timer;
}
}  // namespace

TSkinButton::TSkinButton(TWinControl* aOwner) : TBaseSkinControl(aOwner) {}

TSkinButton::~TSkinButton() {
  // CheckHover would otherwise use a destroyed button.
  if (HoveredButton == this) HoveredButton = nullptr;
}

void TSkinButton::SetDown(bool value) {
  if (value == FDown) return;
  FDown = value;
  Invalidate();
}

void TSkinButton::SetEnableEmul(bool value) {
  if (value == FEnableEmul) return;
  FEnableEmul = value;
  Invalidate();
}

int TSkinButton::Frame() const {
  if (!Enabled() || !FEnableEmul) return 1;
  if (FDown) return FIsMouseDown ? 2 : 3;
  // A press shows frame 3 only while the pointer is inside; dragging out with the button held
  // falls back to 2.
  if (FIsMouseDown && FIsMouseInControl) return 3;
  if (FIsMouseDown || FIsMouseInControl) return 2;
  return 0;
}

void TSkinButton::DrawTo(TFastDIB& Dib) {
  TBaseSkinControl::DrawTo(Dib);
  if (!FNeedPaint) return;
  if (FGlyph.Empty()) {
    Dib.FillRect(FLeft, FTop, FWidth, FHeight, 0);
    return;
  }
  const int fw = FGlyph.Width() / 4, fh = FGlyph.Height();
  const int frameLeft = Frame() * fw;
  // The + 1 puts an odd spare pixel left and above: width 21 and frame width 16 leave 5, 3 of them
  // on the left.
  int x = (FWidth - fw + 1) / 2, y = (FHeight - fh + 1) / 2;
  if (FDown || (FIsMouseDown && FIsMouseInControl)) x += OffsetX, y += OffsetY;
  // The key is the bottom-left pixel of the frame drawn now, so it is read again at each paint.
  if (FTransparent != 0) FGlyph.SetTransparentColor(FGlyph.GetPixel(frameLeft, fh - 1));
  DrawFastDIB(BoundsRect(), Dib, FLeft + x, FTop + y, fw, fh, FGlyph, frameLeft, 0, FTransparent);
  // Built once, from the first frame, and then kept; until then HitTest follows the base alone.
  if (UsingTransRgn && !FRgn) {
    HRGN rgn = FastDIBToRegion(0, 0, fw, fh, FGlyph, 0, 0);
    FRgnShape = rgn ? rgn->ToQRegion() : QRegion();
    FRgn = std::move(rgn);
  }
}

bool TSkinButton::HitTest(int x, int y) const {
  if (!TBaseSkinControl::HitTest(x, y)) return false;
  return !FRgn || FRgnShape.contains(QPoint(x, y));
}

void TSkinButton::Click() {
  if (GroupIndex > 0) {
    SetDown(AllowAllUp ? !FDown : true);
    if (FDown && !AllowAllUp && FParent) {
      for (int i = 0; i < FParent->ControlCount(); ++i) {
        auto* other = dynamic_cast<TSkinButton*>(FParent->Controls(i));
        if (other && other != this && other->GroupIndex == GroupIndex) other->SetDown(false);
      }
    }
  }
  TBaseSkinControl::Click();
}

void TSkinButton::stopRepeat() { FCalTimer.reset(); }

void TSkinButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  TBaseSkinControl::MouseDown(button, shift, x, y);
  if (button != mbLeft) return;
  Invalidate();
  stopRepeat();
  if (ClickInterval > 0) {
    FOldTick = GetTickCount();
    FCalTimer = std::make_unique<QTimer>();
    FCalTimer->setInterval(ClickInterval);
    QObject::connect(FCalTimer.get(), &QTimer::timeout, [this] {
      // With ClickInterval 100 and ClickDelay 500 the tick near 600 ms is the first to click. The
      // unsigned difference survives the counter's wrap.
      if (GetTickCount() - FOldTick > ClickDelay) Click();
    });
    FCalTimer->start();
  }
}

void TSkinButton::takeHover() {
  FIsMouseInControl = true;
  Invalidate();
  if (HoveredButton && HoveredButton != this) {
    HoveredButton->FIsMouseInControl = false;
    HoveredButton->Invalidate();
  }
  HoveredButton = this;
  if (!HoverWatch().isActive()) HoverWatch().start();
}

void TSkinButton::MouseMove(TShiftState shift, int x, int y) {
  if (!FIsMouseInControl) takeHover();
  TBaseSkinControl::MouseMove(shift, x, y);
}

void TSkinButton::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  TBaseSkinControl::MouseUp(button, shift, x, y);
  Invalidate();
  stopRepeat();
}

void TSkinButton::MouseEnter() {
  takeHover();
  TBaseSkinControl::MouseEnter();
}

void TSkinButton::MouseLeave() {
  // Another button may have taken the hover already; its claim must stay.
  if (HoveredButton == this) HoveredButton = nullptr;
  FIsMouseInControl = false;
  Invalidate();
  TBaseSkinControl::MouseLeave();
}

void TSkinButton::CheckHover() {
  TSkinButton* b = HoveredButton;
  if (!b) {
    // With no hover left the watch stops itself; takeHover starts it again.
    HoverWatch().stop();
    return;
  }
  try {
    const QPoint origin = ClientToScreen(b, QPoint(0, 0));
    const QPoint p = QCursor::pos() - origin;
    if (p.x() < 0 || p.y() < 0 || p.x() >= b->Width() || p.y() >= b->Height()) {
      b->FIsMouseInControl = false;
      b->Invalidate();
      HoveredButton = nullptr;
    }
  } catch (...) {
    HoveredButton = nullptr;
  }
}
