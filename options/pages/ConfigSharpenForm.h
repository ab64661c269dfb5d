#pragma once
// Page 38, "날카롭게(Sharpen)": the sharpening method and its strengths, at once.
#include "options/OptionPage.h"
#include "options/OptionRows.h"

class TConfigSharpenForm : public TBaseConfigForm {
 public:
  TConfigSharpenForm(QWidget* owner, TConfigHost* host);
  void LoadOption() override;
  void SaveOption() override;

 private:
  TOptionRows FRows;
};

void RegisterConfigSharpenForm();
