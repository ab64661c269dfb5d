#pragma once
// Page 44, "음맑게/대역통과/잡음제거": the crystality enhancer, the band-pass filter and the noise
// gate, at once.
#include "options/OptionPage.h"
#include "options/OptionRows.h"

class TLevelSlider;

class TConfigXtalFilterForm : public TBaseConfigForm {
 public:
  TConfigXtalFilterForm(QWidget* owner, TConfigHost* host);
  void LoadOption() override;
  void SaveOption() override;

  TLevelSlider* LevelSlider3;

 private:
  TOptionRows FRows;
};

void RegisterConfigXtalFilterForm();
