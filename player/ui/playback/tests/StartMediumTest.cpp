// What a start does beside the picture: spoken titles, messages and subtitles, the Ogg video
// flag, the renderer window's cursor and the values a teardown keeps.
#include <QLabel>
#include <QTemporaryDir>
#include "PlaybackTestSupport.h"
#include "platform/speech/SpeechVoices.h"
#include "platform/vcl/VideoPanel.h"

namespace {

struct TSpoken {
  QStringList texts;
  QString voice;
  int rate = 0, volume = -1;
};

class TRecordingVoice : public ISpeechVoice {
 public:
  explicit TRecordingVoice(TSpoken& log) : FLog(log) {}
  void SetVoice(const TVoiceTokenPtr& token) override { FLog.voice = token ? token->Id : QString(); }
  void SetRate(int rate) override { FLog.rate = rate; }
  void SetVolume(int volume) override { FLog.volume = volume; }
  void SpeakAsync(const QString& text) override { FLog.texts << text; }

 private:
  TSpoken& FLog;
};

class SpeakingPlaybackTest : public PlaybackTest {
 protected:
  void SetUp() override {
    TSpeechEngine engine;
    engine.Enumerate = [](std::vector<TVoiceTokenPtr>& voices) {
      for (const char* id : {"en", "ko"})
        voices.push_back(std::make_shared<TVoiceToken>(TVoiceToken{QString::fromLatin1(id), QString::fromLatin1(id)}));
      return true;
    };
    engine.CreateVoice = [this] { return std::make_unique<TRecordingVoice>(FSpoken); };
    SetSpeechEngine(engine);
    PlaybackTest::SetUp();
  }
  void TearDown() override {
    PlaybackTest::TearDown();
    SetSpeechEngine({});
    TTSUsingTitle = TTSUsingMessage = TTSUsingSubtitle = false;
    TTSVoiceIndex = TTSVoiceRate = 0;
    TTSVoiceVolume = 100;
  }
  TSpoken FSpoken;
};

}  // namespace

TEST_F(SpeakingPlaybackTest, TitlesMessagesAndSubtitlesAreSpokenWithTheChosenVoice) {
  TTSUsingTitle = true;
  TTSVoiceIndex = 1;
  TTSVoiceRate = -3;
  TTSVoiceVolume = 40;
  const QString file = Fixture("play-a.mp4");
  Play({file});
  ASSERT_TRUE(WaitFor([&] { return Running(); }, 10000));
  ASSERT_FALSE(FSpoken.texts.isEmpty());
  EXPECT_EQ(FSpoken.texts.first(), QStringLiteral("play-a.mp4"));
  EXPECT_EQ(FSpoken.voice, QStringLiteral("ko"));
  EXPECT_EQ(FSpoken.rate, -3);
  EXPECT_EQ(FSpoken.volume, 40);

  // A subtitle slot never says its last line again; messages (channel 3) always speak. The
  // medium's own caption reading is held so that it puts no empty line in between.
  MainForm->FSession.FCaptionReading = false;
  PumpFor(100);
  FSpoken.texts.clear();
  TTSUsingMessage = TTSUsingSubtitle = true;
  MainForm->LocalTextEffect(QStringLiteral("Volume 50%"), false, false);
  MainForm->LocalTextEffect(QStringLiteral("Volume 50%"), false, false);
  const TCaptionStyleList styles;
  for (const char* line : {"first\r\nline", "first\r\nline", "second"})
    MainForm->FSession.PutCaption(0, QString::fromUtf8(line), 0, styles, {}, {}, nullptr);
  PumpFor(200);
  EXPECT_EQ(FSpoken.texts, (QStringList{"Volume 50%", "Volume 50%", "first line", "second"}));
}

TEST_F(PlaybackTest, AnOggFileIsMarkedByWhetherItHoldsVideo) {
  Play({Fixture("theora-vorbis.ogv")});
  ASSERT_TRUE(WaitFor([&] { return Running(); }, 10000));
  EXPECT_TRUE(MainForm->FSession.FIsOGGHaveVideo);
  Play({Fixture("comments.ogg")});
  ASSERT_TRUE(WaitFor([&] { return Running() && MainForm->FSession.FCurrentMediaFile.endsWith("comments.ogg"); }, 10000));
  EXPECT_FALSE(MainForm->FSession.FIsOGGHaveVideo);
}

// A windowed renderer's window shows the video panel's cursor (the hidden one in full screen).
TEST_F(PlaybackTest, TheRendererWindowFollowsThePanelCursorWhileTheMediumPlays) {
  SetOption(QStringLiteral("VideoRenderDevice"), 3);
  Play({Fixture("play-a.mp4")});
  ASSERT_TRUE(WaitFor([&] { return Running() && MainForm->FOldWndHan; }, 10000));
  QWidget* window = MainForm->FOldWndHan;
  EXPECT_EQ(window->parentWidget(), static_cast<QWidget*>(MainForm->MainPanel));
  // As when the player hides a still pointer: a move over the panel (one the platform makes up
  // when a widget under the pointer changes, wherever an earlier test left it) then keeps the
  // panel's cursor instead of showing the arrow again.
  MainForm->FIsHideMouse = true;
  MainForm->MainPanel->setCursor(Qt::BlankCursor);
  PumpFor(100);
  EXPECT_EQ(window->cursor().shape(), Qt::BlankCursor);
  MainForm->MainPanel->setCursor(Qt::ArrowCursor);
  PumpFor(100);
  EXPECT_EQ(window->cursor().shape(), Qt::ArrowCursor);
  MainForm->ClearInterface();
  EXPECT_FALSE(MainForm->FOldWndProc);
}

TEST_F(PlaybackTest, TheTeardownKeepsTheEqualiserBands) {
  Play({Fixture("play-a.mp4")});
  ASSERT_TRUE(WaitFor([&] { return Running(); }, 10000));
  const float saved[2] = {EqualizerBands[0], EqualizerBands[9]};
  EqualizerBands[0] = 35.4f;
  EqualizerBands[9] = -120.6f;
  MainForm->ClearInterface();
  TOptionAreaKey key;
  ASSERT_TRUE(key.Open());
  EXPECT_EQ(key.Integer(QStringLiteral("EqFreq80"), 0), 35);
  EXPECT_EQ(key.Integer(QStringLiteral("EqFreq16000"), 0), -121);
  EqualizerBands[0] = saved[0];
  EqualizerBands[9] = saved[1];
}

// The skip-start setting starts a medium without a resume value a number of seconds in: at the
// key frame before that point (here one a second), or at the point itself without key frames.
TEST_F(PlaybackTest, TheSkipStartSettingStartsTheMediumThatFarIn) {
  SetOption(QStringLiteral("SkipStarModet"), 1);
  SetOption(QStringLiteral("SkipStartPos"), 2);
  Play({Fixture("gop25.mp4")});
  ASSERT_TRUE(WaitFor([&] { return Running(); }, 10000));
  const std::int64_t second = 10000000;
  EXPECT_GE(MainForm->FSession.GetMediaCurrentTime(), 1 * second);
  EXPECT_LT(MainForm->FSession.GetMediaCurrentTime(), 2 * second);

  SetOption(QStringLiteral("UseDirKeyFrame"), 0);
  SetOption(QStringLiteral("UseAVIKeyFrame"), 0);
  SetOption(QStringLiteral("SkipStartPos"), 3);
  Play({Fixture("gop25.mp4")});
  ASSERT_TRUE(WaitFor([&] { return Running(); }, 10000));
  EXPECT_GE(MainForm->FSession.GetMediaCurrentTime(), 3 * second);
}

// The seek bar's preview: the panel takes the video's shape at the preview height, and the
// picture of the position under the pointer comes from the decoder's own reading position.
TEST_F(PlaybackTest, TheSeekBarPreviewShowsThePictureOfThePositionUnderThePointer) {
  ShowThumbnail = true;
  ShowThumbnailHeight = 120;
  Play({Fixture("play-a.mp4")});  // 320x240
  ASSERT_TRUE(WaitFor([&] { return Running(); }, 10000));
  EXPECT_EQ(MainForm->SliderThumbnailPanelTag, 1);
  EXPECT_EQ(MainForm->SliderThumbnailPanel->size(), QSize(160 + 4, 120 + 4));
  MainForm->FSliderThumbnailTime = 10;  // tenths of a second
  MainForm->ShowSliderThumbnail();
  EXPECT_TRUE(MainForm->FSliderThumbnailCreated);
  ASSERT_NE(MainForm->SliderThumbnailImage, nullptr);
  EXPECT_EQ(MainForm->SliderThumbnailImage->pixmap().size(), QSize(320, 240));
  MainForm->ClearInterface();
  EXPECT_EQ(MainForm->SliderThumbnailPanelTag, 0);
  ShowThumbnail = false;
}
