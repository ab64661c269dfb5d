#pragma once
// Page 28, "DScaler 필터": the DScaler plug-ins of their folder, each switched on or off at once,
// with its own settings.
#include "options/OptionPage.h"
#include "options/OptionRows.h"

class QCheckBox;
class QLineEdit;
class QScrollArea;
class QTreeWidget;
class QTreeWidgetItem;

class TConfigDScalerForm : public TBaseConfigForm {
 public:
  TConfigDScalerForm(QWidget* owner, TConfigHost* host);
  void LoadOption() override;
  void SaveOption() override;
  void BuildList();
  // A node's icon pressed: the plug-in's use switches at once.
  void TogglePlugin(int index);
  static int ImageOf(const QTreeWidgetItem* node);
  QLineEdit* DirectoryEdit7;
  QCheckBox* CheckBox206;
  QTreeWidget* TreeView8;
  QScrollArea* ScrollBox1;

 private:
  TOptionRows FRows;
  bool FBuilding = false;
};

void RegisterConfigDScalerForm();
