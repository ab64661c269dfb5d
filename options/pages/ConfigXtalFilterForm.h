#pragma once
// Page 44, "음맑게/대역통과/잡음제거": the crystality enhancer, the band-pass filter and the noise
// gate, at once.
#include "options/RowsPage.h"

class TLevelSlider;

class TConfigXtalFilterForm : public TRowsConfigForm {
 public:
  TConfigXtalFilterForm(QWidget* owner, TConfigHost* host);

  TLevelSlider* LevelSlider3;
};

void RegisterConfigXtalFilterForm();
