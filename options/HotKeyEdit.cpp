/*
 * Turns key presses into a shortcut, keeps it and shows its text; the line edit is read-only, so
 * nothing is typed into it.
 */
#include "options/HotKeyEdit.h"
#include <QKeyEvent>

THotKeyEdit::THotKeyEdit(QWidget* parent, const char* name) : QLineEdit(parent) {
  setObjectName(QString::fromLatin1(name));
  setReadOnly(true);
  setText(ShortCutToText(0));
}

void THotKeyEdit::SetHotKey(TShortCut key) {
  FHotKey = key;
  setText(key ? ShortCutToText(key) : QString());
  if (Changed) Changed();
}

void THotKeyEdit::keyPressEvent(QKeyEvent* event) {
  // Only a bare Backspace clears; with a modifier it goes on to the conversion below.
  if (event->key() == Qt::Key_Backspace && event->modifiers() == Qt::NoModifier) {
    SetHotKey(0);
    return;
  }
  const TShortCut key = ShortCutOfKeyEvent(*event);
  const unsigned vk = key & 0xFF;
  if (vk == 0 || vk == 0x10 || vk == 0x11 || vk == 0x12) return;  // a modifier alone waits for its key
  SetHotKey(key);
}
