#pragma once
// Page 32, "기본 영상 필터": the simple picture filters and the rotation, all at once.
#include "options/OptionPage.h"
#include "options/OptionRows.h"

class TConfigVBasicFilterForm : public TBaseConfigForm {
 public:
  TConfigVBasicFilterForm(QWidget* owner, TConfigHost* host);
  void LoadOption() override;
  void SaveOption() override;

 private:
  TOptionRows FRows;
};

void RegisterConfigVBasicFilterForm();
