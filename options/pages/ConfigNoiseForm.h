#pragma once
// Page 41, "잡음 제거/추가": the denoisers and the added noise, at once.
#include "options/RowsPage.h"

class TConfigNoiseForm : public TRowsConfigForm {
 public:
  TConfigNoiseForm(QWidget* owner, TConfigHost* host);
};

void RegisterConfigNoiseForm();
