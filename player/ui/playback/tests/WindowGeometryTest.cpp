// The window's size for a new video and for the idle state, within the monitor's work area.
#include <QScreen>
#include "platform/vcl/VideoPanel.h"
#include "player/ui/playback/tests/PlaybackTestSupport.h"

namespace {

QRect WorkArea() { return MainForm->screen()->availableGeometry(); }

TEST_F(PlaybackTest, AWindowLargerThanTheWorkAreaTakesItExactly) {
  MainForm->move(WorkArea().left() + 40, WorkArea().top() + 30);
  MainForm->SetWindowSize(WorkArea().width() * 3, WorkArea().height() * 3, false);
  EXPECT_EQ(MainForm->geometry(), WorkArea());
}

TEST_F(PlaybackTest, ANewVideoSizesTheWindowByThePlayScreenSize) {
  const struct {
    int setting;
    double factor;
  } cases[] = {{2, 1.0}, {5, 1.5}, {6, 2.0}};
  for (const auto& c : cases) {
    MainForm->FPlayScreenSize = c.setting;
    MainForm->move(WorkArea().topLeft());
    ASSERT_TRUE(OpenAndWait(Fixture("noisy-420.mkv"), 0, false, false));  // 320 x 240
    int mw = 0, mh = 0;
    MainForm->GetWindowMarginSize(mw, mh, true);
    const QSize video(MainForm->FVideoWidth, MainForm->FVideoHeight);
    ASSERT_GT(video.width(), 0);
    EXPECT_EQ(MainForm->size(), QSize(int(video.width() * c.factor) + mw, int(video.height() * c.factor) + mh)) << c.setting;
  }
}

TEST_F(PlaybackTest, TheIdleSizeFollowsTheSettings) {
  SetOption(QStringLiteral("FollowBkgnd"), 0);
  SetOption(QStringLiteral("WindowSizeRatio"), 50);
  int ww = 0, hh = 0;
  MainForm->GetBackScreenSize(true, ww, hh);
  EXPECT_EQ(QSize(ww, hh), QSize(400, 300));
}

}  // namespace

// Until the window lies inside a work area, each move lays it out again; once there, it stays so.
TEST_F(PlaybackTest, MovesLayTheWindowOutUntilItLiesInAWorkArea) {
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  MainForm->resize(300, 200);
  MainForm->FIsPosInDeskTop = false;
  MainForm->move(area.right() - 100, area.top() + 10);  // its right edge beyond the area's
  PumpFor(100);
  EXPECT_FALSE(MainForm->FIsPosInDeskTop);
  EXPECT_EQ(MainForm->size(), QSize(300, 200));
  MainForm->move(area.left() + 10, area.top() + 10);
  PumpFor(100);
  EXPECT_TRUE(MainForm->FIsPosInDeskTop);
  EXPECT_EQ(MainForm->size(), QSize(300, 200));
}

// In an ordinary window the picture keeps the video's shape inside the video area (the default
// aspect mode); without an aspect mode it fills the area.
TEST_F(PlaybackTest, TheVideoKeepsItsShapeInsideAWindowOfAnotherShape) {
  ASSERT_TRUE(OpenAndWait(Fixture("play-a.mp4"), 0, false, false));  // 320x240
  ASSERT_TRUE(WaitFor([&] { return Running(); }, 10000));
  MainForm->showNormal();
  MainForm->resize(800, 400);
  PumpFor(200);
  const QSize panel = MainForm->MainPanel->size();
  ASSERT_GT(panel.width(), panel.height() * 4 / 3);
  EXPECT_EQ(MainForm->FLastVideoHeight, panel.height());
  EXPECT_NEAR(MainForm->FLastVideoWidth, panel.height() * 4 / 3, 1);
  EXPECT_NEAR(MainForm->FLastVideoLeft, (panel.width() - MainForm->FLastVideoWidth) / 2, 1);
  MainForm->FPersistScreen = 0;
  MainForm->MainPanelResize();
  EXPECT_EQ(MainForm->FLastVideoWidth, panel.width());
  EXPECT_EQ(MainForm->FLastVideoLeft, 0);
}

// The close stores no place for a playlist window never shown: at the next start it opens beside
// the main window, not at the corner it was made at.
TEST_F(PlaybackTest, TheCloseStoresNoPlaceForAPlaylistNeverShown) {
  ASSERT_TRUE(PlayListForm->IsFirst) << "not shown yet";
  MainForm->close();
  ASSERT_TRUE(WaitFor([] { return !MainForm->isVisible(); }, 5000));
  EXPECT_EQ(Stored("PLLeftPos"), -12345);
  EXPECT_EQ(Stored("PLTopPos"), -12345);
  EXPECT_NE(Stored("PLWidthLen"), -12345) << "its size is kept";
}
