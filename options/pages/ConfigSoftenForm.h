#pragma once
// Page 40, "부드럽게/레벨조정": the blur and the level adjustment, at once.
#include "options/OptionPage.h"
#include "options/OptionRows.h"

class TLevelSlider;

class TConfigSoftenForm : public TBaseConfigForm {
 public:
  TConfigSoftenForm(QWidget* owner, TConfigHost* host);
  void LoadOption() override;
  void SaveOption() override;

  TLevelSlider *LevelSlider1, *LevelSlider2;

 private:
  TOptionRows FRows;
};

void RegisterConfigSoftenForm();
