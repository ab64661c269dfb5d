// The side web panel: before its page loads nothing opens it; an ordinary window grows and
// shrinks by the panel while the video keeps its size, and the user's close is remembered.
#include "foundation/options/OptionKeys.h"
#include "platform/vcl/VideoPanel.h"
#include "player/ui/playback/tests/PlaybackTestSupport.h"

namespace {
class SideWebPanelTest : public PlaybackTest {
 protected:
  static bool OffTimeStored() {
    TStoreKeyBlock identity(IdentityKeyPath());
    return identity.Open() && SettingsStore->ValueExists(QStringLiteral("WingsOffTime"));
  }
  static bool Open() { return MainForm->WingsPanelControl()->Visible(); }
};
}  // namespace

TEST_F(SideWebPanelTest, TheWindowGrowsByThePanelAndTheVideoKeepsItsSize) {
  MainForm->resize(400, 300);  // room for the panel on the 800-pixel test screen
  PumpFor(100);
  MainForm->CommandMessage(2361600, 0, false);  // not set up: nothing
  EXPECT_FALSE(Open());
  const int width = MainForm->width(), video = MainForm->MainPanel->width();
  MainForm->WingsInit(300);  // no stored state: it opens
  PumpFor(100);
  ASSERT_TRUE(Open());
  EXPECT_EQ(MainForm->width(), width + 300);
  EXPECT_EQ(MainForm->MainPanel->width(), video);
  EXPECT_FALSE(OffTimeStored());
  MainForm->CommandMessage(2361617, 0, false);  // "open" while open: nothing
  EXPECT_TRUE(Open());
  MainForm->CommandMessage(2361634, 0, false);  // close
  PumpFor(100);
  EXPECT_FALSE(Open());
  EXPECT_EQ(MainForm->width(), width);
  EXPECT_EQ(MainForm->MainPanel->width(), video);
  EXPECT_TRUE(OffTimeStored());
  MainForm->CommandMessage(2361600, 0, false);  // toggle: open again
  PumpFor(100);
  EXPECT_TRUE(Open());
  EXPECT_FALSE(OffTimeStored());
}

TEST_F(SideWebPanelTest, AStoredClosedStateStaysClosedAndInFullScreenTheVideoGivesRoom) {
  {
    TStoreKeyBlock identity(IdentityKeyPath());
    ASSERT_TRUE(identity.Open());
    SettingsStore->WriteBool(QStringLiteral("WingsState"), false);
  }
  MainForm->WingsInit(10);  // a page that reports 30 or less gets 380
  EXPECT_FALSE(Open());
  EXPECT_EQ(MainForm->FWingsWidth, 380);
  MainForm->MaxWindow(true);
  ASSERT_TRUE(WaitFor([] { return MainForm->IsFullScreen(); }, 3000));
  PumpFor(200);
  const int width = MainForm->width();
  MainForm->WingsBtnClick(nullptr);
  PumpFor(200);
  EXPECT_TRUE(Open());
  EXPECT_EQ(MainForm->width(), width);
  EXPECT_LE(MainForm->MainPanel->width(), width - 380);
  MainForm->RestoreWindow(false);
}
