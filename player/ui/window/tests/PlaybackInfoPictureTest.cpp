// The playback information picture: the video format read off a playing graph, the output line
// of a bottom-up RGB header, and the picture placed on the overlay panel.
#include "foundation/language/MessageFormat.h"
#include "foundation/language/MessageTexts.h"
#include "player/ui/playback/tests/PlaybackTestSupport.h"
#include "player/ui/window/PlaybackInfoPicture.h"

TEST(PlaybackInfoLine, ABottomUpRgbHeader) {
  BITMAPINFOHEADER h{};
  h.biSize = sizeof(h);
  h.biWidth = 1920;
  h.biHeight = -1080;
  h.biBitCount = 32;
  EXPECT_EQ(PlaybackInfoOutputLine(h, QStringLiteral(", BitRate : Not supported")),
            FormatMessageText(OSDVideoOutStr, QStringLiteral("RGB32"), 1920, 1920, -1080,
                              QStringLiteral(", BitRate : Not supported")));
  h.biCompression = 0x34363248;  // "H264"
  EXPECT_TRUE(PlaybackInfoOutputLine(h, QString()).contains(QStringLiteral("H264")));
  EXPECT_EQ(VideoFormatOfGraph(nullptr, &h), 0);
}

namespace {
class PlaybackInfoPictureTest : public PlaybackTest {};
}  // namespace

TEST_F(PlaybackInfoPictureTest, TheFormatOfThePlayingVideoAndThePanelPicture) {
  SetOption(QStringLiteral("VideoRenderDevice"), 3);  // windowed: no presenter
  Play({Fixture("h264-aac.mp4")});
  ASSERT_TRUE(WaitFor([&] { return Running(); }, 15000));
  BITMAPINFOHEADER h{};
  EXPECT_EQ(MainForm->GetBitmapInfoHeader(&h), 400000);  // 25 frames a second
  EXPECT_EQ(std::abs(int(h.biWidth)), 96);
  EXPECT_EQ(std::abs(int(h.biHeight)), 64);
  // Without a presenter the picture goes to the overlay panel, each one replacing the last.
  ASSERT_EQ(MainForm->FSession.GetVMRAllocator(), nullptr);
  MainForm->FPlayInfoOn = true;
  MainForm->DrawPlaybackInfo();
  ASSERT_NE(MainForm->FOvrCaptionMap[3].get(), nullptr);
  EXPECT_GT(MainForm->FOvrCaptionMap[3]->Width(), 0);
  EXPECT_TRUE(MainForm->OverlayPanel && MainForm->OverlayPanel->isVisible());
  MainForm->DrawPlaybackInfo();
  EXPECT_NE(MainForm->FOvrCaptionMap[3].get(), nullptr);
  MainForm->FPlayInfoOn = false;
}
