// Skins loaded into a real main window: the built-in skin, packages made by the test, folder
// skins, and damaged ones.
#include <QDir>
#include <QFile>
#include "controls/SkinButton.h"
#include "controls/SkinLabel.h"
#include "controls/SkinPanel.h"
#include "controls/SkinSlider.h"
#include "foundation/language/MessageTexts.h"
#include "platform/win32/Program.h"
#include "player/playback/tests/PlaybackTestSupport.h"
#include "player/ui/skin/SkinNames.h"

[[maybe_unused]] static auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new TPlaybackEnvironment);

namespace {

class SkinLoadingTest : public PlaybackTest {};

}  // namespace

TEST_F(SkinLoadingTest, TheBuiltInSkinBuildsItsControls) {
  MainForm->resize(640, 400);
  PumpFor(100);
  ASSERT_EQ(MainForm->FPublicSkinName, DefaultSkin);
  ASSERT_EQ(MainForm->FSkinPanelList.size(), 2u);
  const TSkinPanel* top = MainForm->FSkinPanelList[0];
  const TSkinPanel* bottom = MainForm->FSkinPanelList[1];
  EXPECT_TRUE(top->Visible());
  EXPECT_EQ(top->Align(), alTop);
  EXPECT_EQ(top->Top(), 0);
  EXPECT_EQ(top->Width(), 640);
  EXPECT_EQ(bottom->Top() + bottom->Height(), 400);
  EXPECT_EQ(MainForm->FVideoHost->Top(), top->Height());
  EXPECT_EQ(MainForm->FVideoHost->Height(), 400 - top->Height() - bottom->Height());
  EXPECT_GE(MainForm->FSkinButtonList.size(), 9u);
  EXPECT_EQ(MainForm->FSkinSliderList.size(), 2u);
}
