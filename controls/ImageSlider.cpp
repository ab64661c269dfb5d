/*
 * Builds a slider from pictures: a ruler stretched to the widget's length and a child widget as
 * thumb, with an optional second thumb in TLevelSlider. AdjustElements lays everything out after a
 * change of size, picture or orientation. Values and pixels are converted by OffsetOfValue and
 * ValueAtOffset, and MoveThumbTo is the one place that moves a thumb along its axis. Dragging
 * writes the value through MoveThumbTo, whereas keys and presses beside the thumb go through Jump
 * and SetValue; both ways end in Changed.
 */
#include "controls/ImageSlider.h"

#include <QBitmap>
#include "platform/vcl/Cursors.h"
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>

namespace {

const QColor Key(255, 0, 255);

// The built-in pictures: two thumb frames side by side on the key colour, and a groove.
QImage defaultImage(TSlider::TSliderImage index) {
  // Relies on the order of the enum: the vertical pictures follow the horizontal ones, starting at
  // siVThumb.
  const bool vertical = index >= TSlider::siVThumb;
  QImage img;
  QPainter p;
  switch (index) {
    case TSlider::siHThumb:
    case TSlider::siVThumb: {
      const int fw = vertical ? 21 : 11, fh = vertical ? 11 : 21;
      img = QImage(fw * 2, fh, QImage::Format_RGB32);
      img.fill(Key);
      p.begin(&img);
      for (int f = 0; f < 2; ++f) {
        // One column and one row smaller than the frame, so the frame's bottom-right pixel keeps
        // the key colour that adjustSize looks up there.
        const QRect r(f * fw, 0, fw - 1, fh - 1);
        p.fillRect(r, f ? QColor(200, 210, 230) : QColor(225, 225, 225));
        p.setPen(QColor(255, 255, 255));
        p.drawLine(r.topLeft(), r.topRight());
        p.drawLine(r.topLeft(), r.bottomLeft());
        p.setPen(QColor(96, 96, 96));
        p.drawLine(r.bottomLeft(), r.bottomRight());
        p.drawLine(r.topRight(), r.bottomRight());
      }
      break;
    }
    default: {
      const bool selected = index == TSlider::siHSelRuler || index == TSlider::siVSelRuler;
      img = QImage(vertical ? 6 : 20, vertical ? 20 : 6, QImage::Format_RGB32);
      img.fill(Key);
      p.begin(&img);
      // The groove takes 4 of the 6 pixels across, and the line left on either side stays in the
      // key colour and turns transparent in keyed.
      const QRect groove = vertical ? QRect(1, 0, 4, 20) : QRect(0, 1, 20, 4);
      p.fillRect(groove, selected ? QColor(70, 150, 230) : QColor(128, 128, 128));
      p.setPen(QColor(64, 64, 64));
      if (vertical) p.drawLine(1, 0, 1, 19);
      else p.drawLine(0, 1, 19, 1);
      // The key in the bottom-right corner marks the transparent colour.
      p.end();
      img.setPixelColor(img.width() - 1, img.height() - 1, Key);
      return img;
    }
  }
  p.end();
  return img;
}

// The colour of the bottom-right pixel becomes transparent.
QImage keyed(const QImage& image) {
  if (image.isNull()) return image;
  QImage out = image.convertToFormat(QImage::Format_ARGB32);
  // The format conversion can change the alpha byte, so only the colour is compared. Every pixel
  // of that colour goes, inside the picture as well as at its edge.
  const QRgb key = out.pixel(out.width() - 1, out.height() - 1) & 0xFFFFFF;
  for (int y = 0; y < out.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < out.width(); ++x)
      if ((line[x] & 0xFFFFFF) == key) line[x] = 0;
  }
  return out;
}

int roundHalfEven(double v) { return int(std::nearbyint(v)); }

}  // namespace

TSliderThumb::TSliderThumb(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setCursor(ScreenCursor(crSliderHand).value_or(QCursor(Qt::PointingHandCursor)));
}

// Keeps the pointer, not a copy, so the picture must outlive the thumb. After the picture behind
// it is replaced this has to be called again, as TSlider::SetImage does, because size and mask are
// derived from it.
void TSliderThumb::SetBitmap(const QImage* bitmap) {
  FBitmap = bitmap;
  FRgnUpdate = false;
  adjustSize();
  update();
}

void TSliderThumb::SetDown(bool value) {
  if (value == FDown) return;
  FDown = value;
  update();
}

// With one state the whole picture is the thumb; with two it is split into an up frame on the left
// and a down frame on the right.
void TSliderThumb::SetNumStates(int value) {
  value = std::clamp(value, 1, 2);
  if (value == FNumStates) return;
  FNumStates = value;
  adjustSize();
}

void TSliderThumb::adjustSize() {
  if (!FBitmap || FBitmap->isNull()) return;
  const int fw = FBitmap->width() / FNumStates;
  resize(fw, FBitmap->height());
  // The window takes the first frame's shape, its bottom-right colour being transparent. The
  // colours are compared without their alpha byte, which pictures from files leave at 0.
  const int h = FBitmap->height();
  // Taken from the corner of the first frame, not of the whole picture.
  const QRgb key = FBitmap->pixel(fw - 1, h - 1) & 0xFFFFFF;
  // In a bitmap mask the 1 bits are the visible ones, so pixels in the key colour get 0 and are
  // cut out of the window.
  QImage mask(fw, h, QImage::Format_MonoLSB);
  mask.setColor(0, qRgb(255, 255, 255));
  mask.setColor(1, qRgb(0, 0, 0));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < fw; ++x) mask.setPixel(x, y, (FBitmap->pixel(x, y) & 0xFFFFFF) == key ? 0 : 1);
  setMask(QBitmap::fromImage(mask));
  FRgnUpdate = true;
}

void TSliderThumb::paintEvent(QPaintEvent*) {
  if (!FBitmap || FBitmap->isNull()) return;
  const int fw = FBitmap->width() / FNumStates;
  if (!FRgnUpdate) adjustSize();
  QPainter p(this);
  // Both frames are drawn through the mask of the first, so they should share its outline.
  p.drawImage(0, 0, *FBitmap, FDown && FNumStates == 2 ? fw : 0, 0, fw, FBitmap->height());
}

// The pictures must exist before the thumb is given one, and the thumb must have its size before
// AdjustElements works out the travel. The timer repeats a held press every 400 ms.
TSlider::TSlider(QWidget* parent) : QWidget(parent) {
  resize(140, 40);
  setFocusPolicy(Qt::StrongFocus);
  FThumb = new TSliderThumb(this);
  for (int i = 0; i < 6; ++i) FImages[i] = defaultImage(TSliderImage(i));
  FThumb->SetBitmap(&FImages[siHThumb]);
  AttachThumbMouse(FThumb, [this]() -> int& { return FValue; });
  FTimer.setInterval(400);
  QObject::connect(&FTimer, &QTimer::timeout, [this] { trackStep(); });
  AdjustElements();
}

// A null or empty picture brings the built-in one back and clears its bit in FUserImages.
void TSlider::SetImage(TSliderImage index, const QImage* bitmap) {
  if (bitmap && !bitmap->isNull()) {
    FImages[index] = bitmap->convertToFormat(QImage::Format_RGB32);
    FUserImages |= 1u << index;
  } else {
    FImages[index] = defaultImage(index);
    FUserImages &= ~(1u << index);
  }
  const TSliderImage thumb = FOrientation == soHorizontal ? siHThumb : siVThumb;
  // Given again whichever picture changed, since the thumb's size and mask may be out of date;
  // AdjustElements must come after it because the travel depends on the thumb's size.
  FThumb->SetBitmap(&FImages[thumb]);
  FThumb->TransparentColor = FImages[thumb].pixel(FImages[thumb].width() - 1, FImages[thumb].height() - 1);
  AdjustElements();
  update();
}

void TSlider::SetEdgeSize(int value) {
  const QImage& ruler = FImages[FOrientation == soHorizontal ? siHRuler : siVRuler];
  const int length = FOrientation == soHorizontal ? ruler.width() : ruler.height();
  // The two end caps must leave some middle to repeat: a ruler 20 long takes an edge of 9 at most.
  if (2 * value >= length || value == FEdgeSize || value < 0) return;
  FEdgeSize = value;
  AdjustElements();
  update();
}

void TSlider::SetOrientation(TSliderOrientation value) {
  if (value == FOrientation) return;
  FOrientation = value;
  FThumb->SetBitmap(&FImages[value == soHorizontal ? siHThumb : siVThumb]);
  AdjustElements();
  update();
}

void TSlider::SetOptions(int value) {
  FOptions = value;
  update();
}

// A minimum at or above the maximum is ignored, which keeps the range above zero. To move 0..10 to
// 20..30, set the maximum first. SetValue then pulls the value into the new range and may report a
// change.
void TSlider::SetMinValue(int value) {
  if (value >= FMaxValue) return;
  FMinValue = value;
  SetValue(FValue);
  if (FOptions & soShowPoints) update();
}

void TSlider::SetMaxValue(int value) {
  if (value <= FMinValue) return;
  FMaxValue = value;
  SetValue(FValue);
  if (FOptions & soShowPoints) update();
}

void TSlider::SetIncrement(int value) {
  // The increment is a divisor in ValueAtOffset and Jump, so it must stay positive.
  if (value <= 0 || value == FIncrement) return;
  FIncrement = value;
  SetValue(FValue);
  update();
}

void TSlider::SetTransparent(bool value) {
  FTransparent = value;
  update();
}

void TSlider::SetShowSelRuler(bool value) {
  FShowSelRuler = value;
  update();
}

// Stretches a ruler picture to the widget's length by repeating its middle between two end caps of
// FEdgeSize, so the ends keep their shape.
QImage TSlider::buildRuler(const QImage& image) const {
  if (image.isNull()) return {};
  const bool h = FOrientation == soHorizontal;
  const int length = std::max(h ? width() : height(), 0);
  const int imageLength = h ? image.width() : image.height();
  QImage out(h ? length : image.width(), h ? image.height() : length, QImage::Format_RGB32);
  if (out.isNull()) return {};
  // Filled with the corner colour, so whatever no piece covers becomes transparent in keyed.
  out.fill(image.pixel(image.width() - 1, image.height() - 1));
  const int E = FEdgeSize, a = length - 2 * E, s = imageLength - 2 * E;
  if (s <= 0 || a / s < 0) return keyed(out);
  // For length 140, a picture 20 long and E = 2: a = 136, s = 16, n = 9 and r = 8. The first piece
  // covers 0 to 17, seven middles reach 129, and the last piece takes source pixels 10 to 19, end
  // cap included, to 130 to 139.
  const int n = a / s + 1, r = a % s;
  QPainter p(&out);
  auto piece = [&](int from, int count, int to) {
    if (h) p.drawImage(QPoint(to, 0), image, QRect(from, 0, count, image.height()));
    else p.drawImage(QPoint(0, to), image, QRect(0, from, image.width(), count));
  };
  piece(0, imageLength - E, 0);
  for (int i = 1; i <= n - 2; ++i) piece(E, s, E + i * s);
  if (n >= 2) piece(E + s - r, E + r, E + (n - 1) * s);
  p.end();
  return keyed(out);
}

// Rebuilds both rulers, centres the thinner of ruler and thumb on the thicker, and leaves the
// strip beyond them for the scale marks. With a thumb 21 high and a ruler 6 high the ruler starts
// at y = 7 and the marks at y = 22.
void TSlider::AdjustElements() {
  const bool h = FOrientation == soHorizontal;
  FRuler = buildRuler(FImages[h ? siHRuler : siVRuler]);
  FSelRuler = buildRuler(FImages[h ? siHSelRuler : siVSelRuler]);
  const int tw = FThumb->width(), th = FThumb->height();
  if (h) {
    if (FRuler.height() < th) {
      FThumb->move(FThumb->x(), 0);
      FRulerOrg = QPoint(0, (th - FRuler.height()) / 2);
      FPointsRect = QRect(QPoint(FRulerOrg.x(), th + 1), QPoint(FRuler.width() + FRulerOrg.x() - 1, height() - 2));
    } else {
      FThumb->move(FThumb->x(), (FRuler.height() - th) / 2);
      FRulerOrg = QPoint(0, 0);
      FPointsRect = QRect(QPoint(0, FRuler.height() + 1), QPoint(FRuler.width() - 1, height() - 2));
    }
  } else {
    if (FRuler.width() < tw) {
      FThumb->move(0, FThumb->y());
      FRulerOrg = QPoint((tw - FRuler.width()) / 2, 0);
      FPointsRect = QRect(QPoint(tw + 1, FRulerOrg.y()), QPoint(width() - 2, FRuler.height() + FRulerOrg.y() - 1));
    } else {
      FThumb->move((FRuler.width() - tw) / 2, FThumb->y());
      FRulerOrg = QPoint(0, 0);
      FPointsRect = QRect(QPoint(FRuler.width() + 1, 0), QPoint(width() - 2, FRuler.height() - 1));
    }
  }
  // A local copy with sliding off: laying out moves the thumb but neither writes the value nor
  // reports a change.
  int v = FValue;
  MoveThumbTo(FThumb, OffsetOfValue(v), v, false);
}

// The pixels the thumb can move, 129 for a length of 140 and a thumb of 11. It is negative when
// the slider is shorter than its thumb, so callers have to allow for that.
int TSlider::Travel() const {
  return FOrientation == soHorizontal ? FRuler.width() - FThumb->width() : FRuler.height() - FThumb->height();
}

int TSlider::OffsetOfValue(int v) const {
  if (FMaxValue == FMinValue) return 0;
  // With a range of 0..100 and a travel of 129, the value 50 gives 64.5 and so offset 64.
  return roundHalfEven(double(v - FMinValue) * Travel() / (FMaxValue - FMinValue));
}

int TSlider::ValueAtOffset(int offset) const {
  const int L = Travel();
  // No travel: every place is the minimum.
  if (L <= 0) return FMinValue;
  int v = roundHalfEven(double(offset) * (FMaxValue - FMinValue) / L);
  // Steps count from the minimum and round down: in a range of 0..100 with travel 129, offset 70
  // gives 54, and an increment of 10 makes it 50.
  if (!(FOptions & soSmooth)) v = v / FIncrement * FIncrement;
  return v + FMinValue;
}

// Offsets grow with the value. A vertical slider has its minimum at the bottom, so the offset is
// measured from there: height 140, thumb top 100 and thumb height 11 give 29.
int TSlider::axisOfThumb(const TSliderThumb* thumb) const {
  return FOrientation == soHorizontal ? thumb->x() : height() - thumb->y() - thumb->height();
}

int TSlider::ThumbOffset() const { return axisOfThumb(FThumb); }

void TSlider::MoveThumbTo(TSliderThumb* thumb, int offset, int& value, bool sliding) {
  const int requested = offset;
  // The inner max keeps the clamp's bounds in order when there is no travel.
  offset = std::clamp(offset, 0, std::max(Travel(), 0));
  // Going to a value and back snaps the thumb to a step: with range 0..100, travel 129 and
  // increment 10, offset 70 becomes value 50 and then offset 64.
  if (!(FOptions & soSmooth)) offset = OffsetOfValue(ValueAtOffset(offset));
  const int before = axisOfThumb(thumb);
  if (FOrientation == soHorizontal) thumb->move(offset, thumb->y());
  else thumb->move(thumb->x(), height() - offset - thumb->height());
  // Only a drag writes the value, and it does so before Changed, so a handler reads the new one.
  // Other callers have already stored theirs.
  if (sliding) {
    const int v = ValueAtOffset(offset);
    if (v != value) {
      value = v;
      Changed();
    }
  }
  if (offset != requested) {
    thumb->update();
    if (before != offset && FShowSelRuler && !FSelRuler.isNull()) update();
  }
}

// The value is stored and the thumb moved before Changed runs. Setting the value it already has
// reports nothing, so a handler that sets the same value again does not loop.
void TSlider::SetValue(int value) {
  value = std::clamp(value, FMinValue, FMaxValue);
  const bool changed = value != FValue;
  FValue = value;
  int v = FValue;
  MoveThumbTo(FThumb, OffsetOfValue(FValue), v, false);
  if (changed) Changed();
}

void TSlider::Changed() {
  if (OnChange) OnChange(this);
}

void TSlider::Jump(TJumpMode mode) {
  switch (mode) {
    case jmHome: SetValue(FMinValue); break;
    case jmEnd: SetValue(FMaxValue); break;
    // Steps land on multiples of the increment: at 10, jmNext takes 37 to 40, and jmPrior takes 40
    // to 30. SetValue holds the result within the limits.
    case jmNext: SetValue(FValue / FIncrement * FIncrement + FIncrement); break;
    case jmPrior: SetValue(FValue / FIncrement * FIncrement - FIncrement); break;
    default: break;
  }
}

// The value comes as a function returning a reference, so the same drag code serves FValue and the
// second thumb's FValue2. The handlers share FHit and FSliding, which belong to one drag at a
// time.
void TSlider::AttachThumbMouse(TSliderThumb* thumb, std::function<int&()> value) {
  thumb->OnMouseDown = [this, thumb](QMouseEvent* e) {
    setFocus();
    if (e->button() != Qt::LeftButton) return;
    // Where in the thumb it was gripped; subtracting this during the drag keeps that point under
    // the pointer instead of making the thumb jump.
    FHit = FOrientation == soHorizontal ? int(e->position().x()) : int(e->position().y());
    FSliding = true;
    thumb->SetDown(true);
    if (OnStartTracking) OnStartTracking(this);
  };
  thumb->OnMouseMove = [this, thumb, value](QMouseEvent* e) {
    if (!FSliding || !(e->buttons() & Qt::LeftButton)) return;
    // The thumb moves during the drag, so positions relative to it are of no use until mapped to
    // the slider.
    const QPoint p = thumb->mapToParent(e->position().toPoint());
    int& v = value();
    if (FOrientation == soHorizontal) {
      MoveThumbTo(thumb, p.x() - FHit, v, true);
    } else {
      const int top = p.y() - FHit;
      // Turns the thumb's top edge into an offset from the bottom, the reverse of what MoveThumbTo
      // does.
      MoveThumbTo(thumb, height() - top - thumb->height(), v, true);
    }
  };
  thumb->OnMouseUp = [this, thumb](QMouseEvent*) {
    // Without a drag under way there is nothing to end, so OnStopTracking follows only an earlier
    // OnStartTracking.
    if (!FSliding) return;
    FSliding = false;
    thumb->SetDown(false);
    if (OnStopTracking) OnStopTracking(this);
  };
}

// Called once by the press itself and then by the timer. It jumps while the pointer is still
// beyond the thumb on the side where the press began, so the thumb does not swing back after
// passing the pointer. The timer runs on until the release, and moving the pointer further out
// resumes the jumps.
void TSlider::trackStep() {
  const QRect t = FThumb->geometry();
  const bool h = FOrientation == soHorizontal;
  bool onSide = false;
  if (FStartJump == jmPrior) onSide = h ? FMousePos.x() < t.left() : FMousePos.y() > t.bottom();
  else if (FStartJump == jmNext) onSide = h ? FMousePos.x() > t.right() : FMousePos.y() < t.top();
  if (onSide) Jump(FStartJump);
  if (!FTimer.isActive()) FTimer.start();
}

void TSlider::mousePressEvent(QMouseEvent* e) {
  setFocus();
  if (e->button() != Qt::LeftButton) return;
  FTracking = true;
  FMousePos = e->position().toPoint();
  const QRect t = FThumb->geometry();
  // A press on the thumb goes to the thumb's own widget; jmNone is for one that lies level with it
  // along the axis but beside it.
  if (FOrientation == soHorizontal) FStartJump = FMousePos.x() < t.left() ? jmPrior : FMousePos.x() > t.right() ? jmNext : jmNone;
  else FStartJump = FMousePos.y() < t.top() ? jmNext : FMousePos.y() > t.bottom() ? jmPrior : jmNone;
  trackStep();
}

void TSlider::mouseMoveEvent(QMouseEvent* e) {
  // trackStep compares against this position, so a held press follows the pointer.
  if (FTracking) FMousePos = e->position().toPoint();
  unsetCursor();
}

void TSlider::mouseReleaseEvent(QMouseEvent*) {
  FTimer.stop();
  FTracking = false;
}

void TSlider::keyPressEvent(QKeyEvent* e) {
  // Keys with a modifier, and below those that mean nothing to this orientation, go to QWidget so
  // that others can use them.
  if (e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) return QWidget::keyPressEvent(e);
  const bool h = FOrientation == soHorizontal;
  TJumpMode mode = jmNone;
  switch (e->key()) {
    case Qt::Key_Home: mode = jmHome; break;
    case Qt::Key_End: mode = jmEnd; break;
    case Qt::Key_Left: mode = h ? jmPrior : jmNone; break;
    case Qt::Key_Right: mode = h ? jmNext : jmNone; break;
    // Up is the next value because a vertical slider grows upwards.
    case Qt::Key_Up: mode = h ? jmNone : jmNext; break;
    case Qt::Key_Down: mode = h ? jmNone : jmPrior; break;
    default: break;
  }
  if (mode == jmNone) return QWidget::keyPressEvent(e);
  Jump(mode);
  e->accept();
}

void TSlider::focusInEvent(QFocusEvent* e) {
  QWidget::focusInEvent(e);
  FActive = true;
  if (FOptions & soShowFocus) update();
}

void TSlider::focusOutEvent(QFocusEvent* e) {
  QWidget::focusOutEvent(e);
  FActive = false;
  if (FOptions & soShowFocus) update();
}

void TSlider::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  // The rulers are built for one exact length, so each new size needs new ones.
  AdjustElements();
}

bool TSlider::limitsPass() const {
  // Without a parent both sizes are 0, so any parent limit that is set fails; a limit of 0 takes
  // no part.
  const int pw = parentWidget() ? parentWidget()->width() : 0, ph = parentWidget() ? parentWidget()->height() : 0;
  const auto below = [](int value, int limit) { return limit > 0 && value < limit; };
  return !(below(x(), LimitLeft) || below(y(), LimitTop) || below(width(), LimitWidth) || below(height(), LimitHeight) ||
           below(pw, LimitParentWidth) || below(ph, LimitParentHeight));
}

void TSlider::DefaultDrawPoints(QPainter& canvas, int PointsStep, int PointsHeight, int ExtremePointsHeight) {
  const int range = FMaxValue - FMinValue, L = Travel();
  if (PointsStep <= 0 || range <= 0) return;
  // Looks for the smallest multiple of the step that leaves at least 3 pixels between marks. With
  // range 100, travel 129 and step 1 the gaps for 1, 2, 3 and 4 are 0, 1, 2 and 4, so a mark is
  // drawn at every fourth value.
  int step = PointsStep;
  for (int k = 1; k < 1000; ++k) {
    step = k * PointsStep;
    const int d = range / step;
    const int spacing = d == 0 ? L : (L - d - 1) / d;
    if (spacing >= 3) break;
  }
  canvas.setPen(Qt::NoPen);
  canvas.setBrush(palette().windowText());
  const bool h = FOrientation == soHorizontal;
  for (int v = FMinValue; v <= FMaxValue; v += step) {
    const int len = v == FMinValue || v == FMaxValue ? ExtremePointsHeight : PointsHeight;
    const int off = OffsetOfValue(v);
    // Half the thumb's width is added because the offset is that of its left edge, while the mark
    // belongs under its centre.
    if (h) canvas.drawRect(off + FThumb->width() / 2, FPointsRect.top(), 1, len);
    else canvas.drawRect(FPointsRect.left(), height() - off - FThumb->height() + FThumb->height() / 2, len, 1);
  }
}

void TSlider::paintEvent(QPaintEvent*) {
  if (!limitsPass()) {
    // Outside its limits the slider draws nothing and also disables itself, so it takes no input.
    if (isEnabled()) setEnabled(false);
    return;
  }
  QPainter p(this);
  if (FTransparent && parentWidget()) {
    // Only the parent's background behind the slider is drawn, not its other children.
    parentWidget()->render(&p, QPoint(), QRegion(geometry()), QWidget::DrawWindowBackground);
  } else {
    p.fillRect(rect(), palette().window());
  }
  if (!FRuler.isNull()) p.drawImage(FRulerOrg, FRuler);
  if ((FOptions & soShowFocus) && FActive) {
    p.setPen(QPen(palette().windowText().color(), 1, Qt::DotLine));
    p.setBrush(Qt::NoBrush);
    p.drawRect(rect().adjusted(2, 2, -3, -3));
  }
  if (FOptions & soShowPoints) {
    if (OnDrawPoints) OnDrawPoints(this);
    else DefaultDrawPoints(p, FIncrement, 3, 4);
  }
}

// The second thumb uses the same picture as the first and moves independently: nothing here keeps
// the two values in order.
TLevelSlider::TLevelSlider(QWidget* parent) : TSlider(parent) {
  FThumb2 = new TSliderThumb(this);
  FThumb2->SetBitmap(&Image(Orientation() == soHorizontal ? siHThumb : siVThumb));
  AttachThumbMouse(FThumb2, [this]() -> int& { return FValue2; });
  SetValue2(0);
}

void TLevelSlider::SetValue2(int value) {
  value = std::clamp(value, MinValue(), MaxValue());
  const bool changed = value != FValue2;
  FValue2 = value;
  int v = FValue2;
  // Takes over the vertical place AdjustElements gave the first thumb; MoveThumbTo then sets the
  // place along the axis.
  FThumb2->move(FThumb2->x(), FThumb->y());
  MoveThumbTo(FThumb2, OffsetOfValue(FValue2), v, false);
  if (changed) Changed();
}

// With the format "%.1f - %.1f", a devider of 10 and the values 15 and 40 the text is "1.5 - 4.0".
// A format with fewer fields leaves the remaining values out.
QString TLevelSlider::LabelText() const {
  QString text = FFormat;
  // Two floating fields such as "%.1f", filled in order.
  for (double v : {Value() / FDevider, FValue2 / FDevider}) {
    const qsizetype at = text.indexOf(u'%');
    if (at < 0) break;
    qsizetype end = at + 1;
    while (end < text.size() && !text[end].isLetter()) ++end;
    if (end >= text.size()) break;
    const QString spec = text.mid(at, end - at + 1);
    int precision = 6;
    // The digits between the dot and the closing letter; without a dot it stays at 6, as in
    // printf.
    if (const qsizetype dot = spec.indexOf(u'.'); dot >= 0) precision = spec.mid(dot + 1, spec.size() - dot - 2).toInt();
    text.replace(at, spec.size(), QString::number(v, 'f', precision));
  }
  return text;
}

void TLevelSlider::Changed() {
  TSlider::Changed();
  // Written after OnChange has run, so the label shows any value a handler has adjusted.
  if (FLabel) FLabel->setText(LabelText());
}

void TLevelSlider::SetFormat(const QString& format) {
  FFormat = format;
  if (FLabel) FLabel->setText(LabelText());
}

void TLevelSlider::SetDevider(double value) {
  // Zero is refused because LabelText divides by it.
  if (value == FDevider || value == 0) return;
  FDevider = value;
  if (FLabel) FLabel->setText(LabelText());
}

// Null detaches the label; the one used before keeps its last text.
void TLevelSlider::SetLabel(QLabel* label) {
  if (label == FLabel) return;
  FLabel = label;
  if (FLabel) FLabel->setText(LabelText());
}

void TLevelSlider::resizeEvent(QResizeEvent* e) {
  TSlider::resizeEvent(e);
  // The base call places only the first thumb. The test covers a resize before the second one
  // exists.
  if (FThumb2) SetValue2(FValue2);
}
