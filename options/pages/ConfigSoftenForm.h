#pragma once
// Page 40, "부드럽게/레벨조정": the blur and the level adjustment, at once.
#include "options/RowsPage.h"

class TLevelSlider;

class TConfigSoftenForm : public TRowsConfigForm {
 public:
  TConfigSoftenForm(QWidget* owner, TConfigHost* host);

  TLevelSlider *LevelSlider1, *LevelSlider2;
};

void RegisterConfigSoftenForm();
