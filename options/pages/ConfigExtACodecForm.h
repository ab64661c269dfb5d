#pragma once
// Page 17, "외부 오디오 코덱": per audio format, the system's decoder or one of the user's external ones.
#include "options/RowsPage.h"
#include "options/pages/ExtChoiceRows.h"

class QCheckBox;
class QComboBox;
class QPushButton;

class TConfigExtACodecForm : public TRowsConfigForm {
 public:
  TConfigExtACodecForm(QWidget* owner, TConfigHost* host);
  void LoadOption() override;
  void SaveOption() override;
  // The external entries of each list's kind after its fixed items.
  void FillExtFilterCombos() { FChoices.Fill(); }

  TExtChoiceRows& Choices() { return FChoices; }
  QPushButton* ManagerButton;
  QCheckBox* CheckBox201;

 private:
  TExtChoiceRows FChoices;
};

void RegisterConfigExtACodecForm();
