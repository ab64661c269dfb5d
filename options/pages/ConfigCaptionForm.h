#pragma once
// Page 49, "자막 처리": whether subtitles show, where they are drawn and how their text is
// rasterised. Every change shows on the playing subtitles at once.
#include "options/OptionPage.h"
#include "options/OptionRows.h"

class QCheckBox;
class QRadioButton;

class TConfigCaptionForm : public TBaseConfigForm {
 public:
  TConfigCaptionForm(QWidget* owner, TConfigHost* host);
  void LoadOption() override;
  void SaveOption() override;

  QCheckBox *CheckBox109, *CheckBox179, *TntCheckBox56;
  QRadioButton *RadioButton20, *RadioButton21, *RadioButton55, *RadioButton110, *RadioButton111;

 private:
  TOptionRows FRows;
};

void RegisterConfigCaptionForm();
