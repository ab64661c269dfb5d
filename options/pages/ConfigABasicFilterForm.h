#pragma once
// Page 43, "기본 음성 필터": the simple channel effects and the playback speed, at once.
#include "options/RowsPage.h"

class QSlider;
class QSpinBox;

class TConfigABasicFilterForm : public TRowsConfigForm {
 public:
  TConfigABasicFilterForm(QWidget* owner, TConfigHost* host);

  QSlider* TrackBar16;
  QSpinBox* SpinEdit1;
};

void RegisterConfigABasicFilterForm();
