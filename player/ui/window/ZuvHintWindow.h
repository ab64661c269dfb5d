#pragma once
// The program's hint window: kept clear of the monitor's right and bottom edges.
#include "platform/vcl/HintWindow.h"

class TZuvHintWindow : public THintWindow {
 public:
  void ActivateHint(QRect rect, const QString& hint) override;
  QRect CalcHintRect(int maxWidth, const QString& hint) override;
  QString FWideHint;

 protected:
  void Paint(QPainter& dc) override;
};
