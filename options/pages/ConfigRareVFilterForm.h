#pragma once
// Page 333, "특수 필터": the picture filters of special purposes, at once.
#include "options/RowsPage.h"

class TConfigRareVFilterForm : public TRowsConfigForm {
 public:
  TConfigRareVFilterForm(QWidget* owner, TConfigHost* host);
};

void RegisterConfigRareVFilterForm();
