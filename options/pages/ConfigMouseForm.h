#pragma once
// Page 6, "키보드/마우스 정의": what the Enter and Esc keys, the mouse buttons and the wheel with
// its modifier keys do, and which wheel directions are reversed.
#include <vector>
#include "options/RowsPage.h"

class QCheckBox;
class QComboBox;

class TConfigMouseForm : public TRowsConfigForm {
 public:
  TConfigMouseForm(QWidget* owner, TConfigHost* host);
  void LoadOption() override;
  void SaveOption() override;
  // By the table's order: the seven button and key rows, then the seven wheel rows.
  std::vector<QComboBox*> ActionLists;
  std::vector<QCheckBox*> InverseBoxes;
};

void RegisterConfigMouseForm();
