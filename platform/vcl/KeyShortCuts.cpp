// The shortcut a key press stands for: the virtual-key code with Shift, Ctrl and Alt.
#include <QKeyEvent>
#include "platform/vcl/Menus.h"
#include "platform/win32/VirtualKeys.h"

namespace {

// Gives 0 for a key that has no entry here. The range tests rely on both sides numbering their
// keys consecutively: Key_C gives 'A' + 2, which is 'C'.
std::uint16_t VirtualKeyOf(const QKeyEvent& e) {
  const int key = e.key();
  const bool keypad = e.modifiers() & Qt::KeypadModifier;
  // Must come before the plain digit test: Qt uses Key_0 to Key_9 for both digit blocks and only
  // the modifier tells them apart. Keypad 5 gives VK_NUMPAD0 + 5 here, not '5'.
  if (keypad && key >= Qt::Key_0 && key <= Qt::Key_9) return std::uint16_t(VK_NUMPAD0 + (key - Qt::Key_0));
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return std::uint16_t('A' + (key - Qt::Key_A));
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return std::uint16_t('0' + (key - Qt::Key_0));
  if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return std::uint16_t(VK_F1 + (key - Qt::Key_F1));
  switch (key) {
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Delete: return keypad ? VK_DECIMAL : VK_DELETE;
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Tab:
    // Qt reports Shift+Tab as Key_Backtab. Both give VK_TAB, and ShortCutOfKeyEvent adds the Shift
    // from the modifiers.
    case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Asterisk: return keypad ? VK_MULTIPLY : 0;
    case Qt::Key_Plus: return keypad ? VK_ADD : VK_OEM_PLUS;
    case Qt::Key_Minus: return keypad ? VK_SUBTRACT : VK_OEM_MINUS;
    case Qt::Key_Slash: return keypad ? VK_DIVIDE : VK_OEM_2;
    case Qt::Key_Period: return keypad ? VK_DECIMAL : VK_OEM_PERIOD;
    case Qt::Key_Comma: return VK_OEM_COMMA;
    case Qt::Key_QuoteLeft: return VK_OEM_3;
    case Qt::Key_BracketLeft: return VK_OEM_4;
    case Qt::Key_BracketRight: return VK_OEM_6;
    case Qt::Key_Semicolon: return VK_OEM_1;
    case Qt::Key_Apostrophe: return VK_OEM_7;
    case Qt::Key_Backslash: return VK_OEM_5;
    case Qt::Key_Equal: return VK_OEM_PLUS;
    case Qt::Key_Menu: return 0x5D;  // the context-menu key
    default: return 0;
  }
}

}  // namespace

TShortCut ShortCutOfKeyEvent(const QKeyEvent& e) {
  const std::uint16_t vk = VirtualKeyOf(e);
  // Stops here so that modifiers never form a shortcut without a key.
  if (!vk) return 0;
  // The key fills the low byte and the modifiers are bits above it: Ctrl+O is 0x4F | 0x4000 =
  // 0x404F.
  TShortCut shortCut = vk;
  if (e.modifiers() & Qt::ShiftModifier) shortCut |= scShift;
  if (e.modifiers() & Qt::ControlModifier) shortCut |= scCtrl;
  if (e.modifiers() & Qt::AltModifier) shortCut |= scAlt;
  return shortCut;
}
