#pragma once
// Page 28, "DScaler 필터": the DScaler plug-ins of their folder, each switched on or off at once,
// with its own settings.
#include "options/RowsPage.h"

class QCheckBox;
class QLineEdit;
class QScrollArea;
class QTreeWidget;
class QTreeWidgetItem;

class TConfigDScalerForm : public TRowsConfigForm {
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
  bool FBuilding = false;
};

void RegisterConfigDScalerForm();
