// The recent-file and recent-subtitle lists: showing them, dropping missing files, clearing
// them, and opening a remembered subtitle.
#include "foundation/language/MessageTexts.h"
#include "foundation/options/OptionKeys.h"
#include "foundation/settings/SettingsStore.h"
#include "player/MainForm.h"
#include "player/ui/menus/MainMenuTree.h"
#include "player/ui/menus/MenuStateDirty.h"

namespace {

// Inverts a switch of the option area and says its new state.
void flipStored(TMainForm& form, const QString& name, const std::array<QString, 2>& message) {
  // The second argument opens the area for writing; if that fails, neither the value nor the
  // screen changes.
  TStoreKeyBlock area(OptionAreaPath(), true);
  if (!area.Open()) return;
  // An absent value reads as false, so the first click stores true.
  const bool value = !ReadOptionBool(name, false);
  SettingsStore->WriteBool(name, value);
  area.Close();
  form.LocalTextEffect(message[value ? 1 : 0], false, false);
}

void clearList(TMainForm& form, const QString& list) {
  // The parent key is opened, not the list's own, because DeleteKey removes the list as a named
  // subkey of it.
  TStoreKeyBlock root(SettingsRegistryKey, true);
  if (!root.Open()) return;
  SettingsStore->DeleteKey(list);
  root.Close();
  form.LocalTextEffect(ClearHistoryListMsg, false, false);
}

}  // namespace

void TMainForm::HistroyOpenMenuClick(TMenuItem* Sender) {
  if (!Sender) return;
  // Items are told apart by Name, so renaming one in the menu tree disconnects it here. A name
  // that matches none still marks the menu state dirty and is logged.
  if (Sender->Name == QStringLiteral("N351")) flipStored(*this, QStringLiteral("KeepLastFile"), KeepHistoryListMsg);
  else if (Sender->Name == QStringLiteral("N462")) flipStored(*this, QStringLiteral("AutoDelLastFile"), CheckLastFileMsg);
  else if (Sender->Name == QStringLiteral("N353")) clearList(*this, QStringLiteral("LastViewFile"));
  MenuStateDirty = true;
  MenuClickLog(Sender->Name);
}

void TMainForm::HistoryCaptionMenuClick(TMenuItem* Sender) {
  if (!Sender) return;
  // Shares its message pairs with the recent-file list; the option names and the deleted key
  // differ.
  if (Sender->Name == QStringLiteral("N459")) flipStored(*this, QStringLiteral("KeepLastCaption"), KeepHistoryListMsg);
  else if (Sender->Name == QStringLiteral("N460")) flipStored(*this, QStringLiteral("AutoDelLastCaption"), CheckLastFileMsg);
  else if (Sender->Name == QStringLiteral("N298")) clearList(*this, QStringLiteral("LastCaptionKey"));
  MenuStateDirty = true;
  MenuClickLog(Sender->Name);
}

void TMainForm::LastCaptionMenuClick(TMenuItem* Sender) {
  if (!Sender) return;
  // Hint does double duty: it is the subtitle to open and the value name under which its medium is
  // stored.
  const QString subtitle = Sender->Hint;
  // A medium is looked up just when neither a media nor an idle graph exists. Otherwise the
  // subtitle is applied to what is there.
  if (!FSession.FMediaGraphBuilder && !FSession.FIdleGraphBuilder) {
    QString medium;
    {
      TStoreKeyBlock key(SettingsRegistryKey + QStringLiteral("LastCaptionKey"), false);
      if (key.Open()) medium = SettingsStore->ReadString(subtitle);
    }
    // The subtitle goes onto the medium once it is open.
    if (!medium.isEmpty()) {
      // The subtitle is captured by copy, because Sender's text and this call's locals need not
      // last until the callback runs. The callback takes the subtitle lock itself.
      OpenMovie(medium, 0, false, false, [this, subtitle](bool) {
        TBCAutoLock lock(&FSession.FSubLock);
        ReOpenSubtitle(subtitle, nullptr, 0, -1, true, true);
      });
      MenuClickLog(Sender->Name);
      return;
    }
  }
  {
    // Reached when a graph already exists or no medium is remembered for this subtitle.
    // ReOpenSubtitle is called under FSubLock here as in the callback.
    TBCAutoLock lock(&FSession.FSubLock);
    ReOpenSubtitle(subtitle, nullptr, 0, -1, true, true);
  }
  MenuClickLog(Sender->Name);
}
