#pragma once
// Page 1, "스킨/OSC": the skin, the control-bar layout, colour themes and the on-screen control's
// look. Filling the page changes nothing; only the user's choices reload the skin, change the
// controls or recolour the windows.
#include "options/RowsPage.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSlider;

class TConfigSkinForm : public TRowsConfigForm {
 public:
  TConfigSkinForm(QWidget* owner, TConfigHost* host);
  void LoadOption() override;

  QComboBox *ComboBox31, *ComboBox3;
  QCheckBox *TntCheckBox53, *TntCheckBox79, *TntCheckBox54, *TntCheckBox1, *CheckBox108, *CheckBox118;
  QSlider *TrackBar2, *TrackBar1;
  QLabel *TntLabel1, *Label56;
  QPushButton *Button106, *Button107;
  int MyTag = 0;  // 1 while the page fills its controls

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void ShowAlpha(int position);
  void ShowBorder(int pixels);
};

void RegisterConfigSkinForm();
