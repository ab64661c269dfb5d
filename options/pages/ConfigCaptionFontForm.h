#pragma once
// Page 50, "자막 글꼴": the subtitle text's font, size, character set, colours, transparencies,
// outline, shadow and blur, per style slot; every change shows on the playing subtitles at once.
#include "options/pages/StyleSlotPage.h"

class QCheckBox;
class QComboBox;
class QFontComboBox;
class QGroupBox;
class QLineEdit;
class QSlider;
class QSpinBox;
class QToolButton;
class TColorPanel;

class TConfigCaptionFontForm : public TStyleSlotPage {
 public:
  TConfigCaptionFontForm(QWidget* owner, TConfigHost* host);

  QCheckBox* TntCheckBox1;
  QGroupBox* GroupBox15;
  QFontComboBox *FontComboBox1, *FontComboBox2;
  QToolButton *FlatSpeedButton8, *FlatSpeedButton1, *FlatSpeedButton2;
  QSpinBox *SpinEdit8, *SpinEdit13, *SpinEdit14, *SpinEdit23, *SpinEdit24, *SpinEdit21, *SpinEdit22;
  QComboBox* TntComboBox22;
  TColorPanel *Panel12, *Panel22, *Panel14, *Panel13;
  QSlider *TrackBar45, *TrackBar46, *TrackBar58, *TrackBar59;
  QCheckBox *TntCheckBox24, *CheckBox33, *CheckBox34;
  QLineEdit* edtGBlur;
  QToolButton *spBtnGBlurUp, *spBtnGBlurDown;
  QCheckBox* CheckBox_CaptionTrans_All_Deps;
  QSlider* TrackBar_CaptionTrans_All_Deps;

 private:
  void ColourClick(TColorPanel* panel);
  void BlurChanged(const QString& text);
  void StepBlur(double step);
};

void RegisterConfigCaptionFontForm();
