// Bringing the menu tree up to date before it shows: the rebuild frame and the playback menu's
// check marks and captions.
#include "foundation/language/MessageFormat.h"
#include "foundation/language/MessageTexts.h"
#include "foundation/options/OptionHelpers.h"
#include "foundation/options/OptionVariables.h"
#include "player/MainForm.h"
#include "foundation/options/OptionKeys.h"
#include "foundation/settings/SettingsStore.h"
#include "foundation/general/UrlHelpers.h"
#include "player/ui/menus/MainMenuTree.h"
#include "playlist/PlayListForm.h"

namespace {

// "&1 - " .. "&9 - ", "&0 - ", then "&A - ", "&B - " ...
QString AccessKeyPrefix(int position) {
  const QChar key = position < 9 ? QChar(u'1' + position) : position == 9 ? QChar(u'0') : QChar(u'A' + position - 10);
  return QStringLiteral("&") + key + QStringLiteral(" - ");
}

}  // namespace

void TMainForm::RemoveGeneratedItems(TMenuItem* menu, int keep) {
  while (menu->Count() > keep) {
    TMenuItem* item = menu->Items(menu->Count() - 1);
    std::function<void(TMenuItem*)> forget = [&](TMenuItem* i) {
      for (int k = 0; k < i->Count(); ++k) forget(i->Items(k));
      FMenus->Forget(i);
    };
    forget(item);
    menu->Delete(menu->Count() - 1);
  }
}

TMenuItem* TMainForm::AddGeneratedItem(TMenuItem* menu, int index, const QString& name, const QString& caption, int tag,
                                       const QString& handler) {
  auto item = std::make_unique<TMenuItem>(name, caption, tag);
  TMenuItem* added = menu->Insert(index, std::move(item));
  FMenus->Register(added, handler);
  return added;
}

// The skins, the recent files and the playlist's entries around the playing one.
void TMainForm::RebuildGeneratedLists() {
  if (TMenuItem* skins = MenuItem(QStringLiteral("SkinSelectMenu"))) {
    for (int i = skins->Count() - 1; i >= 0; --i)
      if (skins->Items(i)->Name.startsWith(QStringLiteral("_SkinListMenu"))) {
        FMenus->Forget(skins->Items(i));
        skins->Delete(i);
      }
    for (int i = 0; i < FSkinList.size(); ++i) {
      TMenuItem* item = AddGeneratedItem(skins, 9 + i, QStringLiteral("_SkinListMenu%1").arg(i), FSkinList[i], 0,
                                         QStringLiteral("SkinListClick"));
      item->RadioItem = true;
      item->Checked = FSkinList[i] == FPublicSkinName;
      item->Hint = FSkinList[i];
    }
  }
  if (TMenuItem* history = MenuItem(QStringLiteral("HistroyOpenMenu"))) {
    RemoveGeneratedItems(history, 4);
    bool keep = false;
    QStringList names;
    {
      TStoreKeyBlock area(OptionAreaPath(), true);
      if (area.Open()) keep = ReadOptionBool(QStringLiteral("KeepLastFile"), false);
    }
    if (keep) {
      TStoreKeyBlock key(SettingsRegistryKey + QStringLiteral("LastViewFile"), true);
      if (key.Open()) SettingsStore->GetValueNames(names);
    }
    for (int i = int(names.size()) - 1, p = 0; i >= 0; --i, ++p) {
      TMenuItem* item = AddGeneratedItem(history, history->Count(), QStringLiteral("_LastFileMenu%1").arg(i),
                                         AccessKeyPrefix(p) + ExtractUrlFileName(names[i]), 10,
                                         QStringLiteral("RecentFileClick"));
      item->Hint = names[i];
    }
  }
  if (TMenuItem* list = MenuItem(QStringLiteral("PlaylistPopupMenu")); list && PlayListForm) {
    RemoveGeneratedItems(list, 12);
    const int count = PlayListForm->FPlayList->GetCount();
    if (count > 0) {
      list->Add(std::make_unique<TMenuItem>(QString(), QStringLiteral("-")));
      int start = std::max(PlayListForm->GetPlayingIndex(), 0);
      if (PlayListForm->GetPlayingIndex() + 25 >= count) start = count - 25;
      start = std::max(start - 25, 0);
      for (int i = start; i < std::min(count, start + 50); ++i) {
        TMenuItem* item = AddGeneratedItem(list, list->Count(), QStringLiteral("_PlayListMenu%1").arg(i),
                                           PlayListForm->GetListTitle(i), i, QStringLiteral("PlaylistEntryClick"));
        item->Checked = PlayListForm->GetListFileName(i) == FCurrentMediaFile;
      }
    }
  }
}


void TMainForm::MainMenuPopup(TPopupMenu* Sender) {
  if (MenuLoopActive || !FMenus) return;
  auto item = [this](const char16_t* name) { return MenuItem(QString::fromUtf16(name)); };
  // Nothing minimises to the tray and no desktop playback exists: the restore item stays hidden.
  if (TMenuItem* restore = item(u"RestoreMenu")) {
    restore->Visible = false;
    if (TMenuItem* line = item(u"N106")) line->Visible = false;
  }
  if (Sender && !MenuStateDirty) return;
  if (MenuStateDirty && !Sender) Sender = &FMenus->MainMenu;
  MenuStateDirty = false;
  try {
    RebuildGeneratedLists();
  } catch (...) {
  }
  auto mark = [&](const char16_t* name, bool value) {
    if (TMenuItem* i = item(name)) i->Checked = value;
  };
  mark(u"N2833", AudioUseDSPTempo);
  mark(u"N311", FAudioUsePitch);
  mark(u"N295", FSaveFilePosition);
  mark(u"AVI2", UseAVIKeyFrame);
  mark(u"AVI3", UseDirKeyFrame);
  mark(u"SystemShutdownMenu", UseOffTimer);
  if (TMenuItem* off = item(u"SystemShutdownMenu")) {
    const int t = ShutdownTimerVal;
    off->Caption = FormatMessageText(ShutdownTimerStr, t / 3600, t / 60 % 60, t % 60);
  }
  if (TMenuItem* same = item(u"OpenSameFileMenu"))
    for (int i = 0; i < 3 && i < same->Count(); ++i) same->Items(i)->Checked = i == OpenWithFileMode;
  mark(u"N506", FindPrevNextFile);
  mark(u"N105", SkipStarModet == 1);
  mark(u"N232", SkipStarModet == 2);
  mark(u"N168", UseSkipEnd);
  const struct {
    const char16_t* name;
    int seconds;
    bool forward;
  } steps[] = {{u"N510", Play1stSec, false}, {u"N511", Play1stSec, true}, {u"N42", Play2ndSec, false},
               {u"N43", Play2ndSec, true},   {u"N44", Play3rdSec, false},  {u"N45", Play3rdSec, true},
               {u"N1010", Play4thSec, false}, {u"N1011", Play4thSec, true}};
  for (const auto& s : steps)
    if (TMenuItem* i = item(s.name)) i->Caption = SecondsToMinSecText(s.seconds, false) + PlaySeekMsg[s.forward ? 1 : 0];
  if (TMenuItem* modes = item(u"PlayModeMenu")) {
    for (int i = 0; i < modes->Count(); ++i) modes->Items(i)->Checked = false;
    const int next = GetPlayNextMode() + 1, completion = GetCompOperation() + 9;
    if (next < modes->Count()) modes->Items(next)->Checked = true;
    if (completion < modes->Count()) modes->Items(completion)->Checked = true;
  }
  mark(u"N292", GetCompOperation() == 1);
  mark(u"N293", GetPlayNextMode() == 2);
  if (TMenuItem* quick = item(u"N1014")) quick->Caption = FormatMessageText(FastRepeatStr, FastRepeatTime);
  mark(u"N223", FUseRepeat);
  mark(u"N378", AutoRepeatStart);
  if (TMenuItem* resizer = item(u"VMR9ResizerMenu"))
    for (int i = 0; i < resizer->Count(); ++i) resizer->Items(i)->Checked = resizer->Items(i)->Tag == VMR9ResizerMode;
}
