#pragma once
// Page 39, "(a)WarpSharpen": the warp sharpeners and their parameters, at once.
#include "options/OptionPage.h"
#include "options/OptionRows.h"

class TConfigAWarpSharpenForm : public TBaseConfigForm {
 public:
  TConfigAWarpSharpenForm(QWidget* owner, TConfigHost* host);
  void LoadOption() override;
  void SaveOption() override;

 private:
  TOptionRows FRows;
};

void RegisterConfigAWarpSharpenForm();
