#pragma once
// Page 444, "잔향": the reverb of the audio transform, at once.
#include "options/OptionPage.h"
#include "options/OptionRows.h"

class QGroupBox;

class TConfigFreeverbForm : public TBaseConfigForm {
 public:
  TConfigFreeverbForm(QWidget* owner, TConfigHost* host);
  void LoadOption() override;
  void SaveOption() override;

  QGroupBox* GroupBox1;

 private:
  TOptionRows FRows;
};

void RegisterConfigFreeverbForm();
