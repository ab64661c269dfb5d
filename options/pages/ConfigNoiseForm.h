#pragma once
// Page 41, "잡음 제거/추가": the denoisers and the added noise, at once.
#include "options/OptionPage.h"
#include "options/OptionRows.h"

class TConfigNoiseForm : public TBaseConfigForm {
 public:
  TConfigNoiseForm(QWidget* owner, TConfigHost* host);
  void LoadOption() override;
  void SaveOption() override;

 private:
  TOptionRows FRows;
};

void RegisterConfigNoiseForm();
