#pragma once
// Page 27, "범용 플러그인": the Winamp general plug-ins of their folder.
#include "options/OptionPage.h"

class QLineEdit;
class QTreeWidget;

class TConfigWinGenForm : public TBaseConfigForm {
 public:
  TConfigWinGenForm(QWidget* owner, TConfigHost* host);
  void LoadOption() override;
  void SaveOption() override;
  void BuildList();
  QLineEdit* DirectoryEdit5;
  QTreeWidget* TreeView6;
};

void RegisterConfigWinGenForm();
