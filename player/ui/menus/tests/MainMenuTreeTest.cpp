/*
 * Builds the main menu tree on its own, without a window, and checks its order, tags, shortcuts,
 * lookups and enabled states. The tree gets a callback at construction, and each click comes back
 * through it as a handler name and an item, logged as text such as "PlayMenuClick:N40". A test can
 * so compare a whole run of clicks with one list of strings. The tests share no state, since each
 * makes its own fixture.
 */
#include <gtest/gtest.h>
#include <QSet>
#include <functional>
#include "platform/win32/VirtualKeys.h"
#include "player/ui/menus/MainMenuTree.h"

namespace {

// The list is declared before the tree, so it exists when the tree is built and outlives it. The
// callback holds this fixture's address; a copied fixture would go on logging into the first one's
// list.
struct Fixture {
  QStringList clicks;
  TMainMenuTree tree{[this](const QString& handler, TMenuItem* item) { clicks << handler + u':' + item->Name; }};
};

// Depth first, each item before its children. The menu passed in is not visited itself, but
// separators, hidden and disabled items are, so visitors must filter for themselves.
void Walk(TMenuItem& menu, const std::function<void(TMenuItem&)>& visit) {
  for (int i = 0; i < menu.Count(); ++i) {
    visit(*menu.Items(i));
    Walk(*menu.Items(i), visit);
  }
}

}  // namespace

TEST(MainMenuTree, TopLevelInOrderWithGroups) {
  Fixture f;
  const QStringList expected = QStringLiteral(
                                   "RestoreMenu N106 RemoSimulMenu N233 OpenMenu AlbumOpenMenu DirectGoMenu CloseMenu N2 "
                                   "WDMCtlMenu DVDCtlMenu WinampCtrlMenu ScreenControlMenu PanScanMenu PlayControlMenu "
                                   "CaptionControlMenu VideoControlMenu AdvVideoMenu PlayInfoMenu AudioControlMenu N528 "
                                   "Caption3DMenu Screen3DViewMenu N363 WidiMenu CaptureSetMenu VisualizationMenu "
                                   "BookmarkMenu ConfigSelListMenu SkinSelectMenu LanguageSelectMenu FilterSetMenu N17 "
                                   "ScreenMinSizeMenu N185 N186 N15X1 N187 N188 N189 N317 N359 N190 N256 N358 "
                                   "PlaylistPopupMenu ControlBoxMenu FileInfoMenu N562 VR360 N356 N23")
                                   .split(u' ');
  TMenuItem& top = f.tree.MainMenu.Items;
  // Stops the test here on a wrong count, since the loop below indexes the menu up to 51.
  ASSERT_EQ(top.Count(), 52);
  for (int i = 0; i < 52; ++i) {
    EXPECT_EQ(top.Items(i)->Name, expected[i]) << i;
    // Items 0 to 12 are in group 0, PanScanMenu to AdvVideoMenu (13 to 17) in group 1, and all
    // from PlayInfoMenu (18) on in group 3; no top-level item is in group 2.
    const int group = i >= 13 && i <= 17 ? 1 : i >= 18 ? 3 : 0;
    EXPECT_EQ(top.Items(i)->GroupIndex, group) << expected[i].toStdString();
  }
  EXPECT_TRUE(top.Items(0)->Default);
  EXPECT_FALSE(f.tree.Item(QStringLiteral("RemoSimulMenu"))->Visible);
  EXPECT_EQ(top.IndexOf(f.tree.Item(QStringLiteral("N190"))), 42) << "hidden items keep their place";
  // In a caption a single ampersand marks the access key, so a visible one has to be doubled.
  EXPECT_EQ(f.tree.Item(QStringLiteral("PanScanMenu"))->Caption, QStringLiteral("팬&&스캔/영상 확장"));
}

TEST(MainMenuTree, TagsShortcutsAndHandlers) {
  Fixture f;
  // A shortcut is the virtual-key code with the modifier bits or-ed in, and 0 means none, as for
  // N1100. Tags may be negative and may repeat: N36 and N269 both have 0.
  const struct {
    const char* name;
    int tag;
    TShortCut key;
  } items[] = {{"N36", 0, VK_SPACE},
               {"ScreenMinSizeMenu", 700, VK_OEM_3},
               {"N269", 0, VK_NUMPAD0 + 5},
               {"CloseMenu", 5, scCtrl | 'Z'},
               {"N1106", 2222, scShift | 'F'},
               {"N420", 114, VK_BACK},
               {"N324", 2000, scCtrl | scAlt | VK_OEM_3},
               {"N426", 77, scCtrl | scShift | VK_RETURN},
               {"N56", 10, scAlt | (VK_NUMPAD0 + 7)},
               {"WindowSubMenu", 140, scCtrl | scAlt | VK_SUBTRACT},
               {"N556", 24, scShift | VK_DIVIDE},
               {"N1100", -20000, 0}};
  for (const auto& i : items) {
    TMenuItem* item = f.tree.Item(QString::fromLatin1(i.name));
    // A misspelt or removed name ends the test, because the next lines dereference the item.
    ASSERT_TRUE(item) << i.name;
    EXPECT_EQ(item->Tag, i.tag) << i.name;
    EXPECT_EQ(item->ShortCut, i.key) << i.name;
  }
  f.tree.Item(QStringLiteral("N40"))->Click();
  f.tree.Item(QStringLiteral("N6"))->Click();
  f.tree.Item(QStringLiteral("N31"))->Click();
  // N40 and N6 share a handler, so only the item name in the log tells their clicks apart.
  EXPECT_EQ(f.clicks, QStringList({QStringLiteral("PlayMenuClick:N40"), QStringLiteral("PlayMenuClick:N6"),
                                   QStringLiteral("N31Click:N31")}));
  // Sub-menus run no command of their parent's handler.
  EXPECT_FALSE(f.tree.Item(QStringLiteral("PlayMoveMenu"))->OnClick);
  EXPECT_FALSE(f.tree.Item(QStringLiteral("RegChannelMenu"))->OnClick);
  // Lookup by name ignores case. N36 was found in the table above, so this cannot pass by
  // comparing two null pointers.
  EXPECT_EQ(f.tree.Item(QStringLiteral("n36")), f.tree.Item(QStringLiteral("N36")));
}

TEST(MainMenuTree, EveryShortcutRoundTripsAndNamesAreUnique) {
  Fixture f;
  QSet<QString> names;
  int shortcuts = 0;
  Walk(f.tree.MainMenu.Items, [&](TMenuItem& item) {
    // Items may go without a name; only the named ones must be unique, because names are the
    // lookup key.
    if (!item.Name.isEmpty()) {
      EXPECT_FALSE(names.contains(item.Name)) << item.Name.toStdString();
      names.insert(item.Name);
    }
    if (item.ShortCut) {
      ++shortcuts;
      // Writing a shortcut as text and reading it back has to give the same key, or a combination
      // would change on its way through the text form.
      EXPECT_EQ(TextToShortCut(ShortCutToText(item.ShortCut)), item.ShortCut) << item.Name.toStdString();
    }
  });
  // Keeps the round-trip check from passing on a tree that lost its shortcuts.
  EXPECT_GT(shortcuts, 150);
}

TEST(MainMenuTree, TagSearchPrefersDirectItemsAndFindsShortcuts) {
  Fixture f;
  // Tag 0 in the playback menu is play/pause, not an item of a sub-menu.
  EXPECT_TRUE(TMainMenuTree::ClickByTag(f.tree.Item(QStringLiteral("PlayControlMenu")), 0));
  EXPECT_TRUE(TMainMenuTree::ClickByTag(f.tree.Item(QStringLiteral("PlayControlMenu")), 210));
  // Tag 0 again, but in another menu it reaches another handler: a tag means something only within
  // the menu searched.
  EXPECT_TRUE(TMainMenuTree::ClickByTag(f.tree.Item(QStringLiteral("WDMCtlMenu")), 0));
  // A tag without an item gives false and clicks nothing, which is why the log below has three
  // entries for four calls.
  EXPECT_FALSE(TMainMenuTree::ClickByTag(f.tree.Item(QStringLiteral("PlayControlMenu")), 31337));
  EXPECT_EQ(f.clicks, QStringList({QStringLiteral("PlayMenuClick:N36"), QStringLiteral("PlayMenuClick:N1014"),
                                   QStringLiteral("WDMChannelClick:N25")}));
  EXPECT_EQ(f.tree.FindByShortCut(scCtrl | 'O'), f.tree.Item(QStringLiteral("FileOpenMenu")));
  // VK_F1 + 2 is F3, as the function keys have consecutive codes.
  EXPECT_EQ(f.tree.FindByShortCut(scAlt | (VK_F1 + 2)), f.tree.Item(QStringLiteral("N92")));
}

// A click that nothing takes must not vanish: the items whose handler has no branch for their
// tag (the picture and stream captures) are shown disabled; the items the handlers do take stay
// enabled.
TEST(MainMenuTree, ItemsTheirHandlerDoesNotTakeAreShownDisabled) {
  Fixture f;
  // One row per menu: the handler to look at and the tags it has a branch for. The capture row
  // matches the cases of TMainForm::CaptureProcessClick, so a case added or dropped there has to
  // be followed here.
  struct TTaken {
    const char* menu;
    const char* handler;
    QSet<int> tags;
  };
  const TTaken taken[] = {{"CaptureSetMenu", "CaptureProcessClick", {2, 3, 4, 9, 10, 22, 33, 44, 200, 201}}};
  for (const TTaken& t : taken) {
    TMenuItem* menu = nullptr;
    Walk(f.tree.MainMenu.Items, [&](TMenuItem& i) {
      if (i.Name == QLatin1String(t.menu)) menu = &i;
    });
    ASSERT_NE(menu, nullptr) << t.menu;
    int enabled = 0;
    Walk(*menu, [&](TMenuItem& i) {
      if (i.Count() > 0 || i.Caption == QLatin1String("-") || !i.Enabled) return;
      // Emptied before each click, so the comparison sees this item's entry alone.
      f.clicks.clear();
      i.Click();
      if (f.clicks != QStringList{QLatin1String(t.handler) + u':' + i.Name}) return;  // another handler takes it
      ++enabled;
      EXPECT_TRUE(t.tags.contains(i.Tag)) << i.Name.toStdString() << " is enabled but its tag " << i.Tag << " does nothing";
    });
    // The tag check above finds an enabled item without a branch; this count finds the reverse, an
    // item that is disabled although its handler takes it. Ten tags need ten enabled items.
    EXPECT_EQ(enabled, t.tags.size()) << t.menu;
  }
  // The tuner set-up, the web and online items, the 360-degree view, the snapshot sheet, GIF
  // recording, the wireless display and playing on the desktop lead to what is not built here.
  const QSet<QString> unavailable{"WDMTunerSetMenu", "N318",        "menuYoutube",    "WDMClosedCaptionMenu", "N508",
                                  "mnGIF",           "mi_mb_homepage", "mi_mb_messenger", "UpdateCheckMenu",   "WidiONOFF",
                                  "WidiClone",       "WidiExtended",   "WidiScreenCorrection", "WidiExtendedScreenChg",
                                  "DesktopMenu",     "N190",           "N411"};
  int vr = 0;
  Walk(f.tree.MainMenu.Items, [&](TMenuItem& i) {
    const bool view360 = i.Name.startsWith(QLatin1String("VR360_")) && i.Count() == 0 && i.Caption != QLatin1String("-");
    vr += view360;
    if (unavailable.contains(i.Name) || view360) EXPECT_FALSE(i.Enabled) << i.Name.toStdString();
  });
  // The 360-degree items are found by name prefix, so a changed prefix would leave nothing to
  // check; the fixed count makes that fail.
  EXPECT_EQ(vr, 17);
  EXPECT_EQ(f.tree.FindByShortCut(scShift | VK_RETURN), nullptr) << "Shift+Enter leads to no desktop playback";
  // The code of a digit key is its ASCII character, so this is the 9 of the main row and not
  // VK_NUMPAD9.
  EXPECT_EQ(f.tree.FindByShortCut('9'), nullptr);
}
