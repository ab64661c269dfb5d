// The mouse page: each list stores into its own slot, the page's own defaults for the X buttons,
// and the reversed wheels shown from memory.
#include <QApplication>
#include "options/tests/ConfigTestSupport.h"
#include <QCheckBox>
#include <QComboBox>
#include "foundation/options/OptionKeys.h"
#include "foundation/options/OptionVariables.h"
#include "foundation/settings/ZuvRegistry.h"
#include "foundation/settings/tests/SettingsTestSupport.h"
#include "options/pages/ConfigMouseForm.h"

namespace {
// Checks the mouse page against three places at once: its widgets, the option variables in memory
// and the settings store. Each test gets a new store and freshly initialised options, then changes
// memory or the store before building the page. Edits must reach memory at once, and SaveOption
// then carries them to the store.
class ConfigMouseFormTest : public SettingsTest {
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
};
}  // namespace

TEST_F(ConfigMouseFormTest, ListsStoreIntoTheirSlotsAndTheXButtonsHaveTheirOwnDefaults) {
  {
    TStoreKeyBlock key(Area(), true);
    // The store says true while memory says false, so the box can only come up unchecked if the
    // page reads memory.
    SettingsStore->WriteBool(QStringLiteral("InverseWheel3"), true);
  }
  InverseWheel[2] = false;
  TConfigMouseForm page(nullptr, nullptr);
  page.show();
  ASSERT_EQ(page.ActionLists.size(), 14u);
  EXPECT_EQ(page.ActionLists[5]->currentIndex(), 13) << "X button 1: first step backwards";
  EXPECT_EQ(page.ActionLists[6]->currentIndex(), 12);
  EXPECT_FALSE(page.InverseBoxes[2]->isChecked()) << "what is in force, not what is stored";
  // "Ctrl + Alt + wheel" is slot 12 and nothing else.
  std::int32_t before[15];
  std::copy(std::begin(UserDefineMouseKey), std::end(UserDefineMouseKey), before);
  page.ActionLists[11]->setCurrentIndex(3);
  // setCurrentIndex does not emit activated, which Qt keeps for a user's choice, so the signal is
  // sent by hand.
  emit page.ActionLists[11]->activated(3);
  for (int i = 0; i < 15; ++i) EXPECT_EQ(UserDefineMouseKey[i], i == 12 ? 3 : before[i]) << i;
  page.InverseBoxes[0]->setChecked(true);
  EXPECT_TRUE(InverseWheel[0]);
  page.SaveOption();
  TStoreKeyBlock key(Area(), false);
  EXPECT_EQ(SettingsStore->ReadInteger(QStringLiteral("UserDefineMouseKey11")), 13);
  // Stored names count from 1, so slot 12 is UserDefineMouseKey13.
  EXPECT_EQ(SettingsStore->ReadInteger(QStringLiteral("UserDefineMouseKey13")), 3);
  EXPECT_TRUE(SettingsStore->ReadBool(QStringLiteral("InverseWheel1")));
  // Saving replaced the true written at the start with the false held in memory.
  EXPECT_FALSE(SettingsStore->ReadBool(QStringLiteral("InverseWheel3")));
}
