/*
 * Registers a key-state source that asks Qt for the modifiers held at the moment of the call, not
 * those of the last delivered event.
 */
#include "platform/vcl/KeyState.h"
#include <QGuiApplication>
#include "platform/win32/Keyboard.h"

void InstallQtKeyStateSource() {
  SetKeyStateSource([](TModifierKey key) {
    // With no application object, each key reads as up.
    if (!QGuiApplication::instance()) return false;
    const Qt::KeyboardModifiers held = QGuiApplication::queryKeyboardModifiers();
    switch (key) {
      case TModifierKey::Shift: return held.testFlag(Qt::ShiftModifier);
      case TModifierKey::Control: return held.testFlag(Qt::ControlModifier);
      case TModifierKey::Alt: return held.testFlag(Qt::AltModifier);
    }
    return false;
  });
}
