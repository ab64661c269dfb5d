// The subtitle display and font pages: where subtitles are drawn, the style slots behind the
// tabs, the follow box, the colour swatches and the blur field's mending.
#include "options/tests/ConfigTestSupport.h"
#include <QCheckBox>
#include <QFontComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabBar>
#include <QToolButton>
#include "foundation/options/OptionKeys.h"
#include "foundation/options/OptionVariables.h"
#include "foundation/settings/ZuvRegistry.h"
#include "foundation/settings/tests/SettingsTestSupport.h"
#include "options/ColorPanel.h"
#include "options/pages/ConfigCaptionFontForm.h"
#include "options/pages/ConfigCaptionForm.h"
#include "platform/vcl/ColorDialog.h"

namespace {

// The tests compare three layers: the widgets, the option variables in memory and the stored
// values. Values are stored before a page is made, since the page starts from them. An edit
// reaches memory at once through the slot of the current tab, while the store follows when the tab
// is left or SaveOption runs. Slot 0 is the main subtitle; slots 1 and 2 can follow it, which
// locks their controls.
class ConfigCaptionPagesTest : public SettingsTest {
 protected:
  static void SetUpTestSuite() { EnsureWidgetApplication(); }
  void SetUp() override {
    SettingsTest::SetUp();
    CreateSettingsStore();
    InitializeOptionVariables();
  }
  void TearDown() override {
    // The colour handler is set globally, so it is cleared here to keep it from answering the next
    // test's dialogs.
    SetColorDialogHandler({});
    SettingsTest::TearDown();
  }
  static QString Area() { return SettingsRegistryKey + SettingsIdentityKey + QStringLiteral("\\OptionArea"); }
  static void Store(const std::function<void()>& write) {
    TStoreKeyBlock key(Area(), true);
    // On failure this leaves only the helper. The test goes on with the values unwritten.
    ASSERT_TRUE(key.Open());
    write();
  }
  static int StoredInt(const char* name) {
    TStoreKeyBlock key(Area(), false);
    return key.Open() ? SettingsStore->ReadInteger(QString::fromLatin1(name)) : -1;
  }
  template <class T>
  static T Memory(const char* name) {
    // std::get throws when T is not the type the option holds, so the caller has to name it
    // exactly: std::int32_t for the modes, bool for the switches.
    return std::get<T>(GetNamedOption(QString::fromLatin1(name)));
  }
};

}  // namespace

TEST_F(ConfigCaptionPagesTest, TheDisplayPageKeepsItsStartButtonsAndHidesTheOverlayAtOnce) {
  Store([] {
    SettingsStore->WriteInteger(QStringLiteral("CaptionDrawMode"), 7);
    SettingsStore->WriteInteger(QStringLiteral("CaptionRenderMode"), 1);
  });
  TTestConfigHost host;
  TConfigCaptionForm page(nullptr, &host);
  page.show();
  EXPECT_TRUE(page.RadioButton20->isChecked());  // 7 stands for no button
  EXPECT_TRUE(page.RadioButton111->isChecked());
  page.RadioButton21->click();
  EXPECT_EQ(Memory<std::int32_t>("CaptionDrawMode"), 1);
  // The first click turns the subtitles off and hides the overlay, so the count becomes 1. The
  // second turns them on again and must leave the count at 1.
  page.CheckBox109->click();
  EXPECT_FALSE(Memory<bool>("CaptionVisible"));
  EXPECT_EQ(host.overlayHidden, 1);
  page.CheckBox109->click();
  EXPECT_TRUE(Memory<bool>("CaptionVisible"));
  EXPECT_EQ(host.overlayHidden, 1);
  page.SaveOption();
  EXPECT_EQ(StoredInt("CaptionDrawMode"), 1);
  // The render mode was not touched on the page, so saving has to write back the 1 it was loaded
  // with.
  EXPECT_EQ(StoredInt("CaptionRenderMode"), 1);
}

TEST_F(ConfigCaptionPagesTest, EachTabEditsItsOwnSlotAndTheFollowBoxLocksIt) {
  // The line values 30 and 60 differ from each other and from the main slot's default of 45, so
  // each tab shows plainly which slot it reads. "CaptionThrDefault" is left unwritten to test its
  // default.
  Store([] {
    SettingsStore->WriteInteger(QStringLiteral("CaptionLineNum_1"), 30);
    SettingsStore->WriteInteger(QStringLiteral("CaptionLineNum_2"), 60);
    SettingsStore->WriteBool(QStringLiteral("CaptionSecDefault"), false);
  });
  TTestConfigHost host;
  TConfigCaptionFontForm page(nullptr, &host);
  page.show();
  ASSERT_EQ(page.XPTabControl1->count(), 3);
  EXPECT_FALSE(page.TntCheckBox1->isChecked());
  // The main slot has nothing to follow, so its box is unticked and locked while its controls stay
  // usable.
  EXPECT_FALSE(page.TntCheckBox1->isEnabled());
  EXPECT_TRUE(page.GroupBox15->isEnabled());
  EXPECT_EQ(page.SpinEdit8->value(), 45);

  page.XPTabControl1->setCurrentIndex(1);
  EXPECT_EQ(page.SpinEdit8->value(), 30);
  EXPECT_TRUE(page.TntCheckBox1->isEnabled());
  EXPECT_TRUE(page.GroupBox15->isEnabled());  // slot 1 does not follow
  page.SpinEdit8->setValue(33);
  EXPECT_EQ(CaptionLineNum[1], 33);
  // Slot 0 still holds 45, which shows that the edit went to the current tab's slot alone.
  EXPECT_EQ(CaptionLineNum[0], 45);
  page.FlatSpeedButton1->click();
  EXPECT_TRUE(CaptionItalian[1]);
  EXPECT_FALSE(CaptionItalian[0]);

  // Leaving tab 1 stores its values under the "_1" names before tab 2 is read.
  page.XPTabControl1->setCurrentIndex(2);
  EXPECT_EQ(StoredInt("CaptionLineNum_1"), 33);
  EXPECT_EQ(page.SpinEdit8->value(), 60);
  EXPECT_TRUE(page.TntCheckBox1->isChecked());  // "CaptionThrDefault" defaults to following
  EXPECT_FALSE(page.GroupBox15->isEnabled());
  // Ending the follow state changes memory and unlocks the group at once, without a tab change.
  page.TntCheckBox1->click();
  EXPECT_FALSE(Memory<bool>("CaptionThrDefault"));
  EXPECT_TRUE(page.GroupBox15->isEnabled());

  page.XPTabControl1->setCurrentIndex(0);
  EXPECT_FALSE(page.TntCheckBox1->isEnabled());
  EXPECT_EQ(page.SpinEdit8->value(), 45);
  // No SaveOption call is made in this test, so the values read from here on were stored by the
  // page while the tabs were being changed.
  TStoreKeyBlock key(Area(), false);
  ASSERT_TRUE(key.Open());
  EXPECT_FALSE(SettingsStore->ReadBool(QStringLiteral("CaptionThrDefault")));
  EXPECT_TRUE(SettingsStore->ReadBool(QStringLiteral("CaptionItalian_1")));
}

TEST_F(ConfigCaptionPagesTest, ACancelledColourStillSendsTheSlotsFourColours) {
  TTestConfigHost host;
  TConfigCaptionFontForm page(nullptr, &host);
  page.show();
  page.XPTabControl1->setCurrentIndex(1);
  ASSERT_FALSE(page.GroupBox15->isEnabled());  // follows the main subtitle by default
  // By default slot 1 follows the main one and its group is disabled, so following is ended before
  // a swatch is clicked.
  page.TntCheckBox1->click();
  // Writing 5 straight into the variables bypasses the page, whose swatches still hold the old
  // colours. Any colour the page sends therefore shows up as a change from 5.
  CaptionPrimColor[1] = CaptionBakColor[1] = CaptionShadowColor[1] = CaptionOutlineColor[1] = 5;
  // False means the dialog was cancelled. The page still sends all four swatch colours, so each 5
  // is replaced: the primary one by 0xFFFFFF and the other three by 0.
  SetColorDialogHandler([](QColor&) { return false; });
  page.Panel22->click();
  EXPECT_EQ(CaptionPrimColor[1], 0xFFFFFF);
  EXPECT_EQ(CaptionBakColor[1], 0);
  EXPECT_EQ(CaptionShadowColor[1], 0);
  EXPECT_EQ(CaptionOutlineColor[1], 0);
  EXPECT_EQ(CaptionPrimColor[0], 0xFFFFFF);
  SetColorDialogHandler([](QColor& c) {
    c = ColorOfValue(0x0000FF);
    return true;
  });
  page.Panel12->click();
  // The colour goes through ColorOfValue on its way in and must come back from the page as the
  // same number.
  EXPECT_EQ(CaptionPrimColor[1], 0x0000FF);
  page.SaveOption();
  EXPECT_EQ(StoredInt("CaptionPrimColor_1"), 0x0000FF);
}

TEST_F(ConfigCaptionPagesTest, TheBlurFieldHoldsOnlyNumbersFromZeroToHundred) {
  TTestConfigHost host;
  TConfigCaptionFontForm page(nullptr, &host);
  page.show();
  EXPECT_EQ(page.edtGBlur->text(), QStringLiteral("2.0"));
  // Each row gives the typed text, the text the field must show afterwards and the number in
  // memory. 150 is cut to 100, while empty text and letters become 0.
  struct {
    const char* typed;
    const char* shown;
    double memory;
  } cases[] = {{"150", "100", 100}, {"", "0", 0}, {"3.5", "3.5", 3.5}, {"abc", "0", 0}};
  for (const auto& c : cases) {
    // The field is read straight after setText, so the page has to correct it while handling the
    // change and not wait for the focus to leave.
    page.edtGBlur->setText(QString::fromLatin1(c.typed));
    EXPECT_EQ(page.edtGBlur->text(), QString::fromLatin1(c.shown)) << c.typed;
    EXPECT_DOUBLE_EQ(CaptionGBlur[0], c.memory) << c.typed;
  }
  // One step is 0.1. From 99.95 a step up would give 100.05, which is held at 100; the step down
  // then gives 99.9.
  page.edtGBlur->setText(QStringLiteral("99.95"));
  page.spBtnGBlurUp->click();
  EXPECT_EQ(page.edtGBlur->text(), QStringLiteral("100"));
  page.spBtnGBlurDown->click();
  EXPECT_EQ(page.edtGBlur->text(), QStringLiteral("99.9"));
  page.SaveOption();
  TStoreKeyBlock key(Area(), false);
  ASSERT_TRUE(key.Open());
  // The blur is stored as text, in the form the field shows.
  EXPECT_EQ(SettingsStore->ReadString(QStringLiteral("CaptionGBlur")), QStringLiteral("99.9"));
}
