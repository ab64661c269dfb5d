#pragma once
// Page 14, "외부 비디오 코덱": per video format, the system's decoder or one of the user's external ones.
#include "options/RowsPage.h"
#include "options/pages/ExtChoiceRows.h"

class QCheckBox;
class QComboBox;
class QPushButton;

class TConfigExtVCodecForm : public TRowsConfigForm {
 public:
  TConfigExtVCodecForm(QWidget* owner, TConfigHost* host);
  void LoadOption() override;
  void SaveOption() override;
  // The external entries of each list's kind after its fixed items.
  void FillExtFilterCombos() { FChoices.Fill(); }

  TExtChoiceRows& Choices() { return FChoices; }
  QPushButton* ManagerButton;

 private:
  TExtChoiceRows FChoices;
};

void RegisterConfigExtVCodecForm();
