#pragma once
// A gradient caption bar: a horizontal gradient between two colours (active or inactive) with
// the caption at the left margin, vertically centred.
#include <QColor>
#include <QRect>
#include <QString>
#include <QWidget>

class QPainter;

// The gradient fill in steps bands; columns a band width leaves over take the end colour.
void FillGradient(QPainter& dc, const QRect& r, QColor start, QColor end, int steps);

class TCaptionBar : public QWidget {
 public:
  explicit TCaptionBar(QWidget* owner = nullptr);
  void SetGradientSteps(int value);
  void SetActive(bool value);
  void SetActiveStartColor(QColor value);
  void SetActiveEndColor(QColor value);
  void SetInActiveStartColor(QColor value);
  void SetInActiveEndColor(QColor value);
  void SetXMargin(int value);
  void SetCaption(const QString& value);
  int GradientSteps() const { return FGradientSteps; }
  bool Active() const { return FActive; }
  const QString& Caption() const { return FCaption; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  template <class T>
  void store(T& field, const T& value) {
    if (field == value) return;
    field = value;
    update();
  }
  int FGradientSteps = 64;
  QColor FInActiveEndColor{192, 192, 192};
  QColor FActiveStartColor{10, 36, 106};
  QColor FActiveEndColor{166, 202, 240};
  QColor FInActiveStartColor{128, 128, 128};
  bool FActive = true;
  int FXMargin = 5;
  QString FCaption;
};
