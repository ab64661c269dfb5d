#pragma once
// The two-number size dialog of the custom aspect and the monitor correction.
#include <QDialog>
#include <functional>

class QSpinBox;

class TScreenUDAForm : public QDialog {
 public:
  explicit TScreenUDAForm(QWidget* parent);
  void SetValues(int width, int height);
  int Value1() const;
  int Value2() const;
  // 1 for OK, 2 for Cancel.
  int ShowModal();
  // Answers the dialog instead of the user (tests); nullptr asks the user again.
  using TModalHandler = std::function<int(TScreenUDAForm&)>;
  static void SetModalHandler(TModalHandler handler);

 private:
  QSpinBox* FEdit1;
  QSpinBox* FEdit2;
};
