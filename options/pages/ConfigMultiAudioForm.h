#pragma once
// Page 18, "다중 오디오 처리": how the audio streams of one file are switched and which plays first.
#include "options/RowsPage.h"

class QCheckBox;
class QLineEdit;
class QRadioButton;
class QSpinBox;

class TConfigMultiAudioForm : public TRowsConfigForm {
 public:
  TConfigMultiAudioForm(QWidget* owner, TConfigHost* host);

  QRadioButton *RadioButton127, *TntRadioButton1, *RadioButton133, *RadioButton128, *RadioButton129;
  QCheckBox *TntCheckBox1, *TntCheckBox2;
  QLineEdit* TntEdit1;
  QSpinBox* SpinEdit1;
};

void RegisterConfigMultiAudioForm();
