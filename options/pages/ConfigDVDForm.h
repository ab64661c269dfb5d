#pragma once
// Page 453, "DVD 설정": the DVD folder, resume, preferred languages, the navigator, and the
// decoders and renderers of disc playback. Nothing is held in memory: the next DVD open reads it.
#include <memory>
#include "options/RowsPage.h"
#include "options/pages/ExtChoiceRows.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TSystemFilterList;

class TConfigDVDForm : public TRowsConfigForm {
 public:
  TConfigDVDForm(QWidget* owner, TConfigHost* host);
  ~TConfigDVDForm() override;
  void LoadOption() override;
  void SaveOption() override;
  // The external filters of each decoder's kind after its fixed items.
  void FillDecoderCombos();

  QRadioButton *TntRadioButton1, *TntRadioButton2, *TntRadioButton3, *TntRadioButton4, *TntRadioButton5;
  QLineEdit* DirectoryEdit1;
  QComboBox *TntComboBox1, *TntComboBox2, *TntComboBox3, *TntComboBox4;
  QCheckBox *TntCheckBox2, *TntCheckBox3, *TntCheckBox4, *CheckBox246, *CheckBox247;
  QComboBox *ComboBox19, *ComboBox22, *ComboBox23, *ComboBox24, *TntComboBox6, *ComboBox11, *TntComboBox5;
  QPushButton *TntButton2, *TntButton3, *TntButton4, *TntButton5, *TntButton6, *TntButton1;
  std::unique_ptr<TSystemFilterList> FARenList;

 private:
  void FillLanguages();
  TExtChoiceRows FDecoders;
  bool FRenderersListed = false;
};

void RegisterConfigDVDForm();
