#pragma once
// Page 39, "(a)WarpSharpen": the warp sharpeners and their parameters, at once.
#include "options/RowsPage.h"

class TConfigAWarpSharpenForm : public TRowsConfigForm {
 public:
  TConfigAWarpSharpenForm(QWidget* owner, TConfigHost* host);
};

void RegisterConfigAWarpSharpenForm();
