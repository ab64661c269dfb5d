#pragma once
// "단축키 메뉴 선택": the menu chooser of the global hot-key list.
#include <QDialog>
#include <functional>

class QPushButton;
class QTreeWidget;
class TConfigHost;
class TMenuItem;

class TGlbHotkeyAddForm : public QDialog {
 public:
  TGlbHotkeyAddForm(QWidget* owner, TConfigHost* host);
  // Shown modally; true on OK. Tests answer it through a handler instead of the user.
  bool Execute();
  static void SetHandler(std::function<bool(TGlbHotkeyAddForm&)> handler);
  // The item of the chosen node, nil when none carries one.
  TMenuItem* ChosenItem() const;

  QTreeWidget* TreeView5;
  QPushButton *TntButton5, *TntButton6;
};
