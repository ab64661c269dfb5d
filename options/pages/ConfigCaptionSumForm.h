#pragma once
// Page 454, "통합 자막/기타": several languages of one subtitle at once, the outside subtitle
// module, the sync-shift steps, default language classes, automatic end times, closed captions,
// and reading subtitles, messages and titles aloud with a test of the chosen voice.
#include <memory>
#include "options/RowsPage.h"

class ISpeechVoice;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QSpinBox;
class TSmiAnalysis;

class TConfigCaptionSumForm : public TRowsConfigForm {
 public:
  TConfigCaptionSumForm(QWidget* owner, TConfigHost* host);
  ~TConfigCaptionSumForm() override;
  void LoadOption() override;

  QCheckBox *TntCheckBox8, *TntCheckBox47, *TntCheckBox30, *TntCheckBox3;
  QSpinBox* SpinEdit34;
  QCheckBox *TntCheckBox2, *TntCheckBox4, *TntCheckBox5, *TntCheckBox11;
  QLineEdit* TntEdit2;
  QSpinBox *SpinEdit3, *SpinEdit4;
  QCheckBox *CheckBox177, *TntCheckBox1;
  QLineEdit* TntEdit1;
  QSpinBox* SpinEdit1;
  QComboBox* TntComboBox2;
  QCheckBox *TntCheckBox6, *TntCheckBox7, *TntCheckBox10;
  QComboBox* TntComboBox1;
  QSlider *StatusTrackBar3, *StatusTrackBar9;
  QLabel *Label_StatusTrackBar3, *Label_StatusTrackBar9;
  QPushButton *TntButton3, *TntButton9, *Button4;
  QLineEdit* TntEdit3;

 private:
  TSmiAnalysis* Model() const;
  void Test();
  std::unique_ptr<ISpeechVoice> FVoice;  // the voice of the last test
};

void RegisterConfigCaptionSumForm();
