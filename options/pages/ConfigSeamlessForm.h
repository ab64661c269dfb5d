#pragma once
// Page 452, "끊김 없는 파일 재생": when a series of similar files opens as one stream, and for
// which containers. Nothing here is held in memory: the next open reads the settings.
#include "options/RowsPage.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QSpinBox;

class TConfigSeamlessForm : public TRowsConfigForm {
 public:
  TConfigSeamlessForm(QWidget* owner, TConfigHost* host);

  QGroupBox* GroupBox1;  // "옵션"
  QComboBox* TntComboBox1;
  QSpinBox* SpinEdit1;
  QCheckBox *TntCheckBox9, *TntCheckBox11, *TntCheckBox13, *TntCheckBox10, *TntCheckBox12;
  // The eight container families, and the line under them.
  QCheckBox* FileTypeChecks[8];
  QFrame* Bevel1;
};

void RegisterConfigSeamlessForm();
