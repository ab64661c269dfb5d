#pragma once
// The shortcut editor: the favourite folders, files and addresses ("OpenList") that the
// shortcut menu and the open dialog offer, each with a title, in the order the user gives them.
#include <QPushButton>
#include <functional>
#include "platform/vcl/ModalDialog.h"

class QTreeWidget;
class QTreeWidgetItem;
class QLabel;

class TDirectGoForm : public TModalDialog<TDirectGoForm> {
 public:
  explicit TDirectGoForm(QWidget* owner);

  // 0 folder, 1 file, 2 a local name that no longer exists, 3 an address.
  static int ImageOf(const QString& path);
  // Reads "OpenList" into the tree (at creation); writing it back happens at every close.
  void LoadList();
  void SaveList();
  void AddEntry(const QString& path, const QString& title, int image);
  // A dropped or chosen name: a folder when it is one, else a file.
  void AddPath(const QString& path);
  QString PathOf(int row) const;
  QString TitleOf(int row) const;
  int ImageAt(int row) const;
  int Count() const;

  QTreeWidget* TreeView1;
  QPushButton *Button1, *Button2, *Button3, *Button4, *Button5, *TntButton1, *TntButton2, *TntButton3;
  QLabel* StatusBar1;
  // The main window's open dialog: the files chosen, none when cancelled.
  static std::function<QStringList()> SelectFiles;

 protected:
  void done(int result) override;
  void dragEnterEvent(class QDragEnterEvent*) override;
  void dropEvent(class QDropEvent*) override;

 private:
  void moveSelected(int by);
};
