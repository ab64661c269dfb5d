// Bringing the menu tree up to date before it shows: the rebuild frame and the playback menu's
// check marks and captions.
#include "foundation/language/MessageFormat.h"
#include "foundation/language/MessageTexts.h"
#include "foundation/options/OptionHelpers.h"
#include "foundation/options/OptionVariables.h"
#include "foundation/general/TextHelpers.h"
#include "player/MainForm.h"
#include "foundation/options/OptionKeys.h"
#include "foundation/settings/SettingsStore.h"
#include "foundation/general/UrlHelpers.h"
#include "player/ui/menus/MainMenuTree.h"
#include "player/ui/menus/MenuStateDirty.h"
#include "playlist/PlayListForm.h"
#include "playlist/window/ControlBoxForm.h"
#include <QDir>
#include <QFileInfo>
#include <string_view>
#include "platform/win32/Program.h"
#include "audio/decoder/FFAudioCodec.h"
#include "pipeline/dshowutil/GraphHelpers.h"
#include "platform/com/PropertyPages.h"
#include "video/tools/ShaderFiles.h"
#include "foundation/settings/OptionAreaKey.h"
#include "foundation/utils/CaughtErrors.h"

// Brings the menu tree up to date before a menu opens or a handler needs its items current.
// MainMenuPopup prunes the stored histories, chooses between a light pass and a full one, then
// rebuilds the setting lists and states and, when full, the lists made here. Apart from the
// transparencies, a list is rebuilt by dropping its generated items and making new ones through
// AddGeneratedItem, so a pointer to such an item lasts until the next rebuild. Click handlers get
// their data back from Tag and Hint. Handlers such as CaptionSubLangSelect set MenuStateDirty to
// ask for a full pass.
bool MenuStateDirty = false;

// A generated item and its sub-items leave the name index, then the menu.
void TMainForm::RemoveGeneratedItem(TMenuItem* menu, int index) {
  // A std::function, because the lambda calls itself. The names must leave the index while the
  // items still exist; after Delete, FMenus would refer to items that are gone.
  std::function<void(TMenuItem*)> forget = [&](TMenuItem* i) {
    for (int k = 0; k < i->Count(); ++k) forget(i->Items(k));
    FMenus->Forget(i);
  };
  forget(menu->Items(index));
  menu->Delete(index);
}

// The first keep items are the menu's fixed ones. The rest goes from the end: with keep 4 and
// seven items, indices 6, 5 and 4 go. A menu at or below keep is left as it is.
void TMainForm::RemoveGeneratedItems(TMenuItem* menu, int keep) {
  while (menu->Count() > keep) RemoveGeneratedItem(menu, menu->Count() - 1);
}

// Hands the new item to the menu and returns a plain pointer, through which the caller sets Hint,
// mark or shortcut. The handler is registered by its name; RebuildFilterList passes an empty one
// where a submenu or a later Register takes its place.
TMenuItem* TMainForm::AddGeneratedItem(TMenuItem* menu, int index, const QString& name, const QString& caption, int tag,
                                       const QString& handler) {
  // A named item made at run time takes its caption from the language file as the fixed ones do.
  const QString text = FLangIni && !name.isEmpty()
                           ? FLangIni->ReadString(objectName(), name + QStringLiteral(".Caption"), caption)
                           : caption;
  auto item = std::make_unique<TMenuItem>(name, text, tag);
  TMenuItem* added = menu->Insert(index, std::move(item));
  FMenus->Register(added, handler);
  return added;
}

// A shortcut folder's item: it fills as it opens, and its six fixed items open or enqueue the
// folder's files or open the dialog there.
void TMainForm::AddShortcutFolderItems(TMenuItem* item, const QString& folder) {
  item->ClickOnOpen = true;
  const std::tuple<const QString*, int, const char*> children[] = {
      {&OpenDlgAllFileMsg, 0, "DirectGoFolderOpenClick"}, {&OpenDlgAllFileWithFolderMsg, 1, "DirectGoFolderOpenClick"},
      {&EnqueueAllFile, 20, "DirectGoMenuClick"},          {&EnqueueAllFileWithDir, 21, "DirectGoMenuClick"},
      {&OpenByFileOpenDlg, 10, "DirectGoMenuClick"}};
  for (const auto& [caption, tag, handler] : children)
    AddGeneratedItem(item, item->Count(), QString(), *caption, tag, QString::fromLatin1(handler))->Hint = folder;
  item->Add(std::make_unique<TMenuItem>(QString(), QStringLiteral("-")));
}

// The lists of a full rebuild: transparencies, shortcuts, skins, recent files and subtitles,
// the video extension items and the pixel shaders.
// The graph's filters between N320 and N321, each inserted after N320 so that they appear in
// reverse order; a filter with streams to choose gets them as radio children.
void TMainForm::RebuildFilterList() {
  TMenuItem* menu = MenuItem(QStringLiteral("FilterSetMenu"));
  TMenuItem* first = MenuItem(QStringLiteral("N320"));
  TMenuItem* last = MenuItem(QStringLiteral("N321"));
  // A hidden menu keeps its old items and FMenuFilters together, so the tags still match the
  // vector.
  if (!menu || !first || !last || !menu->Visible) return;
  while (menu->IndexOf(last) - menu->IndexOf(first) > 1) RemoveGeneratedItem(menu, menu->IndexOf(first) + 1);
  // The filter items' tags are positions in this vector, so it empties along with them. While a
  // medium is opening the list stays empty.
  FMenuFilters.clear();
  if (FSession.MediaOpening) return;
  std::vector<TGraphFilterName> filters;
  GetGraphFilterNames(FSession.FMediaGraphBuilder.Get(), filters, false);
  if (filters.empty()) GetGraphFilterNames(FSession.FIdleGraphBuilder.Get(), filters, false);
  // The insertion point stays fixed: filters A, B and C get tags 0, 1 and 2 but read C, B, A. The
  // tag, not the place in the menu, leads back to the filter.
  const int at = menu->IndexOf(first) + 1;
  for (const TGraphFilterName& f : filters) {
    const int index = int(FMenuFilters.size());
    FMenuFilters.emplace_back(f.filter);
    TMenuItem* item = AddGeneratedItem(menu, at, QString(), f.name, index, QString());
    // So far this says whether the filter has property pages; having streams or being an audio
    // codec can still enable the item below.
    item->Enabled = QueryAs<ISpecifyPropertyPages>(f.filter) != nullptr;
    ComPtr<IAMStreamSelect> select = QueryAs<IAMStreamSelect>(f.filter);
    DWORD count = 0;
    if (select && SUCCEEDED(select->Count(&count))) {
      // An item with a submenu needs a separate entry for the property pages. Its tag is the
      // filter's index, unlike the stream items' below it.
      if (item->Enabled) {
        AddGeneratedItem(item, item->Count(), QString(), StreamFilterSetName, index, QStringLiteral("FilterInfoClick"));
        item->Add(std::make_unique<TMenuItem>(QString(), QStringLiteral("-")));
      }
      const std::vector<TSelectableStream> streams = SelectableStreams(select.Get());
      for (std::size_t i = 0; i < streams.size(); ++i) {
        // A line goes in wherever the group differs from the previous stream's: groups 1, 1, 2
        // give one line, after the second stream.
        if (i > 0 && streams[i].group != streams[i - 1].group)
          item->Add(std::make_unique<TMenuItem>(QString(), QStringLiteral("-")));
        TMenuItem* stream = AddGeneratedItem(item, item->Count(), QString(), streams[i].name, int(streams[i].index),
                                             QStringLiteral("FilterStreamSelectClick"));
        stream->RadioItem = true;
        stream->Checked = streams[i].flags != 0;
      }
      item->Enabled = true;
    } else if (item->Enabled || QueryAs<IZuvAudioCodec>(f.filter)) {
      item->Enabled = true;
      FMenus->Register(item, QStringLiteral("FilterInfoClick"));
    }
  }
  // Inserted at the same point after the filters, so this entry ends up first, right below N320.
  // Its children go in at 0 and read from the highest number down; their tag is the list index
  // that CaptionFilterSelectClick takes.
  if (!FSession.FCaptionFilterList.empty()) {
    TMenuItem* renderers = AddGeneratedItem(menu, at, QString(), BuiltInCaption, 0, QString());
    for (int i = 0; i < int(FSession.FCaptionFilterList.size()); ++i) {
      TMenuItem* r = AddGeneratedItem(renderers, 0, QString(), QStringLiteral("%1 %2").arg(BuiltInCaption).arg(i + 1), i,
                                      QStringLiteral("CaptionFilterSelectClick"));
      r->RadioItem = true;
      r->Checked = FSession.FCaptionFilterList[std::size_t(i)] == FSession.FSelectedCaptionFilter;
    }
  }
  menu->Visible = FSession.FMediaGraphBuilder || FSession.FIdleGraphBuilder;
}

void TMainForm::RebuildGeneratedLists() {
  RebuildFilterList();
  RebuildDeviceLists();
  // The option area's values these lists need, read in one pass.
  const bool keepFiles = FMenuSettings.Bool(QStringLiteral("KeepLastFile"), false);
  const bool keepCaptions = FMenuSettings.Bool(QStringLiteral("KeepLastCaption"), false);
  const std::vector<double> extX = FMenuSettings.Doubles(QStringLiteral("ImageExtXScale"));
  const std::vector<double> extY = FMenuSettings.Doubles(QStringLiteral("ImageExtYScale"));
  const int extendMode = FMenuSettings.Integer(QStringLiteral("VideoExtendMode"), 0);
  // Transparency percentages, made once and then only marked; the control box's only while
  // that window exists.
  const std::tuple<const char*, const char*, const char*> alphas[] = {{"N422", "_Alpha1Menu_", "OnAlphaSelect"},
                                                                      {"N424", "_Alpha2Menu_", "PlayListAlphaSelect"},
                                                                      {"N425", "_Alpha3Menu_", "ControlBoxAlphaSelect"}};
  for (const auto& [parentName, prefix, handler] : alphas) {
    TMenuItem* parent = MenuItem(QString::fromLatin1(parentName));
    if (!parent) continue;
    const bool controlBox = std::string_view(parentName) == "N425";
    if (controlBox) parent->Enabled = ControlBoxForm != nullptr;
    if (parent->Count() > 0 || (controlBox && !ControlBoxForm)) continue;
    // The tag is the alpha value, rounded down: 100% gives 255, 90% gives 229, 50% gives 127 and
    // 10% gives 25.
    for (int p = 100; p >= 10; p -= 10) {
      TMenuItem* item = AddGeneratedItem(parent, parent->Count(), QString::fromLatin1(prefix) + QString::number(p / 10),
                                         QStringLiteral("%1%").arg(p), p * 255 / 100, QString::fromLatin1(handler));
      item->RadioItem = true;
    }
  }
  // The marks need an exact match with those tags, hence the rounding: an opacity of 229/255 gives
  // 229 and marks 90%. A value between the steps marks nothing, and a window that does not exist
  // counts as 255.
  const std::pair<const char*, int> marks[] = {{"N422", int(windowOpacity() * 255 + 0.5)},
                                               {"N424", PlayListForm ? PlayListForm->AlphaValue() : 255},
                                               {"N425", ControlBoxForm ? ControlBoxForm->AlphaValue() : 255}};
  for (const auto& [parentName, alpha] : marks)
    if (TMenuItem* parent = MenuItem(QString::fromLatin1(parentName)))
      for (int i = 0; i < parent->Count(); ++i) parent->Items(i)->Checked = parent->Items(i)->Tag == alpha;
  if (TMenuItem* go = MenuItem(QStringLiteral("DirectGoMenu"))) {
    RemoveGeneratedItems(go, 4);
    // A stored value's name is the path to open and goes into Hint. Its data is just the text to
    // show, and the name stands in when that is empty.
    std::vector<std::pair<QString, QString>> entries = FMenuSettings.Values(OpenListKeyPath());
    for (auto& [name, target] : entries)
      if (target.isEmpty()) target = name;
    for (int p = 0; p < int(entries.size()); ++p) {
      QString target = entries[std::size_t(p)].second;
      // With a closing slash there would be no last part to show. Up to nine characters a target
      // is shown whole: "D:\Movies" stays, while "D:\Movies\Old" shows as "Old".
      if (target.endsWith(u'\\') || target.endsWith(u'/')) target.chop(1);
      const QString shown = target.size() > 9 && !target.contains(QStringLiteral("://")) ? ExtractUrlFileName(target) : target;
      const QString valueName = entries[std::size_t(p)].first;
      const bool folder = QFileInfo(valueName).isDir();
      TMenuItem* item = AddGeneratedItem(go, go->Count(), QStringLiteral("_Direct1GoMenu%1").arg(p), AccessKeyPrefix(p) + shown, 10,
                                         folder ? QStringLiteral("DirectGoFolderMenuClick") : QStringLiteral("DirectGoMenuClick"));
      item->Hint = valueName;
      // The shortcut goes with the place in the list, not with the entry: when an earlier entry
      // disappears, the next one inherits it.
      item->ShortCut = KeyMapShortCut(item->Name);
      if (!folder) continue;
      AddShortcutFolderItems(item, valueName);
    }
  }
  if (TMenuItem* subs = MenuItem(QStringLiteral("HistoryCaptionMenu"))) {
    RemoveGeneratedItems(subs, 4);
    std::vector<std::pair<QString, QString>> entries;
    if (keepCaptions) entries = FMenuSettings.Values(SettingsRegistryKey + QStringLiteral("LastCaptionKey"));
    // Runs backwards, so the last stored entry comes first. The name keeps the stored position and
    // the access key the shown one: of three entries, the top item is _LastCaptionMenu2 with
    // AccessKeyPrefix(0).
    for (int i = int(entries.size()) - 1, p = 0; i >= 0; --i, ++p) {
      const auto& [subtitle, medium] = entries[std::size_t(i)];
      TMenuItem* item = AddGeneratedItem(subs, subs->Count(), QStringLiteral("_LastCaptionMenu%1").arg(i),
                                         AccessKeyPrefix(p) + ExtractUrlFileName(medium) + QStringLiteral(" / ") +
                                             ExtractUrlFileName(subtitle),
                                         0, QStringLiteral("LastCaptionMenuClick"));
      item->Hint = subtitle;
      item->ShortCut = KeyMapShortCut(item->Name);
    }
  }
  // Extension and crop pairs between N333 and N334; the shorter of the two lists counts.
  if (TMenuItem* pan = MenuItem(QStringLiteral("PanScanMenu")); pan && MenuItem(QStringLiteral("N333"))) {
    // Backwards, because a removal shifts the items behind it. The place of N333 is looked up
    // afterwards for the same reason.
    for (int i = pan->Count() - 1; i >= 0; --i)
      if (pan->Items(i)->Name.startsWith(QStringLiteral("_VideoExtMenu")) || pan->Items(i)->Name.startsWith(QStringLiteral("_VideoCropMenu")))
        RemoveGeneratedItem(pan, i);
    int at = pan->IndexOf(MenuItem(QStringLiteral("N333"))) + 1;
    for (std::size_t i = 0; i < std::min(extX.size(), extY.size()); ++i) {
      const QString pair = RatioPairText(extX[i], extY[i]);
      AddGeneratedItem(pan, at++, QStringLiteral("_VideoExtMenu%1").arg(i), pair + ImageExtStr, 101 + 2 * int(i),
                       QStringLiteral("VideoExtendClick"))->RadioItem = true;
      AddGeneratedItem(pan, at++, QStringLiteral("_VideoCropMenu%1").arg(i), pair + ImageCutStr, 102 + 2 * int(i),
                       QStringLiteral("VideoExtendClick"))->RadioItem = true;
    }
    // The mode is the distance from N333: 0 marks N333 itself, 1 the first extension, 2 the first
    // crop, 4 the second crop. For the generated items it equals the tag less 100, so the tags and
    // the order of insertion have to change together.
    const int first = pan->IndexOf(MenuItem(QStringLiteral("N333")));
    for (int i = first; i < at; ++i) pan->Items(i)->Checked = i - first == extendMode;
  }
  if (TMenuItem* shaders = MenuItem(QStringLiteral("VMR9PixelShaderMenu"))) {
    RemoveGeneratedItems(shaders, 4);
    // The two lists run in step, and the two entries without a file come before the files. A new
    // file that sorts earlier shifts the numbers in the later names and tags; the Hint still holds
    // the right file name.
    QStringList hints{QString(), ShaderCombinationName};
    QStringList captions{PixelShaderOff, PixelShaderCombine};
    for (const QFileInfo& f : QDir(GetProgramFolder() + QStringLiteral("Shader")).entryInfoList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name)) {
      hints << f.fileName();
      captions << f.fileName();
    }
    for (int i = 0; i < hints.size(); ++i) {
      TMenuItem* item = AddGeneratedItem(shaders, shaders->Count(), QStringLiteral("_ShaderListMenu%1").arg(i), captions[i], i,
                                         QStringLiteral("ShaderSelectClick"));
      item->Hint = hints[i];
      item->RadioItem = true;
      item->Checked = hints[i] == FCurrentPixelShader;
    }
  }
  if (TMenuItem* skins = MenuItem(QStringLiteral("SkinSelectMenu"))) {
    for (int i = skins->Count() - 1; i >= 0; --i)
      if (skins->Items(i)->Name.startsWith(QStringLiteral("_SkinListMenu"))) RemoveGeneratedItem(skins, i);
    for (int i = 0; i < FSkinList.size(); ++i) {
      // The skins start at index 9, so nine other items have to come before them. Other items
      // share this menu, which is why the old skins are removed by prefix and not by count.
      TMenuItem* item = AddGeneratedItem(skins, 9 + i, QStringLiteral("_SkinListMenu%1").arg(i), FSkinList[i], 0,
                                         QStringLiteral("SkinListClick"));
      item->RadioItem = true;
      item->Checked = FSkinList[i] == FPublicSkinName;
      item->Hint = FSkinList[i];
    }
  }
  if (TMenuItem* history = MenuItem(QStringLiteral("HistroyOpenMenu"))) {
    RemoveGeneratedItems(history, 4);
    QStringList names;
    if (keepFiles)
      for (const auto& value : FMenuSettings.Values(SettingsRegistryKey + QStringLiteral("LastViewFile"))) names << value.first;
    for (int i = int(names.size()) - 1, p = 0; i >= 0; --i, ++p) {
      TMenuItem* item = AddGeneratedItem(history, history->Count(), QStringLiteral("_LastFileMenu%1").arg(i),
                                         AccessKeyPrefix(p) + ExtractUrlFileName(names[i]), 10,
                                         QStringLiteral("RecentFileClick"));
      item->Hint = names[i];
    }
  }
}


void TMainForm::MainMenuPopup(TPopupMenu* Sender) {
  // A rebuild during the menu loop could delete items that are on the screen.
  if (MenuLoopActive || !FMenus) return;
  auto item = [this](const char16_t* name) { return MenuItem(QString::fromUtf16(name)); };
  // 2. History clean-up.
  FMenuSettings.Refresh();
  const bool autoDelFile = FMenuSettings.Bool(QStringLiteral("AutoDelLastFile"), false);
  const bool autoDelCaption = FMenuSettings.Bool(QStringLiteral("AutoDelLastCaption"), false);
  if (TMenuItem* i = item(u"N462")) i->Checked = autoDelFile;
  if (TMenuItem* i = item(u"N460")) i->Checked = autoDelCaption;
  for (const auto& [on, list] : {std::pair{autoDelFile, u"LastViewFile"}, std::pair{autoDelCaption, u"LastCaptionKey"}}) {
    if (!on) continue;
    TStoreKeyBlock key(SettingsRegistryKey + QString::fromUtf16(list), true);
    if (!key.Open()) continue;
    QStringList names;
    // The names are collected before the first deletion, so deleting does not disturb the
    // enumeration. The name is the path that is checked; for LastCaptionKey that is the subtitle,
    // and the medium in the data is not looked at.
    SettingsStore->GetValueNames(names);
    for (const QString& name : names)
      if (!QFileInfo::exists(name)) SettingsStore->DeleteValue(name);
    // The lists below read through FMenuSettings, which keeps earlier reads; without a refresh the
    // deleted entries would show once more.
    key.Close();
    FMenuSettings.Refresh();
  }
  // 3. Nothing minimises to the tray and no desktop playback exists: the restore item stays hidden.
  if (TMenuItem* restore = item(u"RestoreMenu")) {
    restore->Visible = FDeskTopHan != 0;
    if (TMenuItem* line = item(u"N106")) line->Visible = restore->Visible;
  }
  // 4. A pending rebuild makes a call without a sender full; nothing pending stops a sender's.
  if (Sender && !MenuStateDirty) return;
  // A sender gets this far only with the flag set, and its pass is full. Without a sender, as from
  // N467Click, the flag decides: set gives a full pass, clear a light one that skips the generated
  // lists.
  if (MenuStateDirty && !Sender) Sender = &FMenus->MainMenu;
  // Cleared before the work, so that a request made during the rebuild survives for the next call.
  // A pass that throws is not repeated on its own.
  MenuStateDirty = false;
  const bool full = Sender != nullptr;
  // 5.-9. A failure ends the rebuild where it stands; the menu opens as far as it got.
  try {
    RebuildSettingLists();
    ApplyMenuStates(full);
    if (full) RebuildGeneratedLists();
    if (full) {
      BuildAudioStreamMenu(FMenuSettings.Integer(QStringLiteral("AudioOutDevice_1"), 0));
      BuildAlbumMenu(false);
    }
    if (TMenuItem* bookmarks = item(u"BookmarkMenu"); FSession.FBookmarkChanged || (bookmarks && bookmarks->Visible)) BuildBookmarkMenu();
    if (TMenuItem* hdr = item(u"mi_hdr2sdr")) hdr->Checked = FMenuSettings.Bool(QStringLiteral("HDRST2084"), false);
  } catch (...) {
    LogCaughtException(Q_FUNC_INFO);
  }
  // Runs after a failure too, since a pass that broke off may already have replaced items and
  // their shortcuts.
  FMenus->ShortCutsChanged();
}
