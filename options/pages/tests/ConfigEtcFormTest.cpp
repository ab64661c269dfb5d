// The message page: the colour swatches and their shared handler, the size choice, the clock's
// fields and the save of every row.
#include "options/tests/ConfigTestSupport.h"
#include <QCheckBox>
#include <QComboBox>
#include <QFontComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include "foundation/options/OptionKeys.h"
#include "foundation/options/OptionVariables.h"
#include "foundation/settings/ZuvRegistry.h"
#include "foundation/settings/tests/SettingsTestSupport.h"
#include "options/ColorPanel.h"
#include "options/pages/ConfigEtcForm.h"
#include "platform/vcl/ColorDialog.h"

namespace {

// Checks the message page against the in-memory options and the store. Controls are changed on a
// shown page, the effect is read at once from the named options, and after SaveOption the values
// are read back from the option area. The colour dialog is replaced by a handler, which a test
// sets before it clicks a swatch and TearDown removes.
class ConfigEtcFormTest : public SettingsTest {
 protected:
  static void SetUpTestSuite() { EnsureWidgetApplication(); }
  void SetUp() override {
    SettingsTest::SetUp();
    CreateSettingsStore();
    InitializeOptionVariables();
  }
  // The handler is global, and the one set by the swatch test refers to that test's locals. It is
  // removed so that no later click can call into them.
  void TearDown() override {
    SetColorDialogHandler({});
    SettingsTest::TearDown();
  }
  static QString Area() { return SettingsRegistryKey + SettingsIdentityKey + QStringLiteral("\\OptionArea"); }
  // std::get throws when the option holds another type, so the type asked for must be the stored
  // one exactly, for example std::int32_t and not bool for a colour.
  template <class T>
  static T Memory(const char* name) {
    return std::get<T>(GetNamedOption(QString::fromLatin1(name)));
  }
};

}  // namespace

TEST_F(ConfigEtcFormTest, MissingValuesShowTheDefaultsAndTheClockFontInMemory) {
  // The font is put in memory only, before the page is built. The store has no value for it, so
  // the name shown below can only come from memory.
  SetNamedOption(QStringLiteral("TimeDisplayFont"), QStringLiteral("Clock Face"));
  TTestConfigHost host;
  TConfigEtcForm page(nullptr, &host);
  page.show();
  EXPECT_TRUE(page.RadioButton2->isChecked());
  // Colour values carry red in the lowest byte and blue in the highest, so 0xFFFF00 is blue plus
  // green.
  EXPECT_EQ(page.Panel19->Color(), 0xFFFF00);  // cyan
  EXPECT_EQ(page.Panel16->Color(), 0x00FFFF);  // yellow
  EXPECT_EQ(page.Panel1->Color(), 0xFFFFFF);
  EXPECT_EQ(page.TntComboBox2->currentText(), QString());
  EXPECT_EQ(page.FontComboBox1->currentText(), QStringLiteral("Clock Face"));
  EXPECT_EQ(page.TntComboBox17->currentIndex(), 2);
  EXPECT_EQ(page.StatusTrackBar1->value(), 200);
  EXPECT_TRUE(page.TntLabel8->text().contains(QStringLiteral("200")));
  EXPECT_FALSE(page.TntCheckBox6->isVisible());
}

TEST_F(ConfigEtcFormTest, EverySwatchClickSendsAllFourColoursAndFreesTheMainWindow) {
  TTestConfigHost host;
  TConfigEtcForm page(nullptr, &host);
  page.show();
  struct {
    bool confirm;
    std::int32_t expectedState;
  } cases[] = {{false, 0x00FFFF}, {true, 0x123456}};
  for (const auto& c : cases) {
    host.mainEnabled.clear();
    // The value 7 is a marker. Only a click that sends the other swatches' colours too can replace
    // it, even when the dialog is cancelled.
    SetNamedOption(QStringLiteral("TitleMsgColor"), std::int32_t(7));
    SetNamedOption(QStringLiteral("TimeDisplayColor"), std::int32_t(7));
    SetColorDialogHandler([&](QColor& colour) {
      EXPECT_EQ(ValueOfColor(colour), page.Panel16->Color());  // opens on the clicked swatch
      // The handler changes the colour in both cases, so the cancelled case also shows that the
      // page goes by the return value and not by the changed argument.
      colour = ColorOfValue(0x123456);
      return c.confirm;
    });
    page.Panel16->click();
    EXPECT_EQ(page.Panel16->Color(), c.expectedState);
    EXPECT_EQ(Memory<std::int32_t>("StateMsgColor"), c.expectedState);
    EXPECT_EQ(Memory<std::int32_t>("TitleMsgColor"), 0xFFFF00);
    EXPECT_EQ(Memory<std::int32_t>("TimeDisplayColor"), 0xFFFFFF);
    // The main window is disabled once for the dialog and enabled once after it, whichever answer
    // is given; the list is cleared on each pass.
    EXPECT_EQ(host.mainEnabled, (std::vector<bool>{false, true}));
  }
}

TEST_F(ConfigEtcFormTest, ChangesGoToMemoryAndTheSaveWritesEveryRow) {
  TTestConfigHost host;
  TConfigEtcForm page(nullptr, &host);
  page.show();
  page.RadioButton1->click();
  EXPECT_FALSE(Memory<bool>("MessageAutoSize"));
  page.TntComboBox2->setEditText(QStringLiteral("HH:mm"));
  EXPECT_EQ(Memory<QString>("DisplayTimeFormat"), QStringLiteral("HH:mm"));
  page.StatusTrackBar1->setValue(100);
  EXPECT_EQ(Memory<std::int32_t>("PlaybackInfoAlpha"), 100);
  EXPECT_TRUE(page.TntLabel8->text().contains(QStringLiteral("100")));
  page.SpinEdit32->setValue(20);
  EXPECT_EQ(Memory<std::int32_t>("MessageFontSize"), 20);
  // The first test finds this box hidden on the page, yet its state is saved with the rest.
  page.TntCheckBox6->setChecked(true);
  page.SaveOption();

  TStoreKeyBlock key(Area(), false);
  ASSERT_TRUE(key.Open());
  EXPECT_FALSE(SettingsStore->ReadBool(QStringLiteral("MessageAutoSize")));
  EXPECT_EQ(SettingsStore->ReadString(QStringLiteral("DisplayTimeFormat")), QStringLiteral("HH:mm"));
  EXPECT_EQ(SettingsStore->ReadInteger(QStringLiteral("PlaybackInfoAlpha")), 100);
  EXPECT_EQ(SettingsStore->ReadInteger(QStringLiteral("MessageFontSize")), 20);
  // No step here touched this colour; the save writes it from the page all the same.
  EXPECT_EQ(SettingsStore->ReadInteger(QStringLiteral("TitleMsgColor")), 0xFFFF00);
  EXPECT_TRUE(SettingsStore->ReadBool(QStringLiteral("ShowThumbnailFFMPEG")));
}
