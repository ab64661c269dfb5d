#pragma once
// The two DSP plug-in pages (pictures, sound): the module files of a folder as a tree, each
// loaded into the main window's host when pressed, its modules switched on and off at once.
// Icons: on a module 1 on, 3 off; on a file 0 all on, 2 some, 3 none.
#include "options/OptionPage.h"
#include "options/OptionRows.h"

class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class QVBoxLayout;
class TDSPPlugInList;

class TDSPPlugInPage : public TBaseConfigForm {
 public:
  TDSPPlugInPage(QWidget* owner, TConfigHost* host, const QString& formName, bool audio, const char* tree, const char* folderEdit,
                 const char* freeButton);
  void LoadOption() override;
  void SaveOption() override;
  // The tree of the folder's module files, keeping what is loaded.
  void SearchPlugInFile();
  // A file node pressed: loads it and lists its modules.
  void NodePressed(QTreeWidgetItem* node);
  // A node's icon pressed: a module toggles; a file with modules on switches them all off.
  void IconPressed(QTreeWidgetItem* node);
  void NodeDoubleClicked(QTreeWidgetItem* node);
  void FreeAllClick();
  static int ImageOf(const QTreeWidgetItem* node);

  QTreeWidget* Tree;
  QLineEdit* FolderEdit;
  QPushButton* FreeButton;

 protected:
  // The page's own rows below the tree.
  QVBoxLayout* FLayout;
  TOptionRows FRows;

 private:
  void SetImage(QTreeWidgetItem* node, int image);
  // The file node's icon from its modules' switches.
  void TestParent(QTreeWidgetItem* file);
  TDSPPlugInList* List() const;
  bool FAudio;
  bool FFilling = false;
};
