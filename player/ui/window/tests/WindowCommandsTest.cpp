// The remote-control command ids of outside tools on a playing main window.
#include "controls/SkinButton.h"
#include "foundation/commands/ZuvConst.h"
#include "platform/win32/messages/WindowMessages.h"
#include "player/ui/playback/tests/PlaybackTestSupport.h"

namespace {
class WindowCommandsTest : public PlaybackTest {
 protected:
  void Command(int id) {
    PostMessage(MainForm->Handle(), WM_COMMAND, WPARAM(id), 0);
    PumpFor(100);
  }
  LRESULT State() { return MainForm->CommandMessage(0x220002, 0, false); }
};
}  // namespace

TEST_F(WindowCommandsTest, PlayPauseStopAndVolume) {
  Play({Fixture("h264-aac.mp4")});
  ASSERT_TRUE(WaitFor([&] { return Running(); }, 15000));
  Command(40154);  // while playing: nothing
  EXPECT_TRUE(Running());
  // The built-in skin shows pause while playing and play while paused, in one place.
  auto shown = [](const char* command) {
    for (TSkinButton* b : MainForm->FSkinButtonList)
      if (b->Tag == GetSkinCommandId(QString::fromLatin1(command))) return b->Visible();
    return false;
  };
  PumpFor(600);
  EXPECT_TRUE(shown("PlayPausePlayCmd"));
  EXPECT_FALSE(shown("PlayPlayPauseCmd"));
  Command(40046);
  EXPECT_TRUE(WaitFor([&] { return State() == 2; }, 3000)) << "paused";
  PumpFor(600);
  EXPECT_FALSE(shown("PlayPausePlayCmd"));
  EXPECT_TRUE(shown("PlayPlayPauseCmd"));
  Command(40046);
  EXPECT_TRUE(WaitFor([&] { return State() == 3; }, 3000)) << "running";
  const int volume = VolumeLevel;
  Command(40059);
  EXPECT_LT(VolumeLevel, volume);
  Command(40058);
  EXPECT_EQ(VolumeLevel, volume);
  // A notification code in the high word names no command.
  PostMessage(MainForm->Handle(), WM_COMMAND, WPARAM(1 << 16 | 40047), 0);
  PumpFor(100);
  EXPECT_TRUE(Running());
  Command(40047);
  EXPECT_TRUE(WaitFor([&] { return !MainForm->IsPlayPauseMedia(); }, 3000)) << "stopped";
  Command(40154);  // nothing playing: the list plays again
  EXPECT_TRUE(WaitFor([&] { return Running(); }, 15000));
}
