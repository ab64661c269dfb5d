#pragma once
// Page 43, "기본 음성 필터": the simple channel effects and the playback speed, at once.
#include "options/OptionPage.h"
#include "options/OptionRows.h"

class QSlider;
class QSpinBox;

class TConfigABasicFilterForm : public TBaseConfigForm {
 public:
  TConfigABasicFilterForm(QWidget* owner, TConfigHost* host);
  void LoadOption() override;
  void SaveOption() override;

  QSlider* TrackBar16;
  QSpinBox* SpinEdit1;

 private:
  TOptionRows FRows;
};

void RegisterConfigABasicFilterForm();
