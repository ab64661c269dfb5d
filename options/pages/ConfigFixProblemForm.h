#pragma once
// Page 53, "문제 해결": picture-flip fixes for two old decoders, the filter-connection debug mode,
// the VfW decoding warning, and the two repairs of the system's media libraries.
#include "options/RowsPage.h"

class QCheckBox;
class QComboBox;
class QPushButton;

class TConfigFixProblemForm : public TRowsConfigForm {
 public:
  TConfigFixProblemForm(QWidget* owner, TConfigHost* host);
  void Button105Click();
  void TntButton18Click();

  QCheckBox *CheckBox126, *CheckBox161, *CheckBox260;
  QComboBox* ComboBox28;
  QPushButton *Button105, *TntButton18;
};

void RegisterConfigFixProblemForm();
