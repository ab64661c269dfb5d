#pragma once
// Page 11, "자체코덱 사용 조건": whether the player's own decoders are used directly or only when
// the system's fail.
#include "options/RowsPage.h"

class QRadioButton;

class TConfigIntCodecForm : public TRowsConfigForm {
 public:
  TConfigIntCodecForm(QWidget* owner, TConfigHost* host);

  QRadioButton *RadioButton83, *RadioButton84;
};

void RegisterConfigIntCodecForm();
