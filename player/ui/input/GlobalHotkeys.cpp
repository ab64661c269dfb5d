// The global hot keys of the main window: the keys the user gave menu items on the options
// window's keys page, taken from the whole desktop.
#include <QApplication>
#include "foundation/options/OptionKeys.h"
#include "foundation/options/OptionVariables.h"
#include "foundation/settings/SettingsStore.h"
#include "platform/input/GlobalHotKeys.h"
#include "player/MainForm.h"
#include "foundation/utils/CaughtErrors.h"

namespace {
// Loads name and shortcut pairs from the settings, registers them with the desktop and turns a
// press into a click on the named menu item. FGlobalHotkeyList ties these steps together: an
// entry's id is its index plus FirstHotkeyId, so entry 0 has id 1. A reload has to release the old
// ids before it replaces the list.
constexpr int FirstHotkeyId = 1;

unsigned HotKeyModifiers(TShortCut key) {
  return (key & scShift ? HotKeyShift : 0) | (key & scCtrl ? HotKeyControl : 0) | (key & scAlt ? HotKeyAlt : 0);
}
}  // namespace

void TMainForm::LoadAndApplyHotKey() {
  // The ids come from the list's size, so this has to run before the clear.
  for (int i = 0; i < int(FGlobalHotkeyList.size()); ++i) UnregisterGlobalHotKey(FirstHotkeyId + i);
  FGlobalHotkeyList.clear();
  try {
    TStoreKeyBlock key(OptionAreaPath() + QStringLiteral("\\GlobalHotkeyList"), false);
    if (key.Open()) {
      QStringList names;
      SettingsStore->GetValueNames(names);
      for (const QString& name : names) {
        std::int32_t code = 0;
        if (SettingsStore->TryReadInteger(name, code)) FGlobalHotkeyList.append({name, TShortCut(code)});
      }
    }
  } catch (...) {
    LogCaughtException(Q_FUNC_INFO);
  }
  // With the option off the list stays filled, but no key is registered.
  if (!UseGlobalHotkey) return;
  // Presses arrive on the grabber's thread; the click happens on this one.
  SetGlobalHotKeyHandler([](int id) {
    QMetaObject::invokeMethod(
        qApp, [id] {
          if (MainForm) MainForm->GlobalHotkeyPressed(id);
        },
        Qt::QueuedConnection);
  });
  for (int i = 0; i < int(FGlobalHotkeyList.size()); ++i) {
    const TShortCut code = FGlobalHotkeyList[i].second;
    RegisterGlobalHotKey(FirstHotkeyId + i, HotKeyModifiers(code), std::uint8_t(code & 0xFF));
  }
}

bool TMainForm::GlobalHotkeyFree(TShortCut key) {
  constexpr int SpareId = 9000;
  // A trial registration gives the answer, and a successful one is undone at once.
  if (!RegisterGlobalHotKey(SpareId, HotKeyModifiers(key), std::uint8_t(key & 0xFF))) return false;
  UnregisterGlobalHotKey(SpareId);
  return true;
}

void TMainForm::GlobalHotkeyPressed(int id) {
  const int index = id - FirstHotkeyId;
  // A queued press may arrive after a reload has shortened the list.
  if (index < 0 || index >= int(FGlobalHotkeyList.size())) return;
  TMenuItem* item = MenuItem(FGlobalHotkeyList[index].first);
  if (item && item->Enabled) item->Click();
}
