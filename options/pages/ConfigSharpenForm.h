#pragma once
// Page 38, "날카롭게(Sharpen)": the sharpening method and its strengths, at once.
#include "options/RowsPage.h"

class TConfigSharpenForm : public TRowsConfigForm {
 public:
  TConfigSharpenForm(QWidget* owner, TConfigHost* host);
};

void RegisterConfigSharpenForm();
