#pragma once
// Page 37, "영상 오프셋": the luma and chroma plane offsets, at once.
#include "options/RowsPage.h"

class TConfigSWColorCtrlForm : public TRowsConfigForm {
 public:
  TConfigSWColorCtrlForm(QWidget* owner, TConfigHost* host);
};

void RegisterConfigSWColorCtrlForm();
