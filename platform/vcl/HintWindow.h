#pragma once
// The application's hint window: one for the program, made by the hint window class the program
// chose, shown below the pointer for the control under it and hidden when the pointer leaves,
// a button goes down or a while has passed.
#include <QWidget>
#include <functional>
#include <memory>

class THintWindow : public QWidget {
 public:
  THintWindow();
  // Places the window on the rectangle (screen coordinates) and shows the hint there.
  virtual void ActivateHint(QRect rect, const QString& hint);
  // The size the hint needs, no wider than maxWidth, at (0, 0).
  virtual QRect CalcHintRect(int maxWidth, const QString& hint);
  const QString& Caption() const { return FCaption; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  virtual void Paint(class QPainter& dc);

 private:
  QString FCaption;
};

using THintWindowClass = std::function<std::unique_ptr<THintWindow>()>;
// Empty: the base window. The window shown now goes.
void SetHintWindowClass(THintWindowClass make);
// The hint for the pointer at a screen point; an empty hint hides the window.
void ShowApplicationHint(QPoint cursor, const QString& hint);
void HideApplicationHint();
// The window shown now, nil when none.
THintWindow* ApplicationHintWindow();
