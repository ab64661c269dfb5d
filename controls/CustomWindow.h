#pragma once
// Two bare windows whose owner paints them: TCustomWindow always through OnPaint, and
// TCustomPaintControl (the video surface of the enhanced renderer) through OnPaint while
// UpdateScreen is set, otherwise with its background colour.
#include <QWidget>
#include <functional>

class TCustomWindow : public QWidget {
 public:
  explicit TCustomWindow(QWidget* owner = nullptr);
  std::function<void(TCustomWindow*)> OnPaint;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

class TCustomPaintControl : public QWidget {
 public:
  explicit TCustomPaintControl(QWidget* owner = nullptr);
  std::function<void(TCustomPaintControl*)> OnPaint;
  bool UpdateScreen = true;
  QColor Color{0, 0, 0};

 protected:
  void paintEvent(QPaintEvent* event) override;
};
