#pragma once
// Page 7, "메시지/기타 설정": the on-screen messages, the clock in the top-right corner, the
// on-screen playback information, the taskbar progress and the seek-bar thumbnail. Every change
// goes into memory at once.
#include "options/RowsPage.h"

class QCheckBox;
class QComboBox;
class QFontComboBox;
class QLabel;
class QRadioButton;
class QSlider;
class QSpinBox;
class TColorPanel;

class TConfigEtcForm : public TRowsConfigForm {
 public:
  TConfigEtcForm(QWidget* owner, TConfigHost* host);
  void LoadOption() override;
  void SaveOption() override;

  QCheckBox *TntCheckBox7, *CheckBox178, *TntCheckBox3, *TntCheckBox4, *TntCheckBox5, *TntCheckBox6;
  TColorPanel *Panel19, *Panel16, *Panel15, *Panel1;
  QFontComboBox *FontComboBox3, *FontComboBox1, *FontComboBox2;
  QRadioButton *RadioButton2, *RadioButton1;
  QSpinBox *SpinEdit32, *SpinEdit1, *SpinEdit4, *SpinEdit2, *SpinEdit6;
  QComboBox *TntComboBox1, *TntComboBox17, *TntComboBox2;
  QCheckBox *CheckBox107, *TntCheckBox1, *TntCheckBox2;
  QSpinBox *SpinEdit25, *SpinEdit26, *SpinEdit5, *SpinEdit3;
  QSlider* StatusTrackBar1;
  QLabel* TntLabel8;

 private:
  void ColourClick(TColorPanel* panel);
  void ShowAlpha(int value);
};

void RegisterConfigEtcForm();
