// The enhanced renderer's two settings: with the system's presenter (16) the pictures reach the
// video panel through it; the stock renderer (15) draws into its facade's panel, which the main
// window places.
#include "PlaybackTestSupport.h"
#include "controls/CustomWindow.h"
#include "pipeline/dshowutil/GraphHelpers.h"
#include "platform/vcl/VideoPanel.h"
#include "platform/vcl/WidgetWindow.h"
#include "video/presenters/BaseAllocator.h"
#include "video/presenters/EVRControl.h"

TEST_F(PlaybackTest, TheEnhancedRendererPlaysWithTheSystemsPresenter) {
  SetOption(QStringLiteral("VideoRenderDevice"), 16);
  Play({Fixture("play-a.mp4")});
  ASSERT_TRUE(WaitFor([&] { return Running(); }, 10000));
  EXPECT_EQ(MainForm->FSession.FRendererName, QStringLiteral("Enhanced Video Renderer(C/A)"));
  ASSERT_TRUE(MainForm->FSession.FMediaAllocator);
  EXPECT_EQ(PresenterClassName(MainForm->FSession.FMediaAllocator.get()), QStringLiteral("TEVRCustomAllocator"));
  // The two-second medium shows its pictures at their times before it ends.
  std::uint32_t drawn = 0;
  WaitFor([&] {
    if (MainForm->FSession.FMediaAllocator) drawn = std::max(drawn, MainForm->FSession.FMediaAllocator->FramesDrawn());
    return drawn >= 40;
  }, 10000);
  EXPECT_GE(drawn, 40u);
  EXPECT_FALSE(MainForm->MainPanel->Target()->LastPicture().isNull());
}

TEST_F(PlaybackTest, TheStockEnhancedRendererDrawsIntoItsFacadesPanel) {
  SetOption(QStringLiteral("VideoRenderDevice"), 15);
  Play({Fixture("play-a.mp4")});
  ASSERT_TRUE(WaitFor([&] { return Running(); }, 10000));
  EXPECT_EQ(MainForm->FSession.FRendererName, QStringLiteral("Enhanced Video Renderer"));
  ASSERT_TRUE(MainForm->FSession.FMediaEVRControl);
  TEVRControl* facade = MainForm->FSession.FMediaEVRControl.get();
  EXPECT_EQ(MainForm->FSession.GetBasicVideo().Get(), static_cast<IBasicVideo*>(static_cast<IBasicVideo2*>(facade)));
  EXPECT_EQ(MainForm->FSession.FMediaVideoWindow.Get(), static_cast<IVideoWindow*>(facade));
  LONG w = 0, h = 0;
  EXPECT_EQ(facade->GetVideoSize(&w, &h), S_OK);
  EXPECT_EQ(w, 320);
  EXPECT_EQ(h, 240);
  // The main window placed the video: the panel, inside the video panel, is the renderer's
  // window, and the renderer draws over all of it.
  EXPECT_EQ(facade->Panel()->parentWidget(), static_cast<QWidget*>(MainForm->MainPanel));
  QRect placed = facade->Panel()->geometry();
  EXPECT_FALSE(placed.isEmpty());
  auto evr = QueryAs<IMFGetService>(FindVideoRenderer(MainForm->FSession.FMediaGraphBuilder.Get()).Get());
  ASSERT_TRUE(evr);
  ComPtr<IMFVideoDisplayControl> vdc;
  ASSERT_EQ(evr->GetService(MR_VIDEO_RENDER_SERVICE, IMFVideoDisplayControl::iid,
                            reinterpret_cast<void**>(vdc.ReleaseAndGetAddressOf())),
            S_OK);
  HWND window = 0;
  vdc->GetVideoWindow(&window);
  EXPECT_EQ(WindowWidget(window), static_cast<QWidget*>(facade->Panel()));
  MFVideoNormalizedRect src{};
  RECT dst{};
  vdc->GetVideoPosition(&src, &dst);
  EXPECT_EQ(QRect(QPoint(0, 0), QSize(dst.right, dst.bottom)), QRect(QPoint(0, 0), placed.size()));
}

// Pausing, seeking while paused and resuming while the streaming thread waits for room in the
// presenter's full mixer: none of them may wait for that thread, and the pictures go on.
TEST_F(PlaybackTest, TheSystemsPresenterPausesSeeksAndResumesWithAFullMixer) {
  SetOption(QStringLiteral("VideoRenderDevice"), 16);
  Play({Fixture("play-a.mp4")});
  ASSERT_TRUE(WaitFor([&] { return Running() && MainForm->FSession.FMediaAllocator; }, 10000));
  TBaseAllocator* presenter = MainForm->FSession.FMediaAllocator.get();
  for (int round = 0; round < 8; ++round) {
    ASSERT_TRUE(WaitFor([&] { return presenter->FramesDrawn() >= 5; }, 10000));
    MainForm->PauseMedia();
    ASSERT_TRUE(WaitFor([&] { return MainForm->FSession.IsPausedMedia(); }, 10000));
    MainForm->FSession.MediaSeek(LONGLONG(round % 4) * 3000000, 0);
    MainForm->ResumeMedia();
    const std::uint32_t before = presenter->FramesDrawn();
    EXPECT_TRUE(WaitFor([&] { return presenter->FramesDrawn() >= before + 5; }, 10000)) << "round " << round;
  }
}
