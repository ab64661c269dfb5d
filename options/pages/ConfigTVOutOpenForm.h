#pragma once
// Page 446, "극장모드 열기  설정": the look and behaviour of the folder explorer shown on a TV-out
// screen. Most rows reach an open explorer at once; the rest at its next opening.
#include "options/RowsPage.h"

class QCheckBox;
class QComboBox;
class QFontComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;
class TColorPanel;

class TConfigTVOutOpenForm : public TRowsConfigForm {
 public:
  TConfigTVOutOpenForm(QWidget* owner, TConfigHost* host);
  void LoadOption() override;
  void ColourPanelClick(TColorPanel* panel);
  // "정보...": offers the idle-screen set-up that shows the explorer on the TV-out screen.
  void Button3Click();

  QRadioButton *RadioButton13, *RadioButton14;
  QSlider* TrackBar53;
  QLabel* TntLabel1;
  QCheckBox *CheckBox1, *TntCheckBox1, *TntCheckBox2, *TntCheckBox3;
  QComboBox* TntComboBox19;
  QSpinBox *SpinEdit1, *SpinEdit2, *SpinEdit3, *SpinEdit33;
  QLineEdit* TntEdit1;
  QPushButton *TntButton1, *Button3;
  QFontComboBox* FontComboBox4;
  // Panel3 ... Panel9, then Panel1: colours 1 to 8.
  TColorPanel* Colours[8];

 private:
  void SizeRule();
};

void RegisterConfigTVOutOpenForm();
