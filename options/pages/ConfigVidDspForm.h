#pragma once
// Page 24, "영상 DSP 플러그인": the picture DSP plug-ins and their switch.
#include "options/pages/DSPPlugInPage.h"

class QCheckBox;

class TConfigVidDspForm : public TDSPPlugInPage {
 public:
  TConfigVidDspForm(QWidget* owner, TConfigHost* host);
  QCheckBox* CheckBox78;
};

void RegisterConfigVidDspForm();
