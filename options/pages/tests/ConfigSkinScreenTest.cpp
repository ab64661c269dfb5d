// The skin and screen pages: filling them changes nothing in the main window, the user's
// choices do; the lists filled before their values; the five user places kept apart.
#include "options/tests/ConfigTestSupport.h"
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include "foundation/language/MessageFormat.h"
#include "foundation/language/MessageTexts.h"
#include "foundation/options/OptionKeys.h"
#include "foundation/options/OptionVariables.h"
#include "foundation/settings/ZuvRegistry.h"
#include "foundation/settings/tests/SettingsTestSupport.h"
#include "options/pages/ConfigScreenForm.h"
#include "options/pages/ConfigSkinForm.h"

namespace {

// Checks the skin and screen pages against a host that records each request to the main window as
// a text in its calls list. A test stores values, opens a page on the host, works the controls as
// a user would, then compares the recorded calls, the labels and what SaveOption wrote. Calls made
// while a page fills itself must be told apart from those the user causes, so the tests clear or
// compare the list between the two phases.
class ConfigSkinScreenTest : public SettingsTest {
 protected:
  static void SetUpTestSuite() { EnsureWidgetApplication(); }
  void SetUp() override {
    SettingsTest::SetUp();
    CreateSettingsStore();
    InitializeOptionVariables();
  }
  static QString Area() { return SettingsRegistryKey + SettingsIdentityKey + QStringLiteral("\\OptionArea"); }
  // The assertion returns only from this helper: if the key does not open, nothing is written and
  // the test is marked failed but goes on.
  static void Store(const std::function<void()>& write) {
    TStoreKeyBlock key(Area(), true);
    ASSERT_TRUE(key.Open());
    write();
  }
  // Gives -1 when the area cannot be opened, so a missing key does not pass for a stored 0.
  static int StoredInt(const char* name) {
    TStoreKeyBlock key(Area(), false);
    return key.Open() ? SettingsStore->ReadInteger(QString::fromLatin1(name)) : -1;
  }
};

}  // namespace

TEST_F(ConfigSkinScreenTest, OpeningTheSkinPageChangesNothingTheUsersChoicesDo) {
  TTestConfigHost host;
  host.skins = {QStringLiteral("Basic"), QStringLiteral("Dark"), QStringLiteral("Light")};
  // "Gone" is not among the host's skins, so the list falls back to its first entry, "Basic".
  struct {
    const char* stored;
    const char* shown;
  } cases[] = {{"Dark", "Dark"}, {"Gone", "Basic"}};
  for (const auto& c : cases) {
    Store([&] {
      SettingsStore->WriteString(QStringLiteral("SkinFolder"), QString::fromLatin1(c.stored));
      SettingsStore->WriteInteger(QStringLiteral("ControlMenuType"), 2);
    });
    host.calls.clear();
    TConfigSkinForm page(nullptr, &host);
    page.show();
    EXPECT_EQ(page.ComboBox3->currentText(), QString::fromLatin1(c.shown)) << c.stored;
    EXPECT_EQ(page.ComboBox31->currentIndex(), 2);
    EXPECT_EQ(host.calls, QStringList{QStringLiteral("alpha 200")}) << c.stored;
    // 78 fits an alpha of 200 on a scale up to 255: 200 * 100 / 255 = 78.4, with the fraction
    // dropped.
    EXPECT_EQ(page.TntLabel1->text(), FormatMessageText(CfgNumOfAlphaMsg, {78}));
  }
  TConfigSkinForm page(nullptr, &host);
  page.show();
  // Drops the alpha call made by showing the page, so that only the user's choices are counted
  // below.
  host.calls.clear();
  // The last case left "Gone" stored, so the page opened on index 0 and this is a real change. Qt
  // sends no change signal when the index stays the same.
  page.ComboBox3->setCurrentIndex(2);
  page.ComboBox31->setCurrentIndex(1);
  // Setting the index from code does not emit activated, which Qt keeps for the user's own choice,
  // so the test emits it itself.
  emit page.ComboBox31->activated(1);
  page.TntCheckBox1->click();
  page.TrackBar1->setValue(5);
  EXPECT_EQ(host.calls, (QStringList{QStringLiteral("skin Light"), QStringLiteral("controls 1"), QStringLiteral("theme")}));
  EXPECT_EQ(page.Label56->text(), FormatMessageText(CfgNumOfPixelMsg, {5}));
  page.SaveOption();
  TStoreKeyBlock key(Area(), false);
  ASSERT_TRUE(key.Open());
  EXPECT_EQ(SettingsStore->ReadString(QStringLiteral("SkinFolder")), QStringLiteral("Light"));
  // The alpha was not touched, yet it is saved with the rest.
  EXPECT_EQ(SettingsStore->ReadInteger(QStringLiteral("CtrlMenuAlpha")), 200);
  EXPECT_EQ(SettingsStore->ReadInteger(QStringLiteral("BorderWidth")), 5);
}

TEST_F(ConfigSkinScreenTest, TheScreenPageListsAndPlaces) {
  Store([] {
    SettingsStore->WriteInteger(QStringLiteral("FullScreenMode"), 99);
    SettingsStore->WriteBool(QStringLiteral("AutoCalPersist"), true);
  });
  TTestConfigHost host;
  host.window = QRect(10, 20, 640, 480);
  TConfigScreenForm page(nullptr, &host);
  page.show();
  EXPECT_TRUE(host.calls.isEmpty());  // filling the page resizes nothing
  ASSERT_GE(page.ComboBox9->count(), 1);
  EXPECT_EQ(page.ComboBox9->itemText(0), CfgDefScrModeMsg);
  EXPECT_EQ(page.ComboBox9->currentIndex(), 0);  // 99 lies beyond the list
  EXPECT_EQ(page.TntComboBox2->itemText(0), CfgDefScrMonitorMsg);
  EXPECT_EQ(page.SpinEdit1->value(), 800);
  EXPECT_EQ(page.TntComboBox12->currentIndex(), 2);  // "PersistScreen" 2 by default

  // The box was stored as true, so one click switches it off and the host is told 0.
  page.CheckBox245->click();
  EXPECT_EQ(host.calls, QStringList{QStringLiteral("auto persist 0")});
  EXPECT_EQ(page.TntComboBox12->currentIndex(), 2);  // the list keeps its selection

  // Each user place keeps its own values.
  page.SpinEdit35->setValue(100);
  page.TntComboBox15->setCurrentIndex(1);
  // -100 is what a place shows as long as nothing has been set for it; the 100 entered for place 0
  // must not carry over.
  EXPECT_EQ(page.SpinEdit35->value(), -100);
  // Takes the values from the host's window, whose rectangle is 640 wide.
  page.TntButton35->click();
  EXPECT_EQ(page.SpinEdit37->value(), 640);
  page.TntComboBox15->setCurrentIndex(0);
  EXPECT_EQ(page.SpinEdit35->value(), 100);
  EXPECT_EQ(page.SpinEdit37->value(), -100);
  // The places reach the arrays without SaveOption, each under its own index: left 100 in place 0,
  // width 640 in place 1.
  EXPECT_EQ(UserDefPosLeft[0], 100);
  EXPECT_EQ(UserDefPosWidth[1], 640);

  page.StatusTrackBar1->setValue(150);
  page.TntButton3->click();
  EXPECT_EQ(page.StatusTrackBar1->value(), 100);
  page.SaveOption();
  // The unusable 99 is replaced on saving by the index the list showed.
  EXPECT_EQ(StoredInt("FullScreenMode"), 0);
  EXPECT_EQ(StoredInt("WindowWidth"), 800);
  EXPECT_EQ(StoredInt("OverlayColorKey_2"), 983055);
  EXPECT_EQ(StoredInt("DefaultOverlayColorKey"), 1);
  TStoreKeyBlock key(Area(), false);
  // Without this, a key that failed to open could make the check for a missing value pass for the
  // wrong reason.
  ASSERT_TRUE(key.Open());
  EXPECT_FALSE(SettingsStore->ValueExists(QStringLiteral("UserDefPosLeft0")));  // the places are the state writer's
}
