#pragma once
// Page 31, "출력 컬러 스페이스": the colour spaces the video transform offers, and three picture
// conversion switches the running transform follows at once.
#include "options/RowsPage.h"

class QCheckBox;

class TConfigOutCSPForm : public TRowsConfigForm {
 public:
  TConfigOutCSPForm(QWidget* owner, TConfigHost* host);

  QCheckBox* Boxes[18];
};

void RegisterConfigOutCSPForm();
