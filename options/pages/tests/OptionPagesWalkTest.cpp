// The options window walked through every node, as a user pressing Down would: each page saves
// its defaults as it is left, and no list stores a missing selection (-1).
#include "options/tests/ConfigTestSupport.h"
#include <QTreeWidget>
#include "foundation/options/OptionKeys.h"
#include "foundation/options/OptionVariables.h"
#include "foundation/settings/ZuvRegistry.h"
#include "foundation/settings/tests/SettingsTestSupport.h"
#include "integration/tests/XdgHome.h"
#include "options/ConfigForm.h"
#include "options/pages/OptionPages.h"
#include "platform/win32/registry/Registry.h"

namespace {

class OptionPagesWalkTest : public SettingsTest {
 protected:
  static void SetUpTestSuite() { EnsureWidgetApplication(); }
  void SetUp() override {
    SettingsTest::SetUp();
    CreateSettingsStore();
    InitializeOptionVariables();
    RegisterOptionPages();
  }
  TXdgHome FHome;  // the association page must not reach the user's desktop
};

}  // namespace

TEST_F(OptionPagesWalkTest, EveryNodeLeftStoresItsPageWithoutMissingSelections) {
  TTestConfigHost host;
  auto* form = new TConfigForm(nullptr, &host);
  form->show();
  int nodes = 0;
  for (; QTreeWidgetItem* node = form->NodeAt(nodes); ++nodes) form->TreeView4->setCurrentItem(node);
  EXPECT_EQ(nodes, 60);
  form->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

  TStoreKeyBlock key(OptionAreaPath(), false);
  ASSERT_TRUE(key.Open());
  QStringList names;
  SettingsStore->GetValueNames(names);
  // Pages with lists and checks of their own saved something.
  for (const char* stored : {"PlayScreenSize", "CaptionDrawMode", "CaptionLineNum", "TimeDisplay", "WindowWidth", "CtrlMenuAlpha"})
    EXPECT_TRUE(names.contains(QString::fromLatin1(stored))) << stored;
  for (const QString& name : names) {
    if (SettingsStore->GetDataType(name) == rdInteger) EXPECT_NE(SettingsStore->ReadInteger(name), -1) << name.toStdString();
  }
}
