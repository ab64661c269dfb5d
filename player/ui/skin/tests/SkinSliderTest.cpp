// The main window's skin sliders and track bars on a real main window: drags of volume and
// balance, seeking at the release, and every track-bar kind applying and storing its value.
#include "controls/SkinSlider.h"
#include "foundation/options/OptionHelpers.h"
#include "platform/audio/AudioMixer.h"
#include "player/ui/playback/tests/PlaybackTestSupport.h"

namespace {

class TMixerRecorder : public IAudioMixer {
 public:
  bool SetLineVolume(TMixerLine line, int value) override {
    log << QStringLiteral("%1=%2").arg(int(line)).arg(value);
    return line == TMixerLine::Master || line == TMixerLine::WaveOut;
  }
  QStringList log;
};

class SkinSliderTest : public PlaybackTest {
 protected:
  void SetUp() override {
    PlaybackTest::SetUp();
    if (IsSkipped()) return;
    FSlider = std::make_unique<TSkinSlider>(nullptr);
    FSlider->SetBounds(0, 0, 200, 20);
    SetAudioMixer(&Mixer);
  }
  void TearDown() override {
    SetAudioMixer(nullptr);
    FSlider.reset();
    VolumeLevel = 100;
    AudioPitch = 1000;
    PictureProperty = false;
    LumOffset = 0;
    for (float& b : EqualizerBands) b = 0;
    PlaybackTest::TearDown();
  }
  TSkinSlider& Slider(int kind, int max = 100, int position = 0) {
    FSlider->Tag = kind;
    FSlider->Max = max;
    FSlider->SetPosition(position);
    FSlider->Hint.clear();
    return *FSlider;
  }
  int SeekMessages() const {
    int n = 0;
    for (const QString& c : MainForm->ReceivedCalls) n += c.startsWith(QStringLiteral("Message 탐색:"));
    return n;
  }
  std::unique_ptr<TSkinSlider> FSlider;
  TMixerRecorder Mixer;
};

}  // namespace


TEST_F(SkinSliderTest, VolumeAndBalanceFollowADragOnly) {
  TSkinSlider& volume = Slider(1, 100, 20);
  MainForm->SkinSliderMouseMove(&volume, 10);  // no button: nothing
  EXPECT_EQ(VolumeLevel, 100);
  MainForm->SkinSliderMouseDown(&volume, mbLeft);
  EXPECT_TRUE(volume.Tag & 0x100000);
  MainForm->SkinSliderMouseMove(&volume, 40);
  EXPECT_EQ(VolumeLevel, 20);
  EXPECT_EQ(volume.Hint, QStringLiteral("Volume: 20%"));
  MainForm->SkinSliderMouseUp(&volume, mbLeft, 40);
  EXPECT_EQ(volume.Tag, 1);
  EXPECT_TRUE(volume.Hint.isEmpty());
  TSkinSlider& balance = Slider(2, 100, 80);
  MainForm->SkinSliderMouseDown(&balance, mbLeft);
  MainForm->SkinSliderMouseMove(&balance, 160);
  EXPECT_EQ(MainForm->FAudioBalance, 80);
  EXPECT_EQ(balance.Hint, QStringLiteral("Balance: -30%"));
  // A right press sets no drag flag; its release only clears the tip.
  MainForm->SkinSliderMouseUp(&balance, mbLeft, 160);
  MainForm->SkinSliderMouseDown(&balance, mbRight);
  EXPECT_EQ(balance.Tag, 2);
}

TEST_F(SkinSliderTest, AClickOnTheSeekBarSeeksOnceAtTheRelease) {
  UseMouseDirMove = false;
  UseAVIKeyFrame = false;
  TSkinSlider& bar = Slider(0, 1000);
  const int before = SeekMessages();
  MainForm->SkinSliderMouseDown(&bar, mbLeft);
  EXPECT_EQ(SeekMessages(), before);
  MainForm->SkinSliderMouseMove(&bar, 150);  // a drag without live seeking only shows the time
  EXPECT_EQ(SeekMessages(), before);
  MainForm->SkinSliderMouseUp(&bar, mbLeft, 150);
  EXPECT_EQ(SeekMessages(), before + 1);
  EXPECT_TRUE(MainForm->ReceivedCalls.last().contains(QStringLiteral("01분 15초")) ||
              MainForm->ReceivedCalls.join(u'\n').contains(QStringLiteral("01분 15초")));
  // Live seeking seeks during the drag and not again at the same place.
  UseMouseDirMove = true;
  MainForm->SkinSliderMouseDown(&bar, mbLeft);
  MainForm->SkinSliderMouseMove(&bar, 100);
  EXPECT_EQ(SeekMessages(), before + 2);
  UseMouseDirMove = false;
  UseAVIKeyFrame = true;
}

TEST_F(SkinSliderTest, TrackBarsApplyAndStoreTheirValues) {
  struct TCase {
    int tag, position;
    const char* tip;
  } cases[] = {{0x105, -35, "-3.5dB"}, {23, 5, "0.5%"}, {4, 1500, "150.0%"}, {19, 64, "125.0%"}, {2, 30, "Balance: 20%"}};
  for (const TCase& c : cases) {
    TSkinSlider& t = Slider(c.tag, 4000, 0);
    t.Min = -4000;
    t.SetPosition(c.position);
    MainForm->SkinSliderChange(&t);
    EXPECT_EQ(t.Hint, QString::fromUtf8(c.tip)) << c.tag;
  }
  EXPECT_EQ(EqualizerBands[0], -35.0f);
  EXPECT_EQ(AudioPitch, 5);  // no lower bound here
  EXPECT_EQ(AudioAmp, 1500);
  EXPECT_TRUE(PictureProperty);
  EXPECT_EQ(LumOffset, 64);
  EXPECT_EQ(Stored("LumOffset"), 64);
  // A mixer source the card lacks sets the master volume.
  TSkinSlider& cd = Slider(26, 100, 50);
  MainForm->SkinSliderChange(&cd);
  EXPECT_EQ(Mixer.log, (QStringList{QStringLiteral("2=32768"), QStringLiteral("0=32768")}));
  EXPECT_EQ(cd.Hint, QStringLiteral("CD In: 50%"));
  Mixer.log.clear();
  TSkinSlider& wave = Slider(25, 100, 100);
  MainForm->SkinSliderChange(&wave);
  EXPECT_EQ(Mixer.log, QStringList{QStringLiteral("1=65535")});
}
