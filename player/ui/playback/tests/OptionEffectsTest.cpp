// What the options pages switch on reaches the sound that plays: the test gain plug-in halves
// it while its module is on, and the saved list brings it back at the next start; the equaliser
// page's bar lifts its band.
#include <QComboBox>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cmath>
#include "foundation/options/OptionKeys.h"
#include "foundation/options/OptionVariables.h"
#include "foundation/settings/SettingsStore.h"
#include "options/ConfigForm.h"
#include "options/pages/ConfigEqulizerForm.h"
#include "player/PlayerOptionWindows.h"
#include "player/ui/playback/tests/PlaybackTestSupport.h"
#include "subtitles/SmiAnalysis.h"

namespace {

// The RMS of the left channel over the frames from..to of a 16-bit stereo WAVE file.
double RmsOf(const QString& wav, qsizetype from, qsizetype to) {
  QFile f(wav);
  // A file that can't be opened, has no data chunk or holds no frame in the range gives 0. That is
  // why the tests assert a level above 1000 before they divide by it.
  if (!f.open(QIODevice::ReadOnly)) return 0;
  const QByteArray b = f.readAll();
  const qsizetype data = b.indexOf("data");
  if (data < 0) return 0;
  // The samples start 8 bytes past the tag: four for "data" itself and four for the chunk's size.
  // A frame is two 16-bit samples, 4 bytes, and the count comes from the file's length, not from
  // the size field.
  const auto* s = reinterpret_cast<const std::int16_t*>(b.constData() + data + 8);
  const qsizetype frames = (b.size() - data - 8) / 4;
  double sum = 0;
  qsizetype n = 0;
  // Index 2 * i picks the left sample of each pair. The end is clipped to the frames there are, so
  // a recording that is too short is averaged over what it has.
  for (qsizetype i = from; i < std::min(to, frames); ++i, ++n) sum += double(s[2 * i]) * s[2 * i];
  return n ? std::sqrt(sum / double(n)) : 0;
}

class OptionEffectsTest : public PlaybackTest {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp skips the test body, but TearDown still runs.
    PlaybackTest::SetUp();
    ASSERT_TRUE(dir.isValid());
    tone = dir.filePath(QStringLiteral("tone.wav"));
    QProcess ffmpeg;
    // Two seconds of a 1 kHz sine at 48000 frames a second, 96000 stereo frames in all. The
    // windows given to RmsOf count in these frames.
    ffmpeg.start(QStringLiteral("ffmpeg"), {"-v", "error", "-y", "-f", "lavfi", "-i", "sine=f=1000:d=2:r=48000", "-ac", "2",
                                            "-c:a", "pcm_s16le", tone});
    ASSERT_TRUE(ffmpeg.waitForFinished(60000));
    qputenv("ZUV_AUDIO_SINK", "wav");
    for (const char* name : {"AudioUseAutoGain_2", "Audio3DEffect", "UseEqulizer"}) SetOption(QString::fromLatin1(name), 0);
    // The effects are switched off both by option name and in the variables, so the first run of a
    // test gives an unaltered level to compare with.
    AudioUseAutoGain_2 = false;
    Audio3DEffect = false;
    UseEqulizer = false;
  }
  void TearDown() override {
    // The environment belongs to the whole process, so values left here would reach the tests that
    // follow.
    qunsetenv("ZUV_AUDIO_SINK");
    qunsetenv("ZUV_AUDIO_WAV_FILE");
    MainForm->AudioPlugInList.FreeAll();
    PlaybackTest::TearDown();
  }
  // Plays the tone to its end into a file of its own and measures the middle second: frames 24000
  // to 72000 are 0.5 s to 1.5 s, which keeps the start and the end out. Each call in a test needs
  // a new name.
  double PlayedRms(const char* name) {
    const QString out = dir.filePath(QString::fromLatin1(name));
    qputenv("ZUV_AUDIO_WAV_FILE", out.toLocal8Bit());
    Play({tone});
    // The start has to be seen first; without this wait, the wait for the end could succeed before
    // anything has played.
    EXPECT_TRUE(WaitFor([&] { return Running(); }, 15000));
    EXPECT_TRUE(WaitFor([&] { return !Running(); }, 30000));
    // The recording is read only after the close and a short run of the event loop, since RmsOf
    // takes the file as long as it finds it.
    MainForm->MenuItem(QStringLiteral("CloseMenu"))->Click();
    PumpFor(200);
    return RmsOf(out, 24000, 72000);
  }
  QTemporaryDir dir;
  QString tone;
};

TEST_F(OptionEffectsTest, TheGainPlugInHalvesWhatPlaysWhileItsModuleIsOnAndComesBackAtTheNextStart) {
  const QString gain = QStringLiteral(ZUV_TEST_DSP_FOLDER "/dsp_gain.so");
  const double plain = PlayedRms("plain.wav");
  ASSERT_GT(plain, 1000);
  TDSPPlugInList& list = MainForm->AudioPlugInList;
  ASSERT_EQ(list.Add(gain), 0);
  list.Enable(gain, 0, true);
  EXPECT_NEAR(PlayedRms("half.wav") / plain, 0.5, 0.015);
  // The list is saved while the module is on and switched off only afterwards. The last check
  // depends on that order: a list saved later would bring the module back disabled, and the ratio
  // would be 1.0 instead of 0.5.
  list.Save(OptionAreaPath() + QStringLiteral("\\BaseAudioPlugInList"));
  list.Enable(gain, 0, false);
  EXPECT_NEAR(PlayedRms("off.wav") / plain, 1.0, 0.03);
  // The next start reads the saved list.
  list.FreeAll();
  // With the list emptied before, a count of one shows that the entry came from the store. The
  // loader takes the bare list name, while Save took the whole path.
  TPlayerOptionWindows().LoadAudioPlugIn(QStringLiteral("BaseAudioPlugInList"));
  ASSERT_EQ(list.Count(), 1);
  EXPECT_NEAR(PlayedRms("again.wav") / plain, 0.5, 0.015);
}

TEST_F(OptionEffectsTest, TheEqualiserPagesOneKilohertzBarRaisesAPlayingToneByItsDecibels) {
  const double plain = PlayedRms("flat.wav");
  ASSERT_GT(plain, 1000);
  TConfigEqulizerForm page(nullptr, nullptr);
  page.show();
  page.CheckBox49->click();
  // The bar runs upside down in tenths of a decibel, so -35 is +3.5 dB, an amplitude about 1.5
  // times as large.
  page.Bars[4]->setValue(-35);  // 1K: +3.5 dB
  ASSERT_TRUE(UseEqulizer);
  const double raised = PlayedRms("raised.wav");
  EXPECT_NEAR(20 * std::log10(raised / plain), 3.5, 0.5);
}

TEST_F(OptionEffectsTest, MovingAnEqualiserBarWhilePlayingChangesTheSoundAtOnce) {
  const QString longTone = dir.filePath(QStringLiteral("long.wav"));
  QProcess ffmpeg;
  ffmpeg.start(QStringLiteral("ffmpeg"), {"-v", "error", "-y", "-f", "lavfi", "-i", "sine=f=1000:d=4:r=48000", "-ac", "2",
                                          "-c:a", "pcm_s16le", longTone});
  ASSERT_TRUE(ffmpeg.waitForFinished(60000));
  TConfigEqulizerForm page(nullptr, nullptr);
  page.show();
  page.CheckBox49->click();
  // The equaliser is already on and flat when playing starts, so the later rise can only come from
  // the moved bar.
  page.Bars[4]->setValue(0);
  ASSERT_TRUE(UseEqulizer);
  const QString out = dir.filePath(QStringLiteral("moved.wav"));
  qputenv("ZUV_AUDIO_WAV_FILE", out.toLocal8Bit());
  Play({longTone});
  ASSERT_TRUE(WaitFor([&] { return Running(); }, 15000));
  PumpFor(1000);
  page.Bars[4]->setValue(-60);  // 1K: +6 dB, without reopening
  EXPECT_TRUE(WaitFor([&] { return !Running(); }, 30000));
  MainForm->MenuItem(QStringLiteral("CloseMenu"))->Click();
  PumpFor(200);
  // The bar moves about 1 s in, near frame 48000. The first window, 0.25 s to 0.75 s, ends before
  // that; the second, 3.0 s to 3.75 s, starts well after it and stops before the 4 s tone ends. +6
  // dB is about twice the amplitude.
  const double before = RmsOf(out, 12000, 36000), after = RmsOf(out, 144000, 180000);
  ASSERT_GT(before, 1000);
  EXPECT_NEAR(20 * std::log10(after / before), 6.0, 0.7);
}

}  // namespace

// What the option loader hands the windows: the preferred subtitle languages reach the current
// subtitle, and a new option set reaches the open options window's selector.
TEST_F(OptionEffectsTest, TheOptionLoaderReachesTheSubtitleAndTheOptionsWindow) {
  TPlayerOptionWindows windows;
  windows.SetDefaultSubtitleClass(QStringLiteral("ENCC, JPCC"));
  TSmiAnalysis* model = MainForm->GetSmiAnalysis(-1, false);
  ASSERT_TRUE(model);
  // The text is split at the comma and the space after it is dropped.
  EXPECT_EQ(model->FDefClassList, (QStringList{QStringLiteral("ENCC"), QStringLiteral("JPCC")}));

  MainForm->MenuItem(QStringLiteral("ConfigMenu"))->Click();
  ASSERT_TRUE(ConfigFormInstance);
  const int before = ConfigFormInstance->TntComboBox1->count();
  {
    // The inner block ends the key object before ConfigListFill reads the sets.
    TStoreKeyBlock k(SettingsRegistryKey + SettingsIdentityKey + QStringLiteral("\\OptionList\\Late"), true);
    SettingsStore->WriteInteger(QString(), 1);
  }
  windows.ConfigListFill();
  EXPECT_EQ(ConfigFormInstance->TntComboBox1->count(), before + 1);
  EXPECT_GE(ConfigFormInstance->TntComboBox1->findText(QStringLiteral("Late")), 0);
  ConfigFormInstance->close();
  QCoreApplication::processEvents();
}
