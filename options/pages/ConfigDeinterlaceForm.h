#pragma once
// Page 35, "잔상 제거": the deinterlacing method and its two parameters, at once.
#include "options/RowsPage.h"

class TConfigDeinterlaceForm : public TRowsConfigForm {
 public:
  TConfigDeinterlaceForm(QWidget* owner, TConfigHost* host);
};

void RegisterConfigDeinterlaceForm();
