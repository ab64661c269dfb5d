#pragma once
// Page 2, "화면 설정": aspect keeping, stay-on-top, the overlay colour key, the window's default
// size, the full-screen mode and monitor, and the five user-defined window places.
#include "options/RowsPage.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;
class TColorPanel;

class TConfigScreenForm : public TRowsConfigForm {
 public:
  TConfigScreenForm(QWidget* owner, TConfigHost* host);
  void LoadOption() override;
  // The display modes of the primary screen, as the list shows them.
  static QStringList DisplayModes();

  QComboBox *TntComboBox12, *TntComboBox18, *TntComboBox1, *ComboBox9, *TntComboBox2, *TntComboBox15;
  QCheckBox *TntCheckBox1, *CheckBox245, *TntCheckBox4, *TntCheckBox2, *CheckBox6;
  QRadioButton *RadioButton67, *RadioButton68;
  TColorPanel* Panel17;
  QSpinBox *SpinEdit1, *SpinEdit2, *SpinEdit7, *SpinEdit35, *SpinEdit36, *SpinEdit37, *SpinEdit38;
  QSlider* StatusTrackBar1;
  QLabel* TntLabel4;
  QPushButton *TntButton3, *TntButton34, *TntButton35, *TntButton2, *TntButton1;

 private:
  void ShowPlace();
  void SetPlace(int part, int value);
  bool FShowingPlace = false;
};

void RegisterConfigScreenForm();
