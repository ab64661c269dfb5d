#pragma once
// Page 25, "음성 DSP 플러그인": the sound DSP plug-ins, their switch and the formats they take.
#include "options/pages/DSPPlugInPage.h"

class QCheckBox;

class TConfigAudDspForm : public TDSPPlugInPage {
 public:
  TConfigAudDspForm(QWidget* owner, TConfigHost* host);
  QCheckBox *CheckBox79, *CheckBox248, *CheckBox249;
};

void RegisterConfigAudDspForm();
