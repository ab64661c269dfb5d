#pragma once
// Page 8, "미디어/자체 코덱/필터": which engine takes which extensions, and how the graph is built.
#include "options/RowsPage.h"

class QCheckBox;
class QLineEdit;

class TConfigMediaForm : public TRowsConfigForm {
 public:
  TConfigMediaForm(QWidget* owner, TConfigHost* host);
  void LoadOption() override;

  QLineEdit *Edit4, *Edit5, *Edit6, *Edit7, *Edit13;
  QCheckBox *TntCheckBox39, *TntCheckBox40, *TntCheckBox1, *TntCheckBox2, *CheckBox61, *chkBuiltinSubtitlesFilter;
};

void RegisterConfigMediaForm();
