#pragma once
// The icon chooser: a file and the icons it holds; the user picks one. Tests answer it through
// a handler instead of the user.
#include <QIcon>
#include <QString>
#include <functional>

class QWidget;

class TIconDialog {
 public:
  QString FileName;
  int IconIndex = 0;
  // How a file's icons are found: their count and the icon at an index.
  std::function<int(const QString&)> IconCount;
  std::function<QIcon(const QString&, int)> IconAt;
  // True when the user chose an icon; FileName and IconIndex hold it then.
  bool Execute(QWidget* owner);
  using THandler = std::function<bool(TIconDialog&)>;
  static void SetHandler(THandler handler);
};
