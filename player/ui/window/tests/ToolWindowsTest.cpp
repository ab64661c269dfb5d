// The playlist window and the control box from the main window's commands: shown skinned from
// the built-in skin, hidden or closed by the same command, and docked windows carried along.
#include "controls/SkinPanel.h"
#include "controls/StickyWindow.h"
#include "foundation/commands/ZuvConst.h"
#include "foundation/graphics/FastDIB.h"
#include "player/playback/tests/PlaybackTestSupport.h"
#include "playlist/window/ControlBoxForm.h"

namespace {

class ToolWindowsTest : public PlaybackTest {
 protected:
  void Skin(const char* command) {
    MainForm->ProcessSkinButtionMsg(GetSkinCommandId(QString::fromLatin1(command)), 0, nullptr);
    QCoreApplication::processEvents();
  }
};

}  // namespace

TEST_F(ToolWindowsTest, ThePlaylistCommandShowsTheSkinnedWindowAndHidesItAgain) {
  Skin("PlaylistViewCmd");
  ASSERT_TRUE(PlayListForm->isVisible());
  EXPECT_FALSE(PlayListForm->FSkinImg->Empty());
  EXPECT_EQ(PlayListForm->property("WindowClassName").toString(), QStringLiteral("Winamp PE"));
  // The frame's corner comes from the built-in skin's bitmap.
  EXPECT_EQ(PlayListForm->SkinImage->BackBmp().Width(), PlayListForm->width());
  EXPECT_TRUE(MainForm->MenuItem(QStringLiteral("PlayListMenu")) != nullptr);
  Skin("PlaylistViewCmd");
  EXPECT_FALSE(PlayListForm->isVisible());
}

TEST_F(ToolWindowsTest, TheControlBoxCommandCreatesAndClosesTheBox) {
  Skin("ControlBoxViewCmd");
  ASSERT_NE(ControlBoxForm, nullptr);
  EXPECT_TRUE(ControlBoxForm->isVisible());
  EXPECT_EQ(ControlBoxForm->property("WindowClassName").toString(), QStringLiteral("Winamp EQ"));
  EXPECT_FALSE(ControlBoxForm->FSkinImg->Empty());
  Skin("ControlBoxViewCmd");
  PumpFor(50);
  EXPECT_EQ(ControlBoxForm, nullptr);
}

TEST_F(ToolWindowsTest, MovingTheMainWindowCarriesThePlaylistDockedBelowIt) {
  Skin("PlaylistViewCmd");
  ASSERT_TRUE(PlayListForm->isVisible());
  const QRect main = MainForm->frameGeometry();
  PlayListForm->move(main.left() + 10, main.bottom() + 1);
  QCoreApplication::processEvents();
  MainForm->move(main.left() + 40, main.top() + 5);
  QCoreApplication::processEvents();
  EXPECT_EQ(PlayListForm->frameGeometry().topLeft(), QPoint(main.left() + 50, main.bottom() + 6));
}
