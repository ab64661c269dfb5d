#pragma once
// Page 32, "기본 영상 필터": the simple picture filters and the rotation, all at once.
#include "options/RowsPage.h"

class TConfigVBasicFilterForm : public TRowsConfigForm {
 public:
  TConfigVBasicFilterForm(QWidget* owner, TConfigHost* host);
};

void RegisterConfigVBasicFilterForm();
