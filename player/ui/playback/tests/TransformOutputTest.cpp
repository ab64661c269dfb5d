// The transform's own outputs: DirectDraw (value 6) shows the pictures in the video panel and
// pauses on its last picture, repainting it; Direct3D 8 (value 13) and Direct3D 7 (value 9, and the
// VMR-7 in renderless mode, value 4) show them through their presenters.
#include "PlaybackTestSupport.h"
#include "platform/vcl/VideoPanel.h"
#include "video/presenters/BaseAllocator.h"
#include "video/presenters/DirectDrawOverlay.h"
#include "video/transform/VideoTransform.h"

TEST_F(PlaybackTest, TheDirectDrawOutputShowsAndPausesOnItsLastPicture) {
  SetOption(QStringLiteral("VideoRenderDevice"), 6);
  Play({Fixture("play-a.mp4")});
  ASSERT_TRUE(WaitFor([&] { return Running() && MainForm->FSession.FMediaVideoTrans; }, 10000));
  TVideoTransform* t = MainForm->FSession.FMediaVideoTrans;
  ASSERT_TRUE(t->FDirectDraw);
  EXPECT_FALSE(t->FDirectDraw->IsOverlay());
  EXPECT_FALSE(MainForm->FSession.FDirectDrawOverlay);
  EXPECT_FALSE(MainForm->FSession.FMediaAllocator);
  ASSERT_TRUE(WaitFor([&] { return !MainForm->MainPanel->Target()->LastPicture().isNull(); }, 10000));
  MainForm->PauseMedia();
  ASSERT_TRUE(WaitFor([&] { return MainForm->FSession.IsPausedMedia(); }, 10000));
  // Repainted while paused.
  const qint64 before = MainForm->MainPanel->Target()->LastPicture().cacheKey();
  EXPECT_TRUE(WaitFor([&] { return MainForm->MainPanel->Target()->LastPicture().cacheKey() != before; }, 5000));
  MainForm->ResumeMedia();
  EXPECT_TRUE(WaitFor([&] { return Running(); }, 10000));
}

class PresenterOutputTest : public PlaybackTest {
 protected:
  // Plays with one renderer value and expects that presenter to draw the frames into the panel.
  void ExpectShownThrough(int value, const char* presenter) {
    SetOption(QStringLiteral("VideoRenderDevice"), value);
    Play({Fixture("play-a.mp4")});
    ASSERT_TRUE(WaitFor([&] { return Running() && MainForm->FSession.FMediaAllocator; }, 10000));
    EXPECT_EQ(PresenterClassName(MainForm->FSession.FMediaAllocator.get()), QLatin1String(presenter));
    std::uint32_t drawn = 0;
    WaitFor([&] {
      if (MainForm->FSession.FMediaAllocator) drawn = std::max(drawn, MainForm->FSession.FMediaAllocator->FramesDrawn());
      return drawn >= 10;
    }, 10000);
    EXPECT_GE(drawn, 10u);
    EXPECT_FALSE(MainForm->MainPanel->Target()->LastPicture().isNull());
  }
};

TEST_F(PresenterOutputTest, Direct3D8) { ExpectShownThrough(13, "TAllocator8"); }
TEST_F(PresenterOutputTest, Direct3D7) { ExpectShownThrough(9, "TAllocator7"); }
TEST_F(PresenterOutputTest, RenderlessVMR7) { ExpectShownThrough(4, "TAllocator7"); }
