#pragma once
// Page 51, "자막 효과": paragraph handling, vertical text, colour tags, outline quality, the 3×3
// placement grid, margins, rotation and the subtitle's screen position, per style slot.
#include "options/pages/StyleSlotPage.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QRadioButton;
class QSpinBox;

class TConfigCaptionEffectForm : public TStyleSlotPage {
 public:
  TConfigCaptionEffectForm(QWidget* owner, TConfigHost* host);

  QCheckBox* TntCheckBox3;
  QGroupBox *GroupBox16, *GroupBox49;
  QCheckBox *CheckBox98, *CheckBox37, *CheckBox105, *CheckBox106, *CheckBox134, *CheckBox133;
  QComboBox *ComboBox6, *TntComboBox25, *TntComboBox1;
  QRadioButton* PlaceGrid[9];  // RadioButton101 … RadioButton109, Tag = row × 3 + column
  QSpinBox *SpinEdit10, *SpinEdit12, *SpinEdit1, *SpinEdit2;
  QCheckBox *CheckBox210, *TntCheckBox129, *TntCheckBox1, *TntCheckBox2, *TntCheckBox4;
};

void RegisterConfigCaptionEffectForm();
