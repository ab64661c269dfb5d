#pragma once
// Page 49, "자막 처리": whether subtitles show, where they are drawn and how their text is
// rasterised. Every change shows on the playing subtitles at once.
#include "options/RowsPage.h"

class QCheckBox;
class QRadioButton;

class TConfigCaptionForm : public TRowsConfigForm {
 public:
  TConfigCaptionForm(QWidget* owner, TConfigHost* host);

  QCheckBox *CheckBox109, *CheckBox179, *TntCheckBox56;
  QRadioButton *RadioButton20, *RadioButton21, *RadioButton55, *RadioButton110, *RadioButton111;
};

void RegisterConfigCaptionForm();
