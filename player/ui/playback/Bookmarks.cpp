// Named positions per media file ("BookMark.ini") and the medium's chapters, in the bookmark
// menu: adding, opening, stepping and deleting bookmarks.
#include <QFileInfo>
#include <QGuiApplication>
#include <algorithm>
#include "demux/sniffer/MoreMediaTypeInterfaces.h"
#include "foundation/files/DataFolder.h"
#include "foundation/general/UrlHelpers.h"
#include "foundation/language/MessageFormat.h"
#include "foundation/language/MessageTexts.h"
#include "foundation/misc/ZuvMisc.h"
#include "foundation/options/FolderFiles.h"
#include "foundation/options/OptionVariables.h"
#include "foundation/settings/OptionAreaKey.h"
#include "foundation/settings/ZuvRegistry.h"
#include "controls/dialogs/BookmarkEdit.h"
#include "foundation/utils/ScopedRestore.h"
#include "player/MainForm.h"
#include "player/ui/menus/MainMenuTree.h"
#include "player/ui/menus/MenuStateDirty.h"
#include "playlist/PlayListForm.h"
#include "foundation/utils/CaughtErrors.h"

// Keeps bookmarks in an INI store, one section per media file and one key per bookmarked second,
// and rebuilds the bookmark menu from it. The menu items carry what the click handlers need: Hint
// holds the file, Tag the seconds or the tool's number, and FBookmarkKeys the store key. Handlers
// that change the store set FBMIniDirty, without which SaveBookmarkStore writes nothing, and
// FBookmarkChanged, which the next rebuild clears. OpenBookmarkStore has to succeed first, since a
// null FBMIni hides the menu and turns the handlers away.
bool BookmarkSeeking = false;

namespace {

// Sections are named by the file as the player held it, without an address's user and
// password, in the settings INI's escaped form.
QString SectionOf(const QString& file) { return IniEntryName(StripUrlUserInfo(file)); }

TMenuItem* Line() { return new TMenuItem(QString(), QStringLiteral("-")); }

}  // namespace

// Zero padding makes text order equal time order below 100 hours, which the sort in
// AddBookmarkItems relies on. 3725 seconds give 01:02:05.
QString BookmarkKey(std::int64_t seconds) {
  return QString::asprintf("%.2lld:%.2lld:%.2lld", static_cast<long long>(seconds / 3600),
                           static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
}

// The seconds come from the stored value, not from the key, and may be left out by passing null.
// Index 0 gets access key 1 and index 9 gets 0, as in "&1 - [01:02:05]  title".
QString BookmarkCaption(int i, const QString& key, const QString& value, int* seconds) {
  const TBookmarkValue parts = SplitBookmarkValue(value);
  if (seconds) *seconds = parts.Seconds();
  const QString& comment = parts.title;
  const QChar access = i < 9 ? QChar(u'1' + i) : i == 9 ? QChar(u'0') : QChar(char16_t(65 + i));
  QString caption = QStringLiteral("&") + access + QStringLiteral(" - [") + key + u']';
  if (!comment.isEmpty()) caption += QStringLiteral("  ") + comment;
  return caption;
}

// Does nothing once the store is open. If the constructor throws, FBMIni stays null, and that null
// is what the other methods test.
void TMainForm::OpenBookmarkStore() {
  if (FBMIni) return;
  try {
    FBMIni = std::make_unique<TZuvMemIniFile>(GetDataFolder() + QStringLiteral("BookMark.ini"), TEncoding::Unicode());
  } catch (...) {
    // An unreadable store leaves bookmarks off for this run; the file is not overwritten.
    LogCaughtException(Q_FUNC_INFO);
  }
}

void TMainForm::SaveBookmarkStore() {
  // An unchanged store is not written again.
  if (!FBMIni || !FBMIniDirty) return;
  // Cleared before the write, so after a failed write the store is tried again only once another
  // change sets the flag.
  FBMIniDirty = false;
  try {
    FBMIni->UpdateFile();
  } catch (...) {
    LogCaughtException(Q_FUNC_INFO);
  }
}

void TMainForm::OnAddBookmark(TMenuItem* Sender) {
  // A medium without a length takes no bookmarks; BuildBookmarkMenu hides the menu for the same
  // case.
  if (!FBMIni || FSession.GetMediaTotalTime() == 0) return;
  // Media time counts 100-nanosecond units, so 129,000,000 becomes second 12 and the fraction is
  // dropped. Two bookmarks within one second share a key, and the later one replaces the stored
  // value.
  const std::int64_t s = FSession.GetMediaCurrentTime() / 10000000;
  const QString key = BookmarkKey(s);
  // From the menu, the file is the one the item was built for; a null Sender means the file now
  // playing.
  const QString file = Sender ? Sender->Hint : FSession.FCurrentMediaFile;
  if (file.isEmpty()) return;
  FBMIni->WriteInteger(SectionOf(file), key, std::int32_t(s));
  FSession.FBookmarkChanged = FBMIniDirty = true;
  LocalTextEffect(FormatMessageText(BookmarkAddMsg, key), false, false);
  if (BookmarkEditForm) {
    BookmarkEditForm->Bookmark2Tree();
    BookmarkEditForm->SelectBookmark(SectionOf(file), key);
  }
}

// pp is in seconds. The file already playing is only sought in; any other file replaces the
// playlist's contents and is then opened at that position.
void TMainForm::OpenBookmarkFile(const QString& FileName, int pp) {
  if (FileName == FSession.FCurrentMediaFile) {
    // Raised for the length of this seek only; the former value comes back when the block is left.
    TRestore<bool> seeking(BookmarkSeeking, true);
    SeekPos(std::int64_t(pp) * 10000000, true, 0);
    return;
  }
  TMyWideStrings list;
  list.Add(FileName);
  // Mode 0 lists just the file itself; modes 1 and up add files of its folder, with mode 2 passing
  // true for the second argument.
  if (OpenWithFileMode >= 1) AddFolderFiles(list, OpenWithFileMode == 2);
  list.SortFileList(0);
  if (PlayListForm) {
    PlayListForm->FPlayList->BeginUpdate();
    PlayListForm->SwitchDefaultAlbum();
    PlayListForm->FPlayList->Clear();
    PlayListForm->ListToList(list, false);
    PlayListForm->FPlayList->EndUpdate();
  }
  OpenMovie(FileName, std::int64_t(pp) * 10000000, true, false);
}

// Fills the main menu for the playing file (navigation true) or a submenu for another file. Only
// the navigation items have names, and only named items get shortcuts, so the submenus claim no
// keys. StepBookmarkClick counts the separators added here, so their number and order must stay in
// step with it.
void TMainForm::AddBookmarkItems(TMenuItem* menu, const QString& file, bool navigation) {
  auto add = [&](const QString& name, const QString& caption, int tag, const char* handler, const char* shortcut) {
    TMenuItem* item = AddGeneratedItem(menu, menu->Count(), name, caption, tag, QString::fromLatin1(handler));
    if (!name.isEmpty()) {
      item->ShortCut = KeyMapShortCut(name);
      // The user's key map comes first; the built-in key serves only when the map gives none.
      if (!item->ShortCut && shortcut) item->ShortCut = TextToShortCut(QString::fromLatin1(shortcut));
    }
    return item;
  };
  add(navigation ? QStringLiteral("_BookmarkDelMenu") : QString(), QStringLiteral("책갈피 삭제"), 0,
      "DeleteFileBookmarksClick", nullptr)->Hint = file;
  if (navigation) {
    menu->Add(std::unique_ptr<TMenuItem>(Line()));
    add(QStringLiteral("_BookmarkPrevChapter"), QStringLiteral("이전 챕터(책갈피)"), 0, "StepBookmarkClick", "Alt+PgUp");
    add(QStringLiteral("_BookmarkNextChapter"), QStringLiteral("다음 챕터(책갈피)"), 1, "StepBookmarkClick", "Alt+PgDn");
  }
  QStringList keys;
  FBMIni->ReadSection(SectionOf(file), keys);
  std::sort(keys.begin(), keys.end());
  if (!keys.isEmpty()) menu->Add(std::unique_ptr<TMenuItem>(Line()));
  // Without a graph the position is -1, so no bookmark counts as passed and none is checked.
  const std::int64_t now = FSession.FMediaGraphBuilder ? FSession.GetMediaCurrentTime() / 10000000 : -1;
  TMenuItem* last = nullptr;
  for (int i = 0; i < keys.size(); ++i) {
    int seconds = 0;
    const QString caption = BookmarkCaption(i, keys[i], FBMIni->ReadString(SectionOf(file), keys[i], QString()), &seconds);
    TMenuItem* item = add(QString(), caption, seconds, "BookmarkItemClick", nullptr);
    item->Hint = file;
    // The caption is decorated text, so the click handler needs this map to find the exact store
    // key again.
    FBookmarkKeys.insert(item, keys[i]);
    // Keys rise in time, so the last match is the nearest bookmark before the position. With
    // bookmarks at 10, 60 and 120 and the position at 90, the one at 60 is checked; at exactly 60
    // it is still the one at 10.
    if (file == FSession.FCurrentMediaFile && seconds < now) last = item;
  }
  if (last) last->Checked = true;
}

void TMainForm::BuildBookmarkMenu() {
  // Items must not be replaced while a menu is open. FBookmarkChanged is left set here, so the
  // need for a rebuild is not lost.
  if (MenuLoopActive || !FMenus) return;
  TMenuItem* menu = MenuItem(QStringLiteral("BookmarkMenu"));
  if (!menu) return;
  FSession.FBookmarkChanged = false;
  RemoveGeneratedItems(menu, 0);
  // The map is keyed by item pointers, which mean nothing once the generated items are gone.
  FBookmarkKeys.clear();
  if (!FBMIni) {
    menu->Visible = false;
    return;
  }
  auto tool = [&](int tag, const QString& caption) {
    const QString name = tag == 0   ? QStringLiteral("_BookmarkAllDelMenu")
                         : tag == 1 ? QStringLiteral("_BookmarkCheckMenu")
                                    : QStringLiteral("_BookmarkAutoDelMenu");
    TMenuItem* item = AddGeneratedItem(menu, menu->Count(), name, caption, tag, QStringLiteral("BookmarkToolsClick"));
    if (tag == 2) item->Checked = BookMarkAutoDel;
  };
  if (FSession.FMediaGraphBuilder) {
    if (FSession.GetMediaTotalTime() == 0) {
      menu->Visible = false;
      return;
    }
    tool(2, QStringLiteral("책갈피 선택시 자동 삭제"));
    TMenuItem* addItem = AddGeneratedItem(menu, menu->Count(), QStringLiteral("_BookmarkAddMenu"), QStringLiteral("책갈피에 추가"),
                                          0, QStringLiteral("OnAddBookmark"));
    addItem->Hint = FSession.FCurrentMediaFile;
    addItem->ShortCut = KeyMapShortCut(addItem->Name);
    if (!addItem->ShortCut) addItem->ShortCut = TextToShortCut(QStringLiteral("P"));
    AddBookmarkItems(menu, FSession.FCurrentMediaFile, true);
    // The medium's chapters, the last one before the current position checked.
    if (ComPtr<IDSMChapterBag> bag = QueryAs<IDSMChapterBag>(FSession.FDSMChapterBag.Get())) {
      // Sorted first, so that the last chapter passing the test below is the nearest one before
      // the position.
      bag->ChapSort();
      const DWORD count = bag->ChapGetCount();
      if (count > 0) menu->Add(std::unique_ptr<TMenuItem>(Line()));
      const std::int64_t now = FSession.GetMediaCurrentTime();
      TMenuItem* last = nullptr;
      for (DWORD i = 0; i < count; ++i) {
        REFERENCE_TIME rt = 0;
        BSTR name = nullptr;
        if (FAILED(bag->ChapGet(i, &rt, &name))) continue;
        const QString title = name ? QString::fromUtf16(reinterpret_cast<const char16_t*>(name)) : QString();
        const QString caption = u'[' + BookmarkKey(rt / 10000000) + QStringLiteral("]  ") + title;
        TMenuItem* item = AddGeneratedItem(menu, menu->Count(), QString(), caption, int(rt / 10000000), QStringLiteral("ChapterItemClick"));
        item->Hint = FSession.FCurrentMediaFile;
        item->RadioItem = true;
        item->GroupIndex = 5;
        // Compared in 100-nanosecond units, unlike bookmarks: at 60.5 seconds a chapter at 60 is
        // already checked, a bookmark at 60 is not.
        if (rt < now) last = item;
      }
      if (last) last->Checked = true;
    }
    menu->Visible = true;
  } else {
    tool(0, QStringLiteral("모든 책갈피 삭제"));
    tool(1, QStringLiteral("책갈피 파일 검사"));
    tool(2, QStringLiteral("책갈피 선택시 자동 삭제"));
  }
  QStringList sections;
  FBMIni->ReadSections(sections);
  bool first = true;
  for (const QString& section : sections) {
    const QString file = NameOfIniEntry(section);
    // The playing file's bookmarks already stand in the menu itself. Section names were stored
    // without user and password, so the current name is stripped likewise before comparing.
    if (FSession.FMediaGraphBuilder && file.compare(StripUrlUserInfo(FSession.FCurrentMediaFile), Qt::CaseInsensitive) == 0) continue;
    if (first) menu->Add(std::unique_ptr<TMenuItem>(Line()));
    first = false;
    TMenuItem* sub = AddGeneratedItem(menu, menu->Count(), QString(), ExtractUrlFileName(file), 0, QString());
    sub->Hint = file;
    AddBookmarkItems(sub, file, false);
  }
  // With no medium the menu shows only if some file has bookmarks; first is still true when no
  // submenu was added.
  if (!FSession.FMediaGraphBuilder) menu->Visible = !first;
  if (menu->Visible) {
    menu->Add(std::unique_ptr<TMenuItem>(Line()));
    AddGeneratedItem(menu, menu->Count(), QStringLiteral("_BookmarkEditMenu"), QStringLiteral("책갈피 편집..."), 0,
                     QStringLiteral("BookmarkEditMenuClick"));
  }
  FMenus->ShortCutsChanged();
}

void TMainForm::BookmarkItemClick(TMenuItem* Sender) {
  if (!Sender || !FBMIni) return;
  const QString key = FBookmarkKeys.value(Sender);
  // Copied up front, because opening a file can rebuild the menu and take Sender with it.
  const QString file = Sender->Hint, caption = Sender->Caption;
  const int seconds = Sender->Tag;
  auto remove = [&] {
    FBMIni->DeleteKey(SectionOf(file), key);
    QStringList left;
    FBMIni->ReadSection(SectionOf(file), left);
    // An empty section would still be listed by ReadSections and leave a submenu without
    // bookmarks.
    if (left.isEmpty()) FBMIni->EraseSection(SectionOf(file));
    FSession.FBookmarkChanged = FBMIniDirty = true;
  };
  // Shift deletes the bookmark instead of going to it.
  if (QGuiApplication::keyboardModifiers() & Qt::ShiftModifier) {
    remove();
    LocalTextEffect(FormatMessageText(BookMarkPosDelMsg, caption), false, false);
  } else {
    if (BookMarkAutoDel) remove();
    OpenBookmarkFile(file, seconds);
    LocalTextEffect(FormatMessageText(BookMarkSetToMsg, caption), false, false);
  }
  MenuStateDirty = true;
}

// Tag holds whole seconds, so a chapter at 75.4 seconds is entered at 75.0.
void TMainForm::ChapterItemClick(TMenuItem* Sender) {
  if (!Sender) return;
  TRestore<bool> seeking(BookmarkSeeking, true);
  SeekPos(std::int64_t(Sender->Tag) * 10000000, true, 0);
}

void TMainForm::DeleteFileBookmarksClick(TMenuItem* Sender) {
  if (!Sender || !FBMIni) return;
  FBMIni->EraseSection(SectionOf(Sender->Hint));
  FSession.FBookmarkChanged = FBMIniDirty = true;
  LocalTextEffect(FormatMessageText(BookMarkFileDelMsg, Sender->Hint), false, false);
}

void TMainForm::BookmarkToolsClick(TMenuItem* Sender) {
  if (!Sender || !FBMIni) return;
  switch (Sender->Tag) {
    case 2: {
      BookMarkAutoDel = !BookMarkAutoDel;
      LocalTextEffect(Sender->Caption + (BookMarkAutoDel ? QStringLiteral(" On") : QStringLiteral(" Off")), false, false);
      TOptionAreaKey key;
      if (key.Open(true)) key.WriteBool(QStringLiteral("BookMarkAutoDel"), BookMarkAutoDel);
      break;
    }
    case 1: {
      QStringList sections;
      FBMIni->ReadSections(sections);
      for (const QString& s : sections) {
        const QString file = NameOfIniEntry(s);
        // Addresses are kept, as they cannot be looked up on disk. A local file that cannot be
        // reached now, say on an unplugged drive, loses its bookmarks.
        if (!file.contains(QStringLiteral("://")) && !QFileInfo(file).isFile()) FBMIni->EraseSection(s);
      }
      FSession.FBookmarkChanged = FBMIniDirty = true;
      LocalTextEffect(BookMarkMissingDelMsg, false, false);
      break;
    }
    case 0: {
      QStringList sections;
      FBMIni->ReadSections(sections);
      for (const QString& s : sections) FBMIni->EraseSection(s);
      FSession.FBookmarkChanged = FBMIniDirty = true;
      LocalTextEffect(BookMarkAllDeletedMsg, false, false);
      break;
    }
    default: break;
  }
  MenuStateDirty = true;
}

// Moves from the checked item to its neighbour and runs that item's own handler. When the file has
// no bookmarks but the medium has chapters, the chapters follow the second separator and are
// stepped through instead.
void TMainForm::StepBookmarkClick(TMenuItem* Sender) {
  TMenuItem* menu = Sender ? Sender->Parent() : nullptr;
  if (!menu) return;
  // The bookmark block: after the second separator, up to the next one.
  int lines = 0, from = -1, to = menu->Count();
  for (int i = 0; i < menu->Count(); ++i) {
    if (!menu->Items(i)->IsLine()) continue;
    if (++lines == 2) from = i + 1;
    else if (lines == 3) {
      to = i;
      break;
    }
  }
  if (from < 0 || from >= to) return;
  int checked = -1;
  for (int i = from; i < to; ++i)
    if (menu->Items(i)->Checked) checked = i;
  int target;
  // Both directions wrap. For a block at 8 to 10 (to is 11), next from 10 goes to 8 and previous
  // from 8 goes to 10; with nothing checked, next takes the first and previous the last.
  if (Sender->Tag == 1) target = checked < 0 || checked == to - 1 ? from : checked + 1;
  else target = checked < 0 || checked == from ? to - 1 : checked - 1;
  TMenuItem* item = menu->Items(target);
  // A bookmark reached this way goes through BookmarkItemClick, so a held Shift or automatic
  // deletion applies here too.
  OnMenuCommand(FMenus->HandlerOf(item), item);
}
