#pragma once
// The folder-choosing dialog. Tests answer it through a handler instead of the user.
#include <QString>
#include <functional>

class QWidget;

class TBrowseFolderDialog {
 public:
  QString Title;
  QString Folder;  // in: where it starts; out: the chosen folder
  // True when the user chose a folder.
  bool Execute(QWidget* parent);

  using THandler = std::function<bool(TBrowseFolderDialog&)>;
  static void SetHandler(THandler handler);
};
