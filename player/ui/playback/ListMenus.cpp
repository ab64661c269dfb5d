// Menus of stored lists and the medium's subtitles: albums, option sets, equaliser presets, skin
// folders, loaded subtitles and subtitle languages, with the language names they show.
#include <QFileInfo>
#include "foundation/settings/EqualizerPresets.h"
#include "platform/vcl/VideoPanel.h"
#include "platform/win32/messages/WindowMessages.h"
#include <QLocale>
#include "foundation/language/MessageFormat.h"
#include "foundation/language/MessageTexts.h"
#include "foundation/misc/ZuvMisc.h"
#include "foundation/options/OptionHelpers.h"
#include "foundation/options/OptionKeys.h"
#include "foundation/options/OptionSets.h"
#include "foundation/options/OptionVariables.h"
#include "foundation/settings/OptionAreaKey.h"
#include "foundation/files/DataFolder.h"
#include "foundation/general/TextHelpers.h"
#include "player/MainForm.h"
#include "player/ui/menus/MenuStateDirty.h"
#include "subtitles/windows/CaptionExplorer.h"
#include "player/ui/menus/MainMenuTree.h"
#include "playlist/AlbumStore.h"
#include "playlist/PlayListForm.h"
#include "foundation/utils/CaughtErrors.h"

void TMainForm::BuildAlbumMenu(bool ForSwitching) {
  TMenuItem* menu = MenuItem(QStringLiteral("AlbumOpenMenu"));
  if (!menu) return;
  RemoveGeneratedItems(menu, 3);
  for (int i = 0; i < 3 && i < menu->Count(); ++i) menu->Items(i)->Visible = !ForSwitching;
  QStringList names = StoredAlbumNames();
  if (ForSwitching && !names.contains(DefaultAlbumKey)) names.prepend(DefaultAlbumKey);
  const QString current = PlayListForm ? PlayListForm->FCurrAlbum : QString();
  int j = 0;
  auto add = [&](const QString& caption, const QString& hint, bool checked) {
    TMenuItem* item = AddGeneratedItem(menu, menu->Count(), QString(), AccessKeyPrefix(j) + caption, ForSwitching ? 1 : 0,
                                       QStringLiteral("AlbumItemClick"));
    item->Checked = checked;
    item->Hint = hint;
    if (!ForSwitching && j <= 9) item->ShortCut = TextToShortCut(QStringLiteral("Shift+%1").arg((j + 1) % 10));
    ++j;
  };
  for (const QString& name : names) {
    const bool isDefault = name == DefaultAlbumKey;
    add(isDefault ? BaseAlbum : name, name, isDefault ? current == BaseAlbum : name == current);
  }
  // The media library's playlists.
  for (const TLibraryView& view : MediaLibraryViews(GetMediaLibraryIniFile())) {
    const QString name = u'*' + view.name;
    add(name, name, name == current);
  }
  menu->Visible = menu->Count() > 3;
}

void TMainForm::AlbumItemClick(TMenuItem* Sender) {
  if (!Sender || !PlayListForm) return;
  // Loading and playing rebuilds this menu, the clicked item with it.
  const QString name = Sender->Tag == -1 ? DefaultAlbumKey : Sender->Hint;
  const int tag = Sender->Tag;
  if (tag != 0) {
    PlayListForm->WriteCurrAlbum(false);
    PlayListForm->LoadAlbum(name, false);
    return;
  }
  PlayListForm->LoadAlbumAndPlay(name);
  LocalTextEffect(name + u'\r' + OpenAlbumMsg, false, false);
}

QString TMainForm::GetLanguageName(const QString& Code) {
  const std::pair<const char*, const QString*> names[] = {{"KRCC", &CaptionKorea},
                                                         {"ENCC", &CaptionEnglish},
                                                         {"JPCC", &CaptionJapan},
                                                         {"FRCC", &CaptionFrench},
                                                         {"DECC", &CaptionGerman}};
  for (const auto& [code, text] : names)
    if (Code == QLatin1String(code)) return Code + *text;
  return Code;
}

QString TMainForm::LCIDToLanguageName(int LCID) {
  const QString unknown =
      QStringLiteral("Unknown(0x") + QStringLiteral("%1").arg(LCID & 0xFFFF, 4, 16, QLatin1Char('0')).toUpper() + u')';
  if (LCID == 0) return unknown;
  // The system's name of the locale's language, else the short table.
  const int language = LCID & 0x3FF;
  static const std::pair<int, QLocale::Language> primary[] = {
      {0x07, QLocale::German}, {0x09, QLocale::English}, {0x0A, QLocale::Spanish},  {0x0C, QLocale::French},
      {0x11, QLocale::Japanese}, {0x12, QLocale::Korean}, {0x13, QLocale::Dutch}, {0x16, QLocale::Portuguese},
      {0x1D, QLocale::Swedish}, {0x04, QLocale::Chinese}, {0x19, QLocale::Russian}, {0x10, QLocale::Italian}};
  for (const auto& [id, lang] : primary)
    if (id == language) return QLocale::languageToString(lang);
  static const std::pair<int, const char*> table[] = {{0x0407, "German"},   {0x0409, "English"}, {0x040A, "Spanish"},
                                                     {0x040C, "French"},   {0x0411, "Japanese"}, {0x0412, "Korean"},
                                                     {0x0413, "Dutch"},    {0x0816, "Portuguese"}, {0x041D, "Swedish"},
                                                     {0x0804, "Chinese"}};
  for (const auto& [id, name] : table)
    if (id == LCID) return QString::fromLatin1(name);
  return unknown;
}

void TMainForm::SuspendArrowKeyShortCuts(bool Suspend) {
  const TShortCut keys[] = {37, 39, 38, 40};
  TMenuItem** fields[] = {&FOldMenuLeft, &FOldMenuRight, &FOldMenuUp, &FOldMenuDown};
  for (int i = 0; i < 4; ++i) {
    if (Suspend) {
      if (TMenuItem* item = FMenus->FindByShortCut(keys[i])) {
        *fields[i] = item;
        item->ShortCut = 0;
      }
    } else if (*fields[i]) {
      (*fields[i])->ShortCut = keys[i];
    }
  }
  FMenus->ShortCutsChanged();
}

void TMainForm::CommandItemClick(TMenuItem* Sender) {
  if (Sender) PostMessage(FSession.FHandle, 0x0111, WPARAM(Sender->Tag), 0);
}

void TMainForm::OptionSetItemClick(TMenuItem* Sender) {
  if (!Sender) return;
  SelectOptionSet(Sender->Tag == -1 ? QStringLiteral("_*_") : Sender->Caption, true);
  LocalTextEffect(FormatMessageText(RestoreConfigMsg, Sender->Caption), false, false);
  MenuStateDirty = true;
}

void TMainForm::EqualizerPresetClick(TMenuItem* Sender) {
  if (!Sender) return;
  FLastEqulizerName = Sender->Caption;
  LocalTextEffect(FormatMessageText(EqulizerSelectMsg, FLastEqulizerName), false, false);
  if (int bands[10]; ReadEqualizerPreset(FLastEqulizerName, bands)) {
    for (int i = 0; i < 10; ++i) EqualizerBands[i] = float(bands[i]);
    ApplyEqualizerBands();
  }
  MenuStateDirty = true;
}

void TMainForm::SkinFolderItemClick(TMenuItem* Sender) {
  if (!Sender) return;
  try {
    FOldSkinName.clear();
    FCustomSkinName.clear();
    FUserDefSkinName.clear();
    FOldSkinFolderName = Sender->Caption;
    LoadMenuBitmapList(FOldSkinFolderName);
    if (MainPanel) MainPanel->update();
  } catch (...) {
    LogCaughtException(Q_FUNC_INFO);
  }
  FormResize();
}

void TMainForm::SubtitleFileItemClick(TMenuItem* Sender) {
  if (!Sender) return;
  TMenuItem* chosen = Sender;
  TMenuItem* menu = MenuItem(QStringLiteral("CaptionLangMenu"));
  if (Sender->Tag == -200 && menu) {
    const int p = menu->IndexOf(Sender);
    TMenuItem *first = nullptr, *checked = nullptr;
    int checkedAt = -1;
    for (int i = p + 1; i < menu->Count(); ++i) {
      TMenuItem* item = menu->Items(i);
      if (item->GroupIndex != 20) continue;
      if (!first) first = item;
      if (item->Checked) {
        checked = item, checkedAt = i;
        break;
      }
    }
    if (!first || !checked) return;
    TMenuItem* next = checkedAt + 1 < menu->Count() ? menu->Items(checkedAt + 1) : nullptr;
    chosen = next && !next->IsLine() ? next : first;
    setWindowTitle(chosen->Caption);
  }
  FSession.FSmiIndex = chosen->Tag;
  LocalTextEffect(chosen->Caption, false, false);
  if (CaptionExplorerForm) CaptionExplorerForm->SelectModelTab(FSession.FSmiIndex);
  RefreshCaption(false);
  MenuStateDirty = true;
}

void TMainForm::SelectSubtitleClass(int Index) {
  TBCAutoLock l(&FSession.FSubLock);
  TSmiAnalysis* model = GetSmiAnalysis(-1, false);
  if (!model) return;
  if (model->FCaptionMode != 2) {
    CaptionPutAllLang = false;
    TOptionAreaKey key;
    if (key.Open(true)) key.WriteBool(QStringLiteral("CaptionPutAllLang"), false);
  }
  model->FClassIndex = Index;
  // The outside library shows the stream it is told to.
  if (model->FCaptionMode == 2)
    if (ISubStream* s = model->SubStream(); s && Index >= 0) s->SetLanguage(Index);
  RefreshCaptionExplorer(-1);
}

void TMainForm::CaptionLanguageItemClick(TMenuItem* Sender) {
  if (!Sender) return;
  SelectSubtitleClass(Sender->Tag);
  LocalTextEffect(Sender->Tag == -1 ? AutoSelectCaptionLanguage : Sender->Caption + SelectCaptionLanguage, false, false);
  RefreshCaption(false);
  MenuStateDirty = true;
}
