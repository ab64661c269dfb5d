#pragma once
// Page 444, "잔향": the reverb of the audio transform, at once.
#include "options/RowsPage.h"

class QGroupBox;

class TConfigFreeverbForm : public TRowsConfigForm {
 public:
  TConfigFreeverbForm(QWidget* owner, TConfigHost* host);

  QGroupBox* GroupBox1;
};

void RegisterConfigFreeverbForm();
