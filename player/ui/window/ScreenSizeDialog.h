#pragma once
// The two-number size dialog of the custom aspect and the monitor correction.
#include "platform/vcl/ModalDialog.h"

class QSpinBox;

class TScreenUDAForm : public TModalDialog<TScreenUDAForm> {
 public:
  explicit TScreenUDAForm(QWidget* parent);
  void SetValues(int width, int height);
  int Value1() const;
  int Value2() const;

 private:
  QSpinBox* FEdit1;
  QSpinBox* FEdit2;
};
