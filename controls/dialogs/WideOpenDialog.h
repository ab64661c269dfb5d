#pragma once
// The main window's open dialog: the standard dialog with a row of buttons below it, to jump
// to a shortcut folder, add the folder's media (with its subfolders) to the playlist, or play
// the chosen file with the parts that follow it as one.
#include <QPointer>
#include <QStringList>
#include "platform/vcl/OpenDialog.h"

class QFileDialog;
class QMenu;
class QPushButton;
class QWidget;

class TWideOpenDialog : public TOpenDialog {
 public:
  TWideOpenDialog();
  // 0 while it opens (the playlist is replaced), 1 for the playlist's add-files command.
  int Tag = 0;
  // The settings key of the shortcut list.
  QString RegKey;
  // The row as it is put under a shown dialog.
  QWidget* FPanel = nullptr;
  QPushButton *FButton1 = nullptr, *FButton2 = nullptr, *FButton3 = nullptr, *FButton4 = nullptr, *Fbutton5 = nullptr;
  QMenu* FMenu2 = nullptr;
  QStringList FDirectList;
  // The buttons' work on the dialog that shows.
  void AddButtonRow(QFileDialog& dialog);
  void DirectGoClick();
  void DirectGoEntry(int tag);
  void AllOpenClick(bool subfolders);
  void SeamlessClick();

 private:
  QString CurrentFolder() const;
  QPointer<QFileDialog> FDialog;
};
