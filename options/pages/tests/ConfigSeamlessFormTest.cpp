// The seamless page and the notice that embeds it: the rows on the option area, nothing in
// memory, and the notice's three answers.
#include "options/tests/ConfigTestSupport.h"
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include "foundation/options/OptionKeys.h"
#include "foundation/options/OptionVariables.h"
#include "foundation/settings/SettingsStore.h"
#include "foundation/settings/ZuvRegistry.h"
#include "foundation/settings/tests/SettingsTestSupport.h"
#include "options/pages/ConfigSeamlessForm.h"
#include "options/pages/PromptSeamless.h"

namespace {

// Checks that the seamless joining page reads and writes the option area of the settings store and
// leaves the option variables alone, and that the notice embeds the same page in a reduced form.
// Each test first writes values under Area(), then builds the page or notice on the shared host,
// works its controls and reads the result back with Stored(). The option variables are initialised
// before anything is stored, so memory and store can hold different values.
class ConfigSeamlessFormTest : public SettingsTest {
 protected:
  static void SetUpTestSuite() { EnsureWidgetApplication(); }
  void SetUp() override {
    SettingsTest::SetUp();
    CreateSettingsStore();
    InitializeOptionVariables();
  }
  static QString Area() { return SettingsRegistryKey + SettingsIdentityKey + QStringLiteral("\\OptionArea"); }
  static std::int32_t Stored(const char* name) {
    TStoreKeyBlock key(Area(), true);
    return SettingsStore->ReadInteger(QString::fromLatin1(name));
  }
  TTestConfigHost host;
};

TEST_F(ConfigSeamlessFormTest, TheRowsLoadAndSaveTheOptionAreaOnly) {
  {
    TStoreKeyBlock key(Area(), true);
    SettingsStore->WriteInteger(QStringLiteral("SeamlessCondition"), 1);
    SettingsStore->WriteInteger(QStringLiteral("SeamlessMKV"), 0);
  }
  TConfigSeamlessForm page(nullptr, &host);
  page.LoadOption();
  // The store holds 1 and memory holds 3, so 1 here proves that the page reads the store. Nothing
  // was stored for SpinEdit1, so its 5 is a default.
  EXPECT_EQ(page.TntComboBox1->currentIndex(), 1);
  EXPECT_EQ(page.SpinEdit1->value(), 5);
  EXPECT_EQ(page.SpinEdit1->minimum(), 2);
  EXPECT_EQ(page.SpinEdit1->maximum(), 100);
  EXPECT_TRUE(page.FileTypeChecks[0]->isChecked());
  EXPECT_FALSE(page.FileTypeChecks[1]->isChecked());
  EXPECT_EQ(page.FileTypeChecks[7]->objectName(), QStringLiteral("TntCheckBox8"));
  page.TntComboBox1->setCurrentIndex(0);
  page.SpinEdit1->setValue(9);
  page.FileTypeChecks[7]->setChecked(false);
  EXPECT_EQ(SeamlessCondition, 3) << "nothing changes in memory";
  page.SaveOption();
  EXPECT_EQ(Stored("SeamlessCondition"), 0);
  EXPECT_EQ(Stored("SeamlessNum"), 9);
  EXPECT_EQ(Stored("SeamlessReal"), 0);
  // No control was touched for this setting: saving writes the unchanged rows too.
  EXPECT_EQ(Stored("SeamlessReadOneCaption"), 1);
}

TEST_F(ConfigSeamlessFormTest, TheNoticeShowsThePageWithoutItsContainersAndCancelTurnsJoiningOff) {
  {
    TStoreKeyBlock key(Area(), true);
    SettingsStore->WriteInteger(QStringLiteral("SeamlessCondition"), 0);
  }
  {
    TPromptSeamlessForm notice(nullptr, &host);
    ASSERT_NE(notice.Page, nullptr);
    EXPECT_EQ(notice.Page->Tag, -1);
    EXPECT_TRUE(notice.Page->MainPageControl->tabBar()->isHidden());
    EXPECT_EQ(notice.Page->MainPageControl->tabText(0), QStringLiteral("알림"));
    for (QCheckBox* c : notice.Page->FileTypeChecks) {
      EXPECT_TRUE(c->isHidden());
      EXPECT_FALSE(c->isEnabled());
    }
    EXPECT_TRUE(notice.Page->Bevel1->isHidden());
    EXPECT_EQ(notice.Page->TntComboBox1->currentIndex(), 0);
    // Ignoring and cancelling both end with result 0, so only the stored condition tells them
    // apart: still 0 after this click, 3 after the cancel below.
    notice.IgnoreButton->click();
    EXPECT_EQ(notice.result(), 0);
  }
  EXPECT_EQ(Stored("SeamlessCondition"), 0) << "ignoring keeps asking";
  {
    TPromptSeamlessForm notice(nullptr, &host);
    notice.CancelButton->click();
    EXPECT_EQ(notice.result(), 0);
  }
  EXPECT_EQ(Stored("SeamlessCondition"), 3) << "cancelling never joins again";
  TPromptSeamlessForm notice(nullptr, &host);
  notice.OKButton->click();
  EXPECT_EQ(notice.result(), 1);
}

}  // namespace
