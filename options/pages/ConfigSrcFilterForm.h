#pragma once
// Page 9, "소스 필터": which source and reader filters may be used, the read cache, the sources
// of the audio library and the Windows Media readers.
#include "options/RowsPage.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSlider;

class TConfigSrcFilterForm : public TRowsConfigForm {
 public:
  TConfigSrcFilterForm(QWidget* owner, TConfigHost* host);
  void LoadOption() override;
  // The built-in source filter's settings: the running one when the medium's graph has it.
  void LAVSourceConfigClick();
  // The outside media splitter's settings.
  void OutsideSplitterClick();

  // The check boxes by name ("CheckBox183", ...).
  QCheckBox* Box(const char* name) const;
  QSlider* TrackBar70;
  QLabel* TntLabel1;
  QPushButton *Button46, *btnConfitLAVSrcFilter, *TntButton1;
  QComboBox *TntComboBox1, *ComboBox30, *TntComboBox24;
  // By value: RadioButton118, RadioButton117, RadioButton119, TntRadioButton1, TntRadioButton2, RadioButton120.
  QRadioButton* AsfFileModes[6];
};

void RegisterConfigSrcFilterForm();
