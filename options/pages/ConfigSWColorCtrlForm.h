#pragma once
// Page 37, "영상 오프셋": the luma and chroma plane offsets, at once.
#include "options/OptionPage.h"
#include "options/OptionRows.h"

class TConfigSWColorCtrlForm : public TBaseConfigForm {
 public:
  TConfigSWColorCtrlForm(QWidget* owner, TConfigHost* host);
  void LoadOption() override;
  void SaveOption() override;

 private:
  TOptionRows FRows;
};

void RegisterConfigSWColorCtrlForm();
