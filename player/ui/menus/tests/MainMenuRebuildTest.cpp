// The menu rebuild and its states on a real main window: lazy rebuilds, generated lists and their
// windows, access keys, default presets, marks from settings and the subtitle-language menu.
#include <QFile>
#include <QTemporaryDir>
#include "demux/common/CaptionPosts.h"
#include "foundation/language/MessageTexts.h"
#include "foundation/options/OptionKeys.h"
#include "options/ConfigForm.h"
#include "player/ui/playback/tests/PlaybackTestSupport.h"
#include "player/ui/menus/MainMenuTree.h"
#include "subtitles/SmiAnalysis.h"

namespace {

// Each test changes settings or form state, calls Rebuild and reads the resulting menu tree.
// Stored lists and global options outlive a single test, so whatever a new test changes there has
// to be put back.
class MainMenuRebuildTest : public PlaybackTest {
 protected:
  // Puts back the globals and stored lists while the base fixture is still up; its own TearDown
  // comes last.
  void TearDown() override {
    BrightnessAmp = 64;
    CaptionAlign[0] = 1;
    DropKey(IdentityKeyPath(), QStringLiteral("PanScanList"));
    DropKey(IdentityKeyPath(), QStringLiteral("OpenList"));
    PlaybackTest::TearDown();
  }
  // Deletes a key with what is below it. A parent that does not open is passed over, so tests that
  // stored nothing tear down the same way.
  static void DropKey(const QString& parent, const QString& key) {
    TStoreKeyBlock block(parent, false);
    if (block.Open()) SettingsStore->DeleteKey(key);
  }
  // The flag has to be set first: without it MainMenuPopup leaves the lists as they are.
  void Rebuild() {
    MenuStateDirty = true;
    MainForm->MainMenuPopup(&MainForm->FMenus->MainMenu);
  }
  // Finds an item by name wherever it stands. The tests hold on to fixed items across rebuilds;
  // generated items are replaced by a rebuild and must be looked up again.
  TMenuItem* Item(const char* name) { return MainForm->MenuItem(QString::fromLatin1(name)); }
  // Separators appear as "-" whatever their name, so the expected lists can show where they stand.
  static QStringList Names(TMenuItem* menu) {
    QStringList out;
    for (int i = 0; i < menu->Count(); ++i) out << (menu->Items(i)->IsLine() ? QStringLiteral("-") : menu->Items(i)->Name);
    return out;
  }
  // Every item below the menu, as its path of names and its caption, in tree order.
  static QStringList Tree(TMenuItem* menu, const QString& path = QString()) {
    // An item B with caption x below A gives "/A/B x", so a moved, renamed or doubled item changes
    // the list.
    QStringList out;
    for (int i = 0; i < menu->Count(); ++i) {
      TMenuItem* item = menu->Items(i);
      const QString at = path + u'/' + item->Name;
      out << at + u' ' + item->Caption;
      out += Tree(item, at);
    }
    return out;
  }
  // The start position skips the fixed items that stand before a generated list.
  static QStringList Captions(TMenuItem* menu, int from) {
    QStringList out;
    for (int i = from; i < menu->Count(); ++i) out << menu->Items(i)->Caption;
    return out;
  }
  QTemporaryDir FDir;
};

}  // namespace

// Registered during static initialisation, before the tests run; googletest owns the environment
// from then on. The pointer exists only to make the call happen at namespace scope.
[[maybe_unused]] static auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new TPlaybackEnvironment);

TEST_F(MainMenuRebuildTest, ARebuildRunsOnlyWhenSomethingChanged) {
  // Settles the lists first, so the count taken next is that of an up-to-date menu.
  Rebuild();
  TMenuItem* go = Item("DirectGoMenu");
  const int before = go->Count();
  {
    // The inner scope ends the key block before the menu is opened again.
    TStoreKeyBlock key(IdentityKeyPath() + QStringLiteral("\\OpenList"), true);
    SettingsStore->WriteString(QStringLiteral("/m/a.mp4"), QStringLiteral("/m/a.mp4"));
  }
  MainForm->MainMenuPopup(&MainForm->FMenus->MainMenu);  // nothing pending: no list is rebuilt
  EXPECT_EQ(go->Count(), before);
  Rebuild();
  // The entry stored above appears only now, which shows that the popup before really rebuilt
  // nothing.
  EXPECT_EQ(go->Count(), before + 1);
  // Twice gives the same tree: every generated list replaces the one before it.
  const QStringList tree = Tree(&MainForm->FMenus->MainMenu.Items);
  Rebuild();
  EXPECT_EQ(Tree(&MainForm->FMenus->MainMenu.Items), tree);
  // The equaliser presets follow the menu's own four items, each preset once.
  const QStringList eq = Names(Item("EqulizerListMenu"));
  // Without at least one preset the loop below would check nothing and pass.
  ASSERT_GT(eq.size(), 4);
  EXPECT_EQ(eq.mid(0, 4), (QStringList{"Freq1", "imeDomain1", "DirectXDMO1", "-"}));
  // Counts over the whole list, so a preset that takes the name of a fixed item fails as well.
  for (const QString& name : eq.mid(4)) EXPECT_EQ(eq.count(name), 1) << name.toStdString();
}

TEST_F(MainMenuRebuildTest, ShortcutListsGetNumberedAccessKeys) {
  {
    TStoreKeyBlock key(IdentityKeyPath() + QStringLiteral("\\OpenList"), true);
    // The number is padded to two digits, file00 to file10, so order by name and order by number
    // are the same.
    for (int i = 0; i < 11; ++i) SettingsStore->WriteString(QStringLiteral("/m/file%1.mp4").arg(i, 2, 10, QLatin1Char('0')), QString());
  }
  Rebuild();
  // Four fixed items come before the stored ones.
  const QStringList captions = Captions(Item("DirectGoMenu"), 4);
  ASSERT_EQ(captions.size(), 11);
  // The keys run 1 to 9, then 0, then letters: index 0 gets 1, index 9 gets 0 and index 10 gets A.
  EXPECT_EQ(captions[0], QStringLiteral("&1 - file00.mp4"));
  EXPECT_EQ(captions[9], QStringLiteral("&0 - file09.mp4"));
  EXPECT_EQ(captions[10], QStringLiteral("&A - file10.mp4"));
}

// TearDown deletes PanScanList, so the first rebuild meets an empty list and has to supply the
// presets.
TEST_F(MainMenuRebuildTest, AnEmptyPanScanListGetsSixPresetsOnce) {
  Rebuild();
  TMenuItem* presets = Item("PanScanPresetMenu");
  EXPECT_EQ(Captions(presets, 3), (QStringList{QStringLiteral("Default"), QStringLiteral("Stretch vertically to 16:9 TV"),
                                               QStringLiteral("Stretch vertically more than 16:9 TV"),
                                               QStringLiteral("Zoom less than Widescreen"), QStringLiteral("Zoom to Widescreen"),
                                               QStringLiteral("Zoom to Ultra-Widescreen")}));
  {
    // Reads one preset back from the store: the defaults must be written there, not only shown in
    // the menu.
    TStoreKeyBlock key(IdentityKeyPath() + QStringLiteral("\\PanScanList\\4"), false);
    ASSERT_TRUE(key.Open());
    EXPECT_EQ(SettingsStore->ReadInteger(QStringLiteral("w")), 34);
  }
  // Five of the six stay. The list is no longer empty, so the rebuild must not fill it up again;
  // the 3 in the count are the fixed items.
  DropKey(IdentityKeyPath() + QStringLiteral("\\PanScanList"), QStringLiteral("5"));
  Rebuild();
  EXPECT_EQ(presets->Count(), 3 + 5);  // the user's list as stored, no defaults again
}

// The window is fifty entries wide and begins 25 before the playing one, moved to fit at both
// ends. Entry 40 gives 15 to 64; entry 190 would give 165 to 214 and is moved back to 150 to 199;
// entry 3 gives 0 to 49.
TEST_F(MainMenuRebuildTest, ThePlaylistMenuShowsFiftyEntriesAroundThePlayingOne) {
  TMyWideStrings list;
  for (int i = 0; i < 200; ++i) list.Add(QStringLiteral("/m/entry%1.mp4").arg(i));
  PlayListForm->ListToList(list, false);
  struct TCase {
    // Both ends are inclusive playlist indexes.
    int playing, first, last;
  } cases[] = {{190, 150, 199}, {40, 15, 64}, {3, 0, 49}};
  for (const TCase& c : cases) {
    // Nothing is played: naming the file in the session and in the playlist is enough for the menu
    // to find the playing entry.
    MainForm->FSession.FCurrentMediaFile = PlayListForm->FNowPlayingFile = QStringLiteral("/m/entry%1.mp4").arg(c.playing);
    Rebuild();
    TMenuItem* menu = Item("PlaylistPopupMenu");
    // Twelve fixed items, one separator and fifty entries, 63 in all, so the first entry is at 13.
    ASSERT_EQ(menu->Count(), 12 + 1 + (c.last - c.first + 1)) << c.playing;
    // Tag is the entry's index in the whole playlist, not its place in the menu.
    EXPECT_EQ(menu->Items(13)->Tag, c.first) << c.playing;
    EXPECT_EQ(menu->Items(menu->Count() - 1)->Tag, c.last) << c.playing;
    // For entry 40 the place is 13 + 40 - 15 = 38.
    EXPECT_TRUE(menu->Items(13 + c.playing - c.first)->Checked) << c.playing;
  }
}

// Sets the values directly and reads the marks after a rebuild. Unmarked items are checked beside
// marked ones, so that marking everything would not pass.
TEST_F(MainMenuRebuildTest, MarksFollowTheSettings) {
  BrightnessAmp = 64;
  CaptionAlign[0] = 2;
  MainForm->FPersistScreen = 3;
  MainForm->FTopMost = 0;
  MainForm->FVideoFrameSize = 2;
  Rebuild();
  // At 64 neither of the two brightness items is marked; at 59, further down, N121 is.
  EXPECT_FALSE(Item("N121")->Checked);
  EXPECT_FALSE(Item("N120")->Checked);
  EXPECT_TRUE(Item("N83")->Checked);
  EXPECT_FALSE(Item("N84")->Checked);
  EXPECT_TRUE(Item("N43TV1")->Checked);
  EXPECT_FALSE(Item("N428")->Checked);
  EXPECT_TRUE(Item("N66")->Checked);
  EXPECT_TRUE(Item("N1X5")->Checked);
  // The second rebuild starts from the marks of the first, so N121 must change from unmarked to
  // marked.
  BrightnessAmp = 59;
  SetOption(QStringLiteral("VideoTransType"), 2);
  Rebuild();
  EXPECT_TRUE(Item("N121")->Checked);
  EXPECT_TRUE(Item("N421")->Checked);
  EXPECT_FALSE(Item("N76")->Checked);
  // The options item is marked while its window shows.
  EXPECT_FALSE(Item("ConfigMenu")->Checked);
  // The click opens the options window; the mark follows at the next rebuild.
  Item("ConfigMenu")->Click();
  Rebuild();
  EXPECT_TRUE(Item("ConfigMenu")->Checked);
  ConfigFormInstance->close();
  // Lets the events that closing the window left in the queue run before the mark is read again.
  QCoreApplication::processEvents();
  Rebuild();
  EXPECT_FALSE(Item("ConfigMenu")->Checked);
}

// Three x and two y values make two pairs, and each pair gives an item to extend and one to crop.
// The four items stand between N333 and N334; the third x has no partner and gives none.
TEST_F(MainMenuRebuildTest, ExtensionItemsTakeTheShorterOfTheTwoLists) {
  {
    TOptionAreaKey key;
    // Asserted here so that an option area that does not open is reported at once and not as wrong
    // captions below.
    ASSERT_TRUE(key.Open(true));
  }
  const double xs[3] = {1.5, 2, 3}, ys[2] = {1.25, 1.75};
  {
    TStoreKeyBlock key(OptionAreaPath(), true);
    // The lists are stored as raw doubles, 24 bytes for the three x values and 16 for the two y
    // values.
    SettingsStore->WriteBinaryData(QStringLiteral("ImageExtXScale"), xs, sizeof xs);
    SettingsStore->WriteBinaryData(QStringLiteral("ImageExtYScale"), ys, sizeof ys);
  }
  Rebuild();
  TMenuItem* pan = Item("PanScanMenu");
  const int n333 = pan->IndexOf(Item("N333"));
  ASSERT_GE(n333, 0);
  EXPECT_EQ(pan->Items(n333 + 1)->Caption, QStringLiteral("1.5 : 1.25 (으)로 확장하기"));
  EXPECT_EQ(pan->Items(n333 + 4)->Caption, QStringLiteral("2 : 1.75 (으)로 잘라내기"));
  EXPECT_EQ(pan->Items(n333 + 4)->Tag, 104);
  // N334 directly behind the fourth item proves that there is no fifth.
  EXPECT_EQ(pan->Items(n333 + 5), Item("N334"));
  // A second rebuild must replace the four items, not add four more.
  Rebuild();
  EXPECT_EQ(pan->Items(n333 + 5), Item("N334"));
}

TEST_F(MainMenuRebuildTest, TheLanguageMenuListsClassesAndTheNextLanguageWraps) {
  const QString smi = FDir.filePath(QStringLiteral("two.smi"));
  QFile f(smi);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // Two language classes with one line each at the same time, the least that gives the menu two
  // languages to list.
  f.write("<SAMI><HEAD><STYLE><!--\n.KRCC {Name:Korean; lang:ko-KR;}\n.ENCC {Name:English; lang:en-US;}\n--></STYLE></HEAD>"
          "<BODY><SYNC Start=1000><P Class=KRCC>하나<SYNC Start=1000><P Class=ENCC>one</BODY></SAMI>\n");
  f.close();
  ASSERT_TRUE(MainForm->ReOpenSubtitle(smi, nullptr, 0, -1, false, false));
  TSmiAnalysis* model = MainForm->GetSmiAnalysis(-1, false);
  ASSERT_EQ(model->ClassCount(), 2);
  CaptionPutAllLang = false;
  // Class indexes start at 0, so this is the second class, shown by _SubLang2Menu1.
  model->SetClassIndex(1);
  Rebuild();
  TMenuItem* langs = Item("CaptionLangMenu");
  QStringList names = Names(langs);
  ASSERT_TRUE(names.contains(QStringLiteral("_SubLang2Menu0")));
  ASSERT_TRUE(names.contains(QStringLiteral("_SubLang4Menu0")));
  EXPECT_TRUE(Item("_SubLang2Menu1")->Checked);
  // From the first class the next language is the second; from the last, the combined view
  // while it is offered and off, else the first language again.
  QStringList clicked;
  // Each handler is replaced by one that only records the name. The clicks then change no language
  // and move no mark, which is why the steps below set the marks by hand.
  for (int i = 0; i < langs->Count(); ++i)
    if (langs->Items(i)->OnClick) langs->Items(i)->OnClick = [&](TMenuItem* s) { clicked << s->Name; };
  auto next = [&] {
    clicked.clear();
    // A pending rebuild would replace the generated items together with their recording handlers.
    MenuStateDirty = false;
    TMenuItem item(QStringLiteral("N85"), QStringLiteral("다음 자막 언어"), 1000);
    MainForm->CaptionMenuClick(&item);
    // More than one click would show as a comma-separated list and fail the comparison.
    return clicked.join(u',');
  };
  // The marked item is the starting point from which the next language is found.
  Item("_SubLang2Menu1")->Checked = false;
  Item("_SubLang2Menu0")->Checked = true;
  EXPECT_EQ(next(), QStringLiteral("_SubLang2Menu1"));
  Item("_SubLang2Menu0")->Checked = false;
  Item("_SubLang2Menu1")->Checked = true;
  EXPECT_EQ(next(), QStringLiteral("N354"));
  // With the combined view disabled the step from the last language has to wrap round instead.
  Item("N354")->Enabled = false;
  EXPECT_EQ(next(), QStringLiteral("N184"));
  CaptionPutAllLang = true;
}

// A medium with two Blu-ray tracks, the first current: its splitter announces that one to the
// shown model and to its own, the other to its own only. Each track is one file item, in the
// language list and in the second subtitle's; a file in the shown model leaves both tracks listed.
TEST_F(MainMenuRebuildTest, EachSubtitleTrackOfAMediumIsListedOnce) {
  const QString srt = FDir.filePath(QStringLiteral("own.srt"));
  QFile f(srt);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("1\n00:00:01,000 --> 00:00:02,000\nown\n");
  f.close();
  // A failed ASSERT inside the lambda leaves only the lambda; the checks after the call still run.
  auto announce = [&](bool fileFirst) {
    if (fileFirst) ASSERT_TRUE(MainForm->ReOpenSubtitle(srt, nullptr, 0, -1, false, false));
    for (const auto& [number, lang] : {std::pair{1, "eng"}, std::pair{2, "kor"}})
      PostCaptionTwice<TCaptionInitPost>(MainForm->Handle(), WM_POSTCAPTIONINIT, number == 1, number, [&](TCaptionInitPost& r) {
        r.type = stHDMVSUB;
        r.lang = QString::fromLatin1(lang);
      });
    // The announcements are posted, so they take effect only while events are processed. The short
    // pump after the wait lets posts still in the queue arrive before the rebuild.
    ASSERT_TRUE(WaitFor([&] { return MainForm->FSession.FSmiList.size() >= 2; }, 5000));
    PumpFor(50);
    Rebuild();
  };
  // Picks the file items by GroupIndex: 20 in the language list, 100 in the second subtitle's
  // list. A menu that was not found gives an empty list, so the comparison fails without a crash.
  auto files = [&](TMenuItem* menu, int group) {
    QStringList out;
    for (int i = 0; menu && i < menu->Count(); ++i)
      if (menu->Items(i)->GroupIndex == group) out << menu->Items(i)->Caption;
    return out;
  };
  TMenuItem* langs = Item("CaptionLangMenu");
  // Searched anew at each call and by caption, because a rebuild can replace the item.
  auto second = [&]() -> TMenuItem* {
    for (int i = 0; i < langs->Count(); ++i)
      if (langs->Items(i)->Caption == SecondCaptionMenuName) return langs->Items(i);
    return nullptr;
  };
  announce(false);
  EXPECT_EQ(files(langs, 20), (QStringList{QStringLiteral("*eng.sup"), QStringLiteral("kor.sup")}));
  EXPECT_EQ(files(second(), 100), (QStringList{CaptionInVisible, QStringLiteral("*eng.sup"), QStringLiteral("kor.sup")}));
  // Clears the tracks of the first round, so that the second one lists only what it announces
  // itself.
  MainForm->FSession.ForgetMedium();
  announce(true);
  // With the file in the shown model both tracks still appear once each, now without the star in
  // their captions.
  EXPECT_EQ(files(langs, 20), (QStringList{QStringLiteral("own.srt"), QStringLiteral("eng.sup"), QStringLiteral("kor.sup")}));
}

// What a rebuild read is kept only while nothing writes: a value written behind the menu's back
// shows at the next opening, and another option set's area is read as its own.
TEST_F(MainMenuRebuildTest, ReadSettingsAreKeptOnlyUntilAWrite) {
  const QString area = OptionAreaKey;
  // The original area comes last, so the loop ends with OptionAreaKey back at its first value. The
  // two areas hold opposite values, which lets N351 tell which one was read.
  for (const auto& [name, keep] : {std::pair{QStringLiteral("OptionList\\Other"), false}, std::pair{area, true}}) {
    OptionAreaKey = name;
    TOptionAreaKey key;
    ASSERT_TRUE(key.Open(true));
    key.WriteBool(QStringLiteral("KeepLastFile"), keep);
  }
  Rebuild();
  TMenuItem* history = Item("HistroyOpenMenu");
  const int before = history->Count();
  EXPECT_TRUE(Item("N351")->Checked);
  {
    // Written straight to the store: only the store's own change can tell the menu that its kept
    // values are out of date.
    TStoreKeyBlock key(SettingsRegistryKey + QStringLiteral("LastViewFile"), true);
    SettingsStore->WriteInteger(QStringLiteral("/m/seen.mp4"), 0);
  }
  Rebuild();
  EXPECT_EQ(history->Count(), before + 1);
  // Changing the area name writes nothing to the store, so the kept values stay. A value
  // remembered by its name alone would leave N351 marked here.
  OptionAreaKey = QStringLiteral("OptionList\\Other");
  Rebuild();
  EXPECT_FALSE(Item("N351")->Checked);
  OptionAreaKey = area;
  Rebuild();
  EXPECT_TRUE(Item("N351")->Checked);
  {
    TStoreKeyBlock key(SettingsRegistryKey + QStringLiteral("LastViewFile"), true);
    SettingsStore->DeleteValue(QStringLiteral("/m/seen.mp4"));
    TOptionAreaKey area2;
    if (area2.Open(true)) area2.WriteBool(QStringLiteral("KeepLastFile"), false);
  }
}
