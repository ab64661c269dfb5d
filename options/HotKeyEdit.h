#pragma once
// The key field of the keys page: a press (with its modifiers) becomes the shortcut shown;
// Backspace clears it. Changed runs for every new shortcut, the user's or the page's.
#include <QLineEdit>
#include <functional>
#include "platform/vcl/Menus.h"

class THotKeyEdit : public QLineEdit {
 public:
  THotKeyEdit(QWidget* parent, const char* name);
  TShortCut HotKey() const { return FHotKey; }
  void SetHotKey(TShortCut key);
  std::function<void()> Changed;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  TShortCut FHotKey = 0;
};
