#pragma once
// Page 36, "후처리": deblocking, deringing and the other post-processing methods, all at once.
#include "options/RowsPage.h"

class QCheckBox;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;

class TConfigPostProcessForm : public TRowsConfigForm {
 public:
  TConfigPostProcessForm(QWidget* owner, TConfigHost* host);
  void LoadOption() override;
  void ModeClick(int mode);
  void TrackBar27Change();

  QRadioButton* Modes[3];  // by value: RadioButton42, RadioButton40, RadioButton41
  QSlider* TrackBar27;
  // CheckBox58, CheckBox67, CheckBox66, CheckBox68, CheckBox69, CheckBox70: in preset order.
  QCheckBox* Grid[6];
  QSlider *TrackBar55, *TrackBar56, *TrackBar57;
  QPushButton *TntButton1, *TntButton2, *TntButton3, *TntButton4;
};

void RegisterConfigPostProcessForm();
