#pragma once
// A windowed slider drawn from bitmaps: a ruler stretched to the control's length with fixed
// ends, a thumb window showing one of two frames, tick marks, paging by an increment with the
// keys and by holding the mouse on the ruler, and smooth or stepped dragging. The level slider
// adds a second thumb and writes both values, scaled and formatted, into a label.
#include <QImage>
#include <QTimer>
#include <QWidget>
#include <functional>

class QLabel;

class TSliderThumb : public QWidget {
 public:
  explicit TSliderThumb(QWidget* parent);
  void SetBitmap(const QImage* bitmap);
  void SetDown(bool value);
  bool Down() const { return FDown; }
  void SetNumStates(int value);
  int NumStates() const { return FNumStates; }
  QRgb TransparentColor = 0x008080;
  std::function<void(QMouseEvent*)> OnMouseDown, OnMouseMove, OnMouseUp;

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* e) override {
    if (OnMouseDown) OnMouseDown(e);
  }
  void mouseMoveEvent(QMouseEvent* e) override {
    if (OnMouseMove) OnMouseMove(e);
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (OnMouseUp) OnMouseUp(e);
  }

 private:
  void adjustSize();
  const QImage* FBitmap = nullptr;
  bool FDown = false, FRgnUpdate = false;
  int FNumStates = 2;
};

class TSlider : public QWidget {
 public:
  enum TSliderOrientation { soHorizontal, soVertical };
  enum TSliderOption { soShowFocus = 1, soShowPoints = 2, soSmooth = 4 };
  enum TSliderImage { siHThumb, siHRuler, siHSelRuler, siVThumb, siVRuler, siVSelRuler };
  enum TJumpMode { jmNone, jmHome, jmEnd, jmNext, jmPrior };

  explicit TSlider(QWidget* parent = nullptr);

  // A copy of the bitmap, or the built-in picture for nil.
  void SetImage(TSliderImage index, const QImage* bitmap);
  const QImage& Image(TSliderImage index) const { return FImages[index]; }
  int EdgeSize() const { return FEdgeSize; }
  void SetEdgeSize(int value);
  TSliderOrientation Orientation() const { return FOrientation; }
  void SetOrientation(TSliderOrientation value);
  int Options() const { return FOptions; }
  void SetOptions(int value);
  int MinValue() const { return FMinValue; }
  int MaxValue() const { return FMaxValue; }
  void SetMinValue(int value);
  void SetMaxValue(int value);
  int Increment() const { return FIncrement; }
  void SetIncrement(int value);
  int Value() const { return FValue; }
  void SetValue(int value);
  void SetTransparent(bool value);
  void SetShowSelRuler(bool value);
  bool Sliding() const { return FSliding; }
  TSliderThumb* Thumb() const { return FThumb; }
  // The thumb's offset along the travel (from the left, or from the bottom when vertical).
  int ThumbOffset() const;
  // The travel of the thumb and the conversions of Algorithms 3.
  int Travel() const;
  int OffsetOfValue(int v) const;
  int ValueAtOffset(int offset) const;
  // A paging step, as a held press or a key does it.
  void Jump(TJumpMode mode);
  const QImage& Ruler() const { return FRuler; }

  int LimitHeight = 0, LimitParentWidth = 0, LimitWidth = 0, LimitParentHeight = 0, LimitLeft = 0, LimitTop = 0;
  int MyTag = 0;
  std::function<void(TSlider*)> OnChange, OnDrawPoints, OnStartTracking, OnStopTracking;

 protected:
  virtual void Changed();
  void DefaultDrawPoints(QPainter& canvas, int PointsStep, int PointsHeight, int ExtremePointsHeight);
  // The thumb goes to an offset; while sliding the value follows.
  void MoveThumbTo(TSliderThumb* thumb, int offset, int& value, bool sliding);
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;
  void keyPressEvent(QKeyEvent*) override;
  void focusInEvent(QFocusEvent*) override;
  void focusOutEvent(QFocusEvent*) override;
  void AdjustElements();
  void AttachThumbMouse(TSliderThumb* thumb, std::function<int&()> value);

  TSliderThumb* FThumb;

 private:
  QImage buildRuler(const QImage& image) const;
  int axisOfThumb(const TSliderThumb* thumb) const;
  bool limitsPass() const;
  void trackStep();
  QImage FImages[6];
  unsigned FUserImages = 0;
  int FEdgeSize = 2;
  QImage FRuler, FSelRuler;
  QPoint FRulerOrg;
  QRect FPointsRect;
  TSliderOrientation FOrientation = soHorizontal;
  int FOptions = soShowFocus | soShowPoints | soSmooth;
  int FMinValue = 0, FMaxValue = 100, FIncrement = 10, FValue = 0;
  int FHit = 0;
  bool FActive = false, FSliding = false, FTracking = false, FTransparent = false, FShowSelRuler = false;
  QPoint FMousePos;
  TJumpMode FStartJump = jmNone;
  QTimer FTimer;
};

class TLevelSlider : public TSlider {
 public:
  explicit TLevelSlider(QWidget* parent = nullptr);
  int Value2() const { return FValue2; }
  void SetValue2(int value);
  void SetFormat(const QString& format);
  void SetDevider(double value);
  void SetLabel(QLabel* label);
  TSliderThumb* Thumb2() const { return FThumb2; }
  // The label's text for the two values: "%.1f"-style fields, in order.
  QString LabelText() const;

 protected:
  void Changed() override;
  void resizeEvent(QResizeEvent*) override;

 private:
  TSliderThumb* FThumb2;
  int FValue2 = 0;
  double FDevider = 1.0;
  QLabel* FLabel = nullptr;
  QString FFormat;
};
