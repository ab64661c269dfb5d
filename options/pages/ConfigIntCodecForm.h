#pragma once
// Page 11, "자체코덱 사용 조건": whether the player's own decoders are used directly or only when
// the system's fail.
#include "options/OptionPage.h"
#include "options/OptionRows.h"

class QRadioButton;

class TConfigIntCodecForm : public TBaseConfigForm {
 public:
  TConfigIntCodecForm(QWidget* owner, TConfigHost* host);
  void LoadOption() override;
  void SaveOption() override;

  QRadioButton *RadioButton83, *RadioButton84;

 private:
  TOptionRows FRows;
};

void RegisterConfigIntCodecForm();
