#pragma once
// Page 30, "입력 컬러 스페이스": the colour spaces the video transform accepts, read when it is
// made, and the row alignment, which acts at once.
#include "options/RowsPage.h"

class QCheckBox;
class QRadioButton;

class TConfigInCSPForm : public TRowsConfigForm {
 public:
  TConfigInCSPForm(QWidget* owner, TConfigHost* host);

  QCheckBox* Spaces[15];
  // "자동" (4), 8, 16, 32, 64, 128 bytes.
  QRadioButton* Alignments[6];
};

void RegisterConfigInCSPForm();
