// The subtitle effect and advanced pages: the placement grid per slot, the redraws at once, the
// engine-dependent default and the subtitle folder list under the identity key.
#include "options/tests/ConfigTestSupport.h"
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTreeWidget>
#include "foundation/options/OptionKeys.h"
#include "foundation/options/OptionVariables.h"
#include "foundation/settings/ZuvRegistry.h"
#include "foundation/settings/tests/SettingsTestSupport.h"
#include "options/pages/ConfigCaptionAdvForm.h"
#include "options/pages/ConfigCaptionEffectForm.h"
#include "controls/dialogs/BrFolder.h"
#include "controls/dialogs/StrInput.h"

namespace {

// Each test writes its stored values first and only then makes a page, because the page takes its
// starting state from the store. From there a test drives the widgets and compares three places:
// the widget state, the option arrays such as CaptionAlign, which change at once, and the store,
// which changes when a tab is left or SaveOption runs. The array index is the subtitle slot, and
// slots above 0 store under names ending in "_1" and "_2".
class ConfigCaptionEffectAdvTest : public SettingsTest {
 protected:
  static void SetUpTestSuite() { EnsureWidgetApplication(); }
  void SetUp() override {
    SettingsTest::SetUp();
    CreateSettingsStore();
    InitializeOptionVariables();
  }
  void TearDown() override {
    // Both handlers are set without a fixture object, so a lambda left in place would still answer
    // the dialogs of later tests. Empty handlers take them out.
    SetInputQueryHandler({});
    TBrowseFolderDialog::SetHandler({});
    SettingsTest::TearDown();
  }
  static QString Area() { return SettingsRegistryKey + SettingsIdentityKey + QStringLiteral("\\OptionArea"); }
  static QString FolderList() { return IdentityKeyPath() + QStringLiteral("\\CaptionFolderList"); }
  // The names used inside the callback are relative to the opened key, so it has to run while the
  // block is in scope. A failed ASSERT_TRUE returns from this helper only: the callback is
  // skipped, but the test goes on.
  static void Write(const QString& key, const std::function<void()>& write) {
    TStoreKeyBlock block(key, true);
    ASSERT_TRUE(block.Open());
    write();
  }
  static int StoredInt(const char* name) {
    TStoreKeyBlock key(Area(), false);
    // -1 stands for a key that did not open, so that this case can't pass for a stored 0.
    return key.Open() ? SettingsStore->ReadInteger(QString::fromLatin1(name)) : -1;
  }
};

}  // namespace

// A button's index in PlaceGrid is position times 3 plus alignment, with both running from 0 to 2:
// bottom centre is 2 * 3 + 1 = 7, and top right is 0 * 3 + 2 = 2.
TEST_F(ConfigCaptionEffectAdvTest, TheGridShowsEachSlotsPlaceAndWritesItBackUnchanged) {
  Write(Area(), [] {
    SettingsStore->WriteInteger(QStringLiteral("CaptionAlign_1"), 2);
    SettingsStore->WriteInteger(QStringLiteral("CaptionPos_1"), 0);
    SettingsStore->WriteBool(QStringLiteral("CaptionSecDefault"), false);
    SettingsStore->WriteInteger(QStringLiteral("CaptionAlign_2"), 9);  // no button: the start one stays
  });
  TTestConfigHost host;
  TConfigCaptionEffectForm page(nullptr, &host);
  page.show();
  EXPECT_TRUE(page.PlaceGrid[7]->isChecked());  // the defaults: bottom centre
  page.XPTabControl1->setCurrentIndex(1);
  EXPECT_TRUE(page.PlaceGrid[2]->isChecked());  // top right
  EXPECT_EQ(CaptionAlign[1], 2);
  EXPECT_EQ(CaptionPos[1], 0);
  EXPECT_TRUE(page.GroupBox16->isEnabled() && page.GroupBox49->isEnabled());
  // Leaving tab 1 writes its slot back. The user changed nothing there, so the stored 2 and 0 must
  // come out as they went in.
  page.XPTabControl1->setCurrentIndex(2);
  EXPECT_EQ(StoredInt("CaptionAlign_1"), 2);
  EXPECT_EQ(StoredInt("CaptionPos_1"), 0);
  EXPECT_TRUE(page.PlaceGrid[2]->isChecked());
  EXPECT_FALSE(page.GroupBox16->isEnabled() || page.GroupBox49->isEnabled());  // slot 2 follows
  // Following has to end first, since click() does nothing on a button inside a disabled group.
  page.TntCheckBox3->click();
  page.PlaceGrid[3]->click();  // middle left
  // Button 3 splits into alignment 3 % 3 = 0 and position 3 / 3 = 1.
  EXPECT_EQ(CaptionAlign[2], 0);
  EXPECT_EQ(CaptionPos[2], 1);
  page.SaveOption();
  EXPECT_EQ(StoredInt("CaptionAlign_2"), 0);
  EXPECT_EQ(StoredInt("CaptionPos_2"), 1);
}

TEST_F(ConfigCaptionEffectAdvTest, TheScreenPositionRedrawsOnlyWhereItShows) {
  TTestConfigHost host;
  TConfigCaptionEffectForm page(nullptr, &host);
  page.show();
  // Each pass picks a different index, so the check on CaptionScreenPos can't be met by the value
  // the pass before left behind.
  for (bool shown : {false, true}) {
    host.screenPosShown = shown;
    host.redrawsNow = 0;
    const int index = shown ? 2 : 1;
    page.TntComboBox1->setCurrentIndex(index);
    // setCurrentIndex does not emit activated, which Qt keeps for a choice by the user, so the
    // test emits it itself.
    emit page.TntComboBox1->activated(index);
    EXPECT_EQ(CaptionScreenPos[0], index);
    // The option changes in both passes; only the redraw depends on whether the host shows the
    // screen position.
    EXPECT_EQ(host.redrawsNow, shown ? 1 : 0);
  }
  // Clears the redraw counted in the last pass, so the 1 below belongs to the check box alone.
  // screenPosShown is still true here.
  host.redrawsNow = 0;
  page.TntCheckBox2->click();
  EXPECT_TRUE(CaptionOneTwoLine[0]);
  EXPECT_EQ(host.redrawsNow, 1);
  page.ComboBox6->setCurrentIndex(1);
  emit page.ComboBox6->activated(1);
  EXPECT_TRUE(CaptionBoldOutline[0]);
  page.SaveOption();
  TStoreKeyBlock key(Area(), false);
  ASSERT_TRUE(key.Open());
  // Slot 0 stores under the plain name, without a number at the end.
  EXPECT_TRUE(SettingsStore->ReadBool(QStringLiteral("CaptionBoldOutline")));
}

TEST_F(ConfigCaptionEffectAdvTest, TheAdvancedPageKeepsTheFolderListWhole) {
  Write(Area(), [] { SettingsStore->WriteBool(QStringLiteral("CaptionDirectWrite"), false); });
  // In this key the folder itself is the value's name and the integer is its place in the list.
  Write(FolderList(), [] {
    SettingsStore->WriteInteger(QStringLiteral("/media/subs"), 0);
    SettingsStore->WriteInteger(QStringLiteral("subs"), 1);
  });
  TTestConfigHost host;
  TConfigCaptionAdvForm page(nullptr, &host);
  page.show();
  EXPECT_FALSE(page.CheckBox1->isChecked());
  EXPECT_TRUE(page.CheckBox103->isChecked());  // blur defaults to the opposite of the engine box
  EXPECT_EQ(page.Folders(), (QStringList{QStringLiteral("/media/subs"), QStringLiteral("subs")}));

  SetInputQueryHandler([](const QString& caption, const QString&, QString& value) {
    // EXPECT is needed here: the ASSERT macros return without a value, which a lambda returning
    // bool does not allow.
    EXPECT_EQ(caption, CaptionPathCaption);
    value = QString();
    // True means the user accepted the box, so it is the empty text alone that keeps the list
    // unchanged.
    return true;
  });
  page.TntButton1->click();  // an empty text adds nothing
  SetInputQueryHandler([](const QString&, const QString&, QString& value) {
    value = QStringLiteral("../caps");
    return true;
  });
  page.TntButton1->click();
  TBrowseFolderDialog::SetHandler([](TBrowseFolderDialog& d) {
    EXPECT_TRUE(d.Folder.isEmpty());
    d.Folder = QStringLiteral("/srv/caps");
    return true;
  });
  page.Button4->click();
  // Button5 removes the current item, so "/media/subs" is made current first.
  page.TntTreeView1->setCurrentItem(page.TntTreeView1->topLevelItem(0));
  page.Button5->click();
  EXPECT_EQ(page.Folders(), (QStringList{QStringLiteral("subs"), QStringLiteral("../caps"), QStringLiteral("/srv/caps")}));
  page.SaveOption();
  {
    TStoreKeyBlock key(FolderList(), false);
    ASSERT_TRUE(key.Open());
    QStringList names;
    SettingsStore->GetValueNames(names);
    EXPECT_EQ(names.size(), 3);
    EXPECT_FALSE(names.contains(QStringLiteral("/media/subs")));
    // "/srv/caps" was added as the fourth row, index 3. With the first row gone it is stored as 2,
    // so saving numbers the rows anew and drops the names no longer listed.
    EXPECT_EQ(SettingsStore->ReadInteger(QStringLiteral("/srv/caps")), 2);
  }
  // An empty list leaves an empty key.
  page.TntTreeView1->clear();
  page.SaveOption();
  TStoreKeyBlock key(FolderList(), false);
  ASSERT_TRUE(key.Open());
  QStringList names;
  SettingsStore->GetValueNames(names);
  EXPECT_TRUE(names.isEmpty());
}
