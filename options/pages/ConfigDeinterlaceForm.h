#pragma once
// Page 35, "잔상 제거": the deinterlacing method and its two parameters, at once.
#include "options/OptionPage.h"
#include "options/OptionRows.h"

class TConfigDeinterlaceForm : public TBaseConfigForm {
 public:
  TConfigDeinterlaceForm(QWidget* owner, TConfigHost* host);
  void LoadOption() override;
  void SaveOption() override;

 private:
  TOptionRows FRows;
};

void RegisterConfigDeinterlaceForm();
