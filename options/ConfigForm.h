#pragma once
// The options window: the page tree on the left, the page of the chosen node on the right, the
// option-set selector above the tree, and the resets, the back-up and the close at the bottom.
// One window at a time; it remembers its place and its node in the active option area.
#include <QWidget>
#include <functional>
#include <vector>
#include "platform/vcl/OpenDialog.h"

class QComboBox;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class TBaseConfigForm;
class TConfigHost;

class TConfigForm : public QWidget {
 public:
  TConfigForm(QWidget* owner, TConfigHost* host);
  ~TConfigForm() override;

  void ConfigListFill();
  // The page switch; fromUser is the tree's own change, false the window's.
  void TreeView4Change(bool fromUser, QTreeWidgetItem* node);
  void BeforeResetConfig();
  void AfterResetConfig();
  void SelectSet(int index);  // the selector's choice
  void ResetCurrentConfig();  // TntButton1
  void ResetAllConfig();      // Button2
  void BackupConfig();        // TntButton36
  // The node at an absolute index, or nil; the absolute index of a node, or -1.
  QTreeWidgetItem* NodeAt(int index) const;
  int NodeIndex(const QTreeWidgetItem* node) const;
  static int PageIdOf(const QTreeWidgetItem* node);

  QTreeWidget* TreeView4;
  QWidget* ParentPanel;
  QComboBox* TntComboBox1;
  QPushButton* TntButton1;
  QPushButton* Button2;
  QPushButton* TntButton36;
  QPushButton* Button1;
  TSaveDialog SaveDialog1;
  TBaseConfigForm* BaseConfig = nullptr;
  int FFormScaleVal = 0;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void StoreWindowState();
  void FitTreeToNames();
  void ResetConfig(const std::function<void()>& deleteSettings);
  void TakePageDown(bool save);
  TConfigHost* FHost;
  std::vector<QTreeWidgetItem*> FNodes;
  bool FClosing = false;
};

// The one options window while it exists.
extern TConfigForm* ConfigFormInstance;
