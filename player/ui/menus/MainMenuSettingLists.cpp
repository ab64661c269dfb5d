// The menu lists that follow settings and run at every rebuild: pan-and-scan and equaliser
// presets, key sets, option sets, the playlist's entries, the subtitle languages and files, the
// sync captions and the frame-rate conversions.
#include <algorithm>
#include "foundation/general/UrlHelpers.h"
#include "foundation/language/MessageFormat.h"
#include "foundation/language/MessageTexts.h"
#include "foundation/options/OptionHelpers.h"
#include "foundation/options/OptionKeys.h"
#include "foundation/options/OptionVariables.h"
#include "foundation/settings/SettingsStore.h"
#include "pipeline/dshowutil/GraphHelpers.h"
#include "player/MainForm.h"
#include "player/ui/playback/WindowMessages.h"
#include "player/ui/menus/MainMenuTree.h"
#include "playlist/PlayListForm.h"
#include "subtitles/SmiAnalysis.h"

// The shortcut the key map gives a generated item, by its name.
TShortCut TMainForm::KeyMapShortCut(const QString& name, const QString& byDefault) const {
  // Without a key map the caller's default counts. Otherwise the name is looked up in the section
  // of the current key set. Most callers build the name from a position, so a key stays with the
  // place in the list and not with the entry shown there.
  if (!FKeyIni) return TextToShortCut(byDefault);
  return TextToShortCut(FKeyIni->ReadString(CurrentKeyName, name, byDefault));
}

// Runs in light and full passes alike, inside MainMenuPopup's try block. Reading goes through
// FMenuSettings and writing through SettingsStore under an open key, so a write needs a Refresh
// before the next read. The number given to RemoveGeneratedItems is how many fixed items lead that
// menu; it has to follow any change to them.
void TMainForm::RebuildSettingLists() {
  const QString identity = IdentityKeyPath() + u'\\';
  auto SubKeys = [this](const QString& path) { return FMenuSettings.SubKeys(path); };
  auto ReadSubKeyString = [this](const QString& path, const QString& value, const QString& def) {
    return FMenuSettings.KeyString(path, value, def);
  };
  // Pan-and-scan presets: six defaults written once into an empty list.
  if (TMenuItem* presets = MenuItem(QStringLiteral("PanScanPresetMenu"))) {
    RemoveGeneratedItems(presets, 3);
    const QString list = identity + QStringLiteral("PanScanList");
    QStringList keys = SubKeys(list);
    if (keys.isEmpty()) {
      // The columns are x, y, w and h. In each row x is minus half of w and y minus half of h, as
      // in 0, -17, 0, 34: a rectangle moved by the first two and enlarged by the last two keeps
      // its centre.
      static const int values[6][4] = {{0, 0, 0, 0},     {0, -17, 0, 34},   {0, -35, 0, 70},
                                       {-7, -7, 14, 14}, {-17, -17, 34, 34}, {-37, -37, 74, 74}};
      for (int i = 0; i < 6; ++i) {
        TStoreKeyBlock key(list + u'\\' + QString::number(i), true);
        if (!key.Open()) continue;
        SettingsStore->WriteString(QStringLiteral("name"), PanScanPresetName[std::size_t(i)]);
        const char* names[] = {"x", "y", "w", "h"};
        for (int v = 0; v < 4; ++v) SettingsStore->WriteInteger(QString::fromLatin1(names[v]), values[i][v]);
      }
      FMenuSettings.Refresh();  // what was read before the writes is gone
      keys = SubKeys(list);
    }
    for (int i = 0; i < keys.size(); ++i) {
      const QString name = QStringLiteral("_PanScanMenu%1").arg(i);
      TMenuItem* item = AddGeneratedItem(presets, presets->Count(), name,
                                         ReadSubKeyString(list + u'\\' + keys[i], QStringLiteral("name"), QStringLiteral("New name")),
                                         0, QStringLiteral("PanScanPresetClick"));
      // PanScanPresetClick reads the edges again from this sub-key at the click, so the item holds
      // no copy of them. N467Click finds the presets by the "_PanScanMenu" prefix of their names.
      item->Hint = keys[i];
      item->ShortCut = KeyMapShortCut(name);
    }
  }
  // Equaliser presets, the one last chosen marked.
  if (TMenuItem* eq = MenuItem(QStringLiteral("EqulizerListMenu"))) {
    RemoveGeneratedItems(eq, 4);
    const QStringList keys = SubKeys(identity + QStringLiteral("EqulizerList"));
    for (int i = 0; i < keys.size(); ++i) {
      const QString name = QStringLiteral("_EqulizerMenu%1").arg(i);
      TMenuItem* item = AddGeneratedItem(eq, eq->Count(), name, keys[i], 0, QStringLiteral("EqualizerPresetClick"));
      item->Checked = keys[i] == FLastEqulizerName;
      item->ShortCut = KeyMapShortCut(name);
    }
  }
  // Key sets: the default set, then the key map's sections that begin with "*".
  if (TMenuItem* sets = MenuItem(QStringLiteral("ShortCutSelectMenu"))) {
    RemoveGeneratedItems(sets, 0);
    TMenuItem* def = AddGeneratedItem(sets, 0, QString(), KeyDefaultName, -1, QStringLiteral("KeySetSelectClick"));
    def->Checked = CurrentKeyName == QStringLiteral("ZuvKey") || CurrentKeyName.isEmpty();
    QStringList sections;
    if (FKeyIni) FKeyIni->ReadSections(sections);
    int n = 0;
    for (const QString& section : sections) {
      if (!section.startsWith(u'*')) continue;
      // The counter n moves on for "*" sections alone, so the names have no gaps. The star is cut
      // from the caption but kept in the comparison: "*Game" shows as "Game" and is marked when
      // CurrentKeyName is "*Game".
      TMenuItem* item = AddGeneratedItem(sets, sets->Count(), QStringLiteral("_KeyListMenu%1").arg(n++), section.mid(1), 0,
                                         QStringLiteral("KeySetSelectClick"));
      item->Checked = section == CurrentKeyName;
    }
    // The default set alone offers no choice, so the menu hides.
    sets->Visible = sets->Count() > 1;
  }
  // Option sets, sorted by each set's own order value.
  if (TMenuItem* sets = MenuItem(QStringLiteral("ConfigSelListMenu"))) {
    RemoveGeneratedItems(sets, 0);
    TMenuItem* def = AddGeneratedItem(sets, 0, QString(), ConfigDefaultName, -1, QStringLiteral("OptionSetSelectClick"));
    def->Checked = SelectedOptionSet == QStringLiteral("_*_") || SelectedOptionSet.isEmpty();
    def->ShortCut = TextToShortCut(QStringLiteral("Ctrl+Alt+1"));
    const QStringList names = SubKeys(identity + QStringLiteral("OptionList"));
    std::vector<std::pair<int, QString>> sorted;
    // A set without an order value takes its position in the listing, and the stable sort leaves
    // equal values in listing order. With A at 5, B without a value and C at 1, B gets 1 and the
    // order is B, C, A.
    for (int i = 0; i < names.size(); ++i)
      sorted.emplace_back(FMenuSettings.KeyInteger(identity + QStringLiteral("OptionList\\") + names[i], QString()).value_or(i),
                          names[i]);
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (int p = 0; p < int(sorted.size()); ++p) {
      TMenuItem* item = AddGeneratedItem(sets, sets->Count(), QString(), sorted[std::size_t(p)].second, 0,
                                         QStringLiteral("OptionSetSelectClick"));
      item->Checked = sorted[std::size_t(p)].second == SelectedOptionSet;
      // The default set holds Ctrl+Alt+1, so the sorted sets go on from 2: p = 0 gives 2, p = 7
      // gives 9 and p = 8 gives 0. Later sets get no shortcut.
      if (p < 9) item->ShortCut = TextToShortCut(QStringLiteral("Ctrl+Alt+%1").arg((p + 2) % 10));
    }
    // This can hide the menu but not show it, so one hidden elsewhere stays hidden.
    if (sets->Visible) sets->Visible = sets->Count() > 1;
  }
  RebuildPlaylistEntries();
  RebuildSubtitleLanguages();
  // Sync captions from the step sizes.
  const std::pair<const char*, const QString*> syncs[] = {{"N051", &CaptionPrevSyncMsg}, {"N052", &CaptionNextSyncMsg},
                                                          {"N514", &CaptionPrevSyncMsg}, {"N515", &CaptionNextSyncMsg}};
  // The first two items take the first step size and the last two the second. The division turns a
  // step of 500 into 0.5 for the caption.
  for (int i = 0; i < 4; ++i)
    if (TMenuItem* item = MenuItem(QString::fromLatin1(syncs[i].first)))
      item->Caption = FormatMessageText(*syncs[i].second, (i < 2 ? CaptionSyncFirst : CaptionSyncSecond) / 1000.0);
  // Frame-rate conversions: the user's presets, then seven fixed targets.
  if (TMenuItem* fps = MenuItem(QStringLiteral("FPSConvMenu"))) {
    RemoveGeneratedItems(fps, 2);
    const QString list = identity + QStringLiteral("FPSConvList");
    const QStringList keys = SubKeys(list);
    for (int i = 0; i < keys.size(); ++i) {
      const QString path = list + u'\\' + keys[i];
      TMenuItem* item = AddGeneratedItem(fps, fps->Count(), QStringLiteral("_CaptionUserFPSAdjMenu%1").arg(i),
                                         ReadSubKeyString(path, QStringLiteral("name"), QStringLiteral("New name")), 6000 + i,
                                         QStringLiteral("CaptionMenuClick"));
      // Target rate first, then source rate, with a carriage return between them, as in
      // "25\r23.976". A missing value leaves its side empty, but the separator is still there.
      item->Hint = ReadSubKeyString(path, QStringLiteral("DstFPS"), QString()) + u'\r' +
                   ReadSubKeyString(path, QStringLiteral("SrcFPS"), QString());
    }
    fps->Add(std::make_unique<TMenuItem>(QString(), QStringLiteral("-")));
    static const double targets[] = {12, 15, 23.976, 24, 25, 29.97, 30};
    // The tags from 5000 follow the order of targets, so 23.976 has 5002; the user's presets start
    // at 6000. Reordering the table changes what a tag stands for.
    for (int i = 0; i < 7; ++i)
      AddGeneratedItem(fps, fps->Count(), QStringLiteral("_CaptionCustomFPSAdjMenu%1").arg(i),
                       FormatMessageText(CaptionFPSChangeMsg, FSession.VideoFrameRate, targets[i]), 5000 + i,
                       QStringLiteral("CaptionMenuClick"));
  }
}

// A window of at most 50 entries around the playing one.
void TMainForm::RebuildPlaylistEntries() {
  TMenuItem* list = MenuItem(QStringLiteral("PlaylistPopupMenu"));
  if (!list || !PlayListForm) return;
  // Comes before the count is tested, so that an emptied playlist also loses its old entries.
  RemoveGeneratedItems(list, 12);
  const int count = PlayListForm->FPlayList->GetCount();
  if (count <= 0) return;
  list->Add(std::make_unique<TMenuItem>(QString(), QStringLiteral("-")));
  // Start is first the centre, then the window's beginning. With 200 entries and 100 playing, the
  // window is 75 to 124. With 190 playing, the centre is pulled back to 175 and the window is 150
  // to 199, still 50 entries. With nothing playing it begins at 0.
  int start = std::max(PlayListForm->GetPlayingIndex(), 0);
  if (PlayListForm->GetPlayingIndex() + 25 >= count) start = count - 25;
  start = std::max(start - 25, 0);
  for (int i = start; i < std::min(count, start + 50); ++i) {
    const QString name = QStringLiteral("_PlayListMenu%1").arg(i);
    TMenuItem* item = AddGeneratedItem(list, list->Count(), name, PlayListForm->GetListTitle(i), i,
                                       QStringLiteral("PlaylistEntryClick"));
    // Compared by file name and not by index, so a file listed twice is marked in both places.
    item->Checked = PlayListForm->GetListFileName(i) == FSession.FCurrentMediaFile;
    item->ShortCut = KeyMapShortCut(name);
  }
}

// The subtitle-language menu: the current model's classes, the subtitle renderers, the medium's
// subtitle streams, the loaded files, and the second and third subtitles.
void TMainForm::RebuildSubtitleLanguages() {
  TMenuItem* menu = MenuItem(QStringLiteral("CaptionLangMenu"));
  if (!menu) return;
  RemoveGeneratedItems(menu, 4);
  // Held to the end, because the models and FSmiList are read all the way down.
  // CaptionSubLangSelect takes the same lock before it removes a subtitle.
  TBCAutoLock l(&FSession.FSubLock);
  TSmiAnalysis* model = GetSmiAnalysis(-1, true);
  const bool mode2 = model && model->FCaptionMode == 2;
  // Group 10 takes in the classes, renderers and streams, group 20 the main subtitle's files. The
  // second and third subtitles use groups of their own further down.
  auto radio = [&](const QString& name, const QString& caption, int tag, int group, bool checked, const QString& handler) {
    TMenuItem* item = AddGeneratedItem(menu, menu->Count(), name, caption, tag, handler);
    item->RadioItem = true;
    item->GroupIndex = group;
    item->Checked = checked;
    item->ShortCut = KeyMapShortCut(name);
    return item;
  };
  TMenuItem* all = MenuItem(QStringLiteral("N354"));
  TMenuItem* automatic = MenuItem(QStringLiteral("N184"));
  if (all) {
    all->Checked = CaptionPutAllLang && !mode2;
    all->Enabled = !mode2;
  }
  if (automatic) {
    automatic->Checked = !CaptionPutAllLang && model && model->FClassIndex == -1;
    automatic->Visible = !mode2;
    FMenus->Register(automatic, QStringLiteral("SubtitleClassMenuClick"));
  }
  bool classes = false;
  // A file of another kind than text keeps no class items.
  if (model && !(!model->FSmiFileName.isEmpty() && model->FSmiType != 1)) {
    for (int i = 0; i < model->ClassCount(); ++i) {
      // While all languages are shown no class is marked, unless the model is in mode 2, where
      // that setting does not count.
      radio(QStringLiteral("_SubLang2Menu%1").arg(i), model->GetClassNames(i), i, 10,
            !(CaptionPutAllLang && !mode2) && model->FClassIndex == i, QStringLiteral("SubtitleClassMenuClick"));
      classes = true;
    }
    if (automatic) automatic->Enabled = automatic->Visible = true;
  } else if (automatic) {
    automatic->Visible = automatic->Enabled = false;
  }
  if (!FSession.FCaptionFilterList.empty()) {
    if (classes) menu->Add(std::make_unique<TMenuItem>(QString(), QStringLiteral("-")));
    // Counts down to give the same order as the renderer submenu in RebuildFilterList, with the
    // list index as tag.
    for (int i = int(FSession.FCaptionFilterList.size()) - 1; i >= 0; --i)
      radio(QStringLiteral("_SubLang1Menu%1").arg(i), QStringLiteral("%1 %2").arg(BuiltInCaption).arg(i + 1), i, 10,
            FSession.FCaptionFilterList[std::size_t(i)] == FSession.FSelectedCaptionFilter,
            QStringLiteral("CaptionFilterSelectClick"));
  }
  // A single stream leaves nothing to choose. The tag is negative and one further on, so that
  // stream 0 also differs from class 0: index 0 gives -1 and index 3 gives -4. The mask 3 covers
  // the enabled and exclusive flags of IAMStreamSelect.
  if (const std::vector<TSelectableStream> streams = SelectableStreams(FSession.FAudioStreamSelect.Get()); streams.size() > 1)
    for (const TSelectableStream& st : streams)
      if (st.group == 2)
        radio(QStringLiteral("_StreamMenu%1").arg(st.index), st.name, -int(st.index + 1), 10, (st.flags & 3) != 0,
              QStringLiteral("SubtitleStreamSelectClick"));
  menu->Add(std::make_unique<TMenuItem>(QString(), QStringLiteral("-")));
  TMenuItem* next = AddGeneratedItem(menu, menu->Count(), QStringLiteral("_SubLang9Menu"), SelectNextCaption, -200,
                                     QStringLiteral("SubtitleFileSelectClick"));
  // Shift+L applies only when there is no key map at all; it is not handed to KeyMapShortCut as a
  // default.
  next->ShortCut = FKeyIni ? KeyMapShortCut(next->Name) : TextToShortCut(QStringLiteral("Shift+L"));
  // File 0 is the base model and file f is FSmiList[f - 1], which is why the loops over files run
  // up to and including the list's size.
  auto fileName = [&](int f) {
    if (f == 0) return FSession.FBaseSmiAnalysis && !FSession.FBaseSmiAnalysis->FSmiFileName.isEmpty()
                           ? ExtractUrlFileName(FSession.FBaseSmiAnalysis->FSmiFileName)
                           : CaptionDefaultName;
    return ExtractUrlFileName(FSession.FSmiList[std::size_t(f - 1)]->FSmiFileName);
  };
  // The medium's current stream feeds the base model and a model of its own: one item names it.
  const int mirrored = FSession.ModelMirroredByBase();
  // Hides the mirrored model's item unless it is the one selected in this menu. With three files
  // and mirrored at 2, the items are 0, 1 and 3, plus 2 if that is selected; mirrored at 0 hides
  // nothing.
  auto shownFile = [&](int f, int selected) { return f != mirrored || mirrored == 0 || f == selected; };
  for (int f = 0; f <= int(FSession.FSmiList.size()); ++f)
    if (shownFile(f, FSession.FSmiIndex))
      radio(QStringLiteral("_SubLang4Menu%1").arg(f), fileName(f), f, 20, FSession.FSmiIndex == f, QStringLiteral("SubtitleFileSelectClick"));
  menu->Add(std::make_unique<TMenuItem>(QString(), QStringLiteral("-")));
  const int listed = int(FSession.FSmiList.size());
  // The second subtitle's submenu is there in any case, the third's once at least one file is
  // loaded.
  for (int n = 0; n <= 1 && listed >= n; ++n) {
    const int extra = n == 0 ? FSession.FSecSmiIndex : FSession.FThrSmiIndex;
    auto sub = std::make_unique<TMenuItem>(QString(), n == 0 ? SecondCaptionMenuName : ThirdCaptionMenuName);
    TMenuItem* parent = menu->Add(std::move(sub));
    auto add = [&](const QString& name, const QString& caption, int tag, int group, bool checked) {
      // The high word tells CaptionSubLangSelect which subtitle is meant: 65536 + 1002 splits into
      // 1 and 1002 and toggles FThrAllCaption. Group 0 makes a plain item instead of a radio item.
      TMenuItem* item = AddGeneratedItem(parent, parent->Count(), name, caption, n * 65536 + tag,
                                         QStringLiteral("CaptionSubLangSelect"));
      item->RadioItem = group != 0;
      item->GroupIndex = group;
      item->Checked = checked;
      return item;
    };
    auto line = [&] { parent->Add(std::make_unique<TMenuItem>(QString(), QStringLiteral("-"))); };
    TMenuItem* openItem = MenuItem(QStringLiteral("N78"));
    add(QStringLiteral("_SubLang10Menu1%1").arg(n + 1), openItem ? openItem->Caption : QString(), 1000, 0, false);
    // Only an extra file of its own, 1 to 999, gets the close and class items. -1 means no
    // subtitle here, 0 is the base model, and values from 1000 up are kept apart from file
    // numbers.
    TSmiAnalysis* shown = extra > 0 && extra < 1000 ? GetSmiAnalysis(extra, false) : nullptr;
    if (shown && listed >= n + 1) {
      TMenuItem* closeItem = MenuItem(QStringLiteral("N473"));
      add(QStringLiteral("_SubLang10Menu2%1").arg(n + 1), closeItem ? closeItem->Caption : QString(), 1001, 0, false);
      line();
      const bool allOn = n == 0 ? FSession.FSecAllCaption : FSession.FThrAllCaption;
      const bool shownMode2 = shown->FCaptionMode == 2;
      TMenuItem* allItem = add(QStringLiteral("_SubLang10Menu3%1").arg(n + 1), all ? all->Caption : QString(), 1002, 0,
                               allOn && !shownMode2);
      allItem->Enabled = !shownMode2;
      line();
      // Starts at -1 for the automatic choice, which mode 2 leaves out. Its tag 1003 comes back in
      // CaptionSubLangSelect as class 1003 - 1004 = -1.
      for (int c = shownMode2 ? 0 : -1; c < shown->ClassCount(); ++c)
        add(QStringLiteral("_SubLang10Menu5%1").arg(n * 1000 + 2 + c),
            c < 0 ? (automatic ? automatic->Caption : QString()) : shown->GetClassNames(c), 1004 + c, 30 + n,
            (!allOn || shownMode2) && shown->FClassIndex == c);
    }
    const bool manyClasses = model && model->ClassCount() > 1;
    if ((n == 0 && manyClasses) || listed >= n + 1) {
      line();
      // With too few files loaded for this subtitle, the loop ends at -1 and offers just the
      // invisible item. Tag 1999 thus gives index -1, 2000 the base model and 2002 the second
      // file. The names of the third subtitle start 2000 higher to stay distinct.
      const int last = listed >= n + 1 ? listed : -1;
      for (int c = -1; c <= last; ++c)
        if (shownFile(c, extra))
          add(QStringLiteral("_SubLang5Menu%1").arg(n * 2000 + 2 + c), c < 0 ? CaptionInVisible : fileName(c), 2000 + c,
              100 + n, c == extra);
    }
    if (n == 0 && manyClasses)
      for (int c = 0; c < model->ClassCount(); ++c) {
        TMenuItem* item = AddGeneratedItem(parent, parent->Count(), QStringLiteral("_SubLang6Menu%1").arg(2 + c),
                                           QStringLiteral("* ") + model->GetClassNames(c), 3000 + c,
                                           QStringLiteral("CaptionSubLangSelect"));
        item->RadioItem = true;
        item->GroupIndex = 150;
        // An FSecSmiIndex from 1000 up refers to a class of the main subtitle, so 1002 marks the
        // class with index 2.
        item->Checked = FSession.FSecSmiIndex - 1000 == c;
      }
  }
}
