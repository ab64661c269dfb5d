#pragma once
// Page 333, "특수 필터": the picture filters of special purposes, at once.
#include "options/OptionPage.h"
#include "options/OptionRows.h"

class TConfigRareVFilterForm : public TBaseConfigForm {
 public:
  TConfigRareVFilterForm(QWidget* owner, TConfigHost* host);
  void LoadOption() override;
  void SaveOption() override;

 private:
  TOptionRows FRows;
};

void RegisterConfigRareVFilterForm();
