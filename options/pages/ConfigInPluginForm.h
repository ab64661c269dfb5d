#pragma once
// Page 23, "입력 플러그인": the Winamp input plug-ins loaded from their folder, with their own
// settings and about boxes. A new folder loads at once.
#include "options/OptionPage.h"

class QLineEdit;
class QPushButton;
class QTreeWidget;

class TConfigInPluginForm : public TBaseConfigForm {
 public:
  TConfigInPluginForm(QWidget* owner, TConfigHost* host);
  void LoadOption() override;
  void SaveOption() override;
  void BuildList();
  void FolderChanged(const QString& folder);
  QLineEdit* DirectoryEdit4;
  QTreeWidget* TreeView3;
  QPushButton *Button38, *Button40;
};

void RegisterConfigInPluginForm();
