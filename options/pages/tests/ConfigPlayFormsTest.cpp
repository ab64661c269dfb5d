// The playback and playlist pages: the size fields, the seek steps, the priority steps, the
// shutdown timer and the rows kept in memory.
#include <QApplication>
#include "options/tests/ConfigTestSupport.h"
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QSlider>
#include <QSpinBox>
#include <QTimeEdit>
#include "foundation/language/MessageTexts.h"
#include "foundation/options/OptionKeys.h"
#include "foundation/options/OptionVariables.h"
#include "foundation/settings/ZuvRegistry.h"
#include "foundation/settings/tests/SettingsTestSupport.h"
#include "options/pages/ConfigPlaybackForm.h"
#include "options/pages/ConfigPlaylistForm.h"

namespace {

// Checks when a change on the playback and playlist pages takes effect: in memory as the widget
// changes, and in the store after SaveOption. Option variables are sometimes overwritten after the
// page is open, which shows whether a later edit writes the page's values back. The store is read
// through short-lived key blocks once the page has saved.
class ConfigPlayFormsTest : public SettingsTest {
 protected:
  static void SetUpTestSuite() {
    EnsureWidgetApplication();
  }
  void SetUp() override {
    SettingsTest::SetUp();
    CreateSettingsStore();
    InitializeOptionVariables();
  }
  static QString Area() { return SettingsRegistryKey + SettingsIdentityKey + QStringLiteral("\\OptionArea"); }
  static int Stored(const QString& name) {
    TStoreKeyBlock key(Area(), false);
    return SettingsStore->ReadInteger(name);
  }
};

}  // namespace

TEST_F(ConfigPlayFormsTest, ThePlaybackPageSizeFieldsStepsAndPriority) {
  TConfigPlaybackForm page(nullptr, nullptr);
  page.show();
  EXPECT_EQ(page.TntComboBox11->currentIndex(), 4);
  EXPECT_FALSE(page.SpinEdit19->isEnabled());
  page.TntComboBox11->setCurrentIndex(3);
  // Only activated is of interest here, and setCurrentIndex does not send it. Choice 3 opens the
  // two size fields, while 4 and 7 keep them closed.
  emit page.TntComboBox11->activated(3);
  EXPECT_TRUE(page.SpinEdit19->isEnabled() && page.SpinEdit20->isEnabled());
  page.TntComboBox11->setCurrentIndex(7);
  emit page.TntComboBox11->activated(7);
  EXPECT_FALSE(page.SpinEdit19->isEnabled());
  // One step changed takes all four into memory; the store waits for the page's save.
  Play1stSec = Play2ndSec = 0;
  page.SpinEdit28->setValue(900);
  EXPECT_EQ(Play1stSec, 5);
  EXPECT_EQ(Play2ndSec, 30);
  EXPECT_EQ(Play4thSec, 900);
  page.TrackBar39->setValue(5);
  EXPECT_EQ(page.Label163->text(), CfgThreadRealTimeMsg);
  EXPECT_EQ(PlayPriorityClass, 5);
  // Step 5 is left again before the save, so it is step 2 that gets saved.
  page.TrackBar39->setValue(2);
  page.SaveOption();
  EXPECT_EQ(Stored(QStringLiteral("Play4thSec")), 900);
  EXPECT_EQ(Stored(QStringLiteral("PlayScreenSize")), 7);
}

TEST(PriorityNice, NeverRealTime) {
  EXPECT_EQ(PriorityNiceValue(0), 19);
  EXPECT_EQ(PriorityNiceValue(2), 0);
  // Nice values run from 19, the lowest priority, downwards, and the top step is held at the value
  // of the step below it.
  EXPECT_EQ(PriorityNiceValue(5), PriorityNiceValue(4));
}

TEST_F(ConfigPlayFormsTest, ThePlaylistPageTimerAndMemoryRows) {
  TConfigPlaylistForm page(nullptr, nullptr);
  page.show();
  EXPECT_EQ(page.DateTimePicker1->time(), QTime(22, 30, 0));
  // A new time arms the timer as its box says, untouched.
  UseOffTimer = false;
  page.TntCheckBox11->setChecked(true);
  // Cleared again after the box is checked, so that only the time change can be what turns it on.
  UseOffTimer = false;
  page.DateTimePicker1->setTime(QTime(23, 0, 5));
  // The time is kept as seconds since midnight, here 82805.
  EXPECT_EQ(ShutdownTimerVal, 23 * 3600 + 5);
  EXPECT_TRUE(UseOffTimer);
  // Rows kept in memory change memory and are not written by the page.
  const bool before = CheckPlayListDuplicate;
  // Set to the opposite of the present value, so the check holds whatever the default is.
  page.TntCheckBox7->setChecked(!before);
  EXPECT_EQ(CheckPlayListDuplicate, !before);
  page.TntComboBox1->setEditText(QStringLiteral("my %title% format"));
  EXPECT_EQ(AdvTitleFormat, QStringLiteral("my %title% format"));
  page.SaveOption();
  TStoreKeyBlock key(Area(), false);
  // The value is missing even though memory changed and the page was saved; this row relies on
  // something other than the page for storing.
  EXPECT_FALSE(SettingsStore->ValueExists(QStringLiteral("CheckPlayListDuplicate")));
  EXPECT_EQ(SettingsStore->ReadInteger(QStringLiteral("ShutdownTimerVal")), 23 * 3600 + 5);
  EXPECT_TRUE(SettingsStore->ReadBool(QStringLiteral("UseOffTimer")));
  // Compared with the list's own index, so the test does not depend on the default choice.
  EXPECT_EQ(SettingsStore->ReadInteger(QStringLiteral("VideoCompOperation")), page.TntComboBox27->currentIndex());
}
