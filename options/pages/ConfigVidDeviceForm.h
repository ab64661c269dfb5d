#pragma once
// Page 29, "영상 처리": when the video transform is used, and which renderer shows the picture.
#include "options/RowsPage.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

class TConfigVidDeviceForm : public TRowsConfigForm {
 public:
  TConfigVidDeviceForm(QWidget* owner, TConfigHost* host);
  void LoadOption() override;
  // The condition controls are on only for "아래의 조건이라면 사용하지 않음".
  void ConditionRule();
  void Button1Click();

  QComboBox *TntComboBox6, *TntComboBox2;
  QCheckBox *TntCheckBox3, *TntCheckBox4, *TntCheckBox5, *TntCheckBox6, *TntCheckBox7, *TntCheckBox9;
  QLineEdit *Edit1, *Edit2, *TntEdit1, *MaskEdit_Auto_V_A_Sync;
  QLabel* Label1;
  QSpinBox *SpinEdit1, *SpinEdit2;
  QCheckBox *CheckBox_AutoRotation, *CheckBox_Auto_V_A_Sync, *TntCheckBox8;
  QComboBox *ComboBox11, *ComboBox12, *TntComboBox1;
  QPushButton* Button1;
  QCheckBox *CheckBox221, *TntCheckBox50, *TntCheckBox51, *TntCheckBox1, *TntCheckBox2;

 private:
  bool FNullRenderersAdded = false;
  int FLastSyncValue = 100;  // the last whole number the sync box held
};

void RegisterConfigVidDeviceForm();
