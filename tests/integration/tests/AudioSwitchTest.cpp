// Both stream switchers, played in real time, behind a movie and the sound file beside it, and
// behind the two sound streams of an AVI through the program's own AVI source and of a WMV
// through the ASF reader: graphplay
// switches to the second stream halfway, and the recording changes tone there and lasts the
// movie.
#include <QTemporaryDir>
#include "AudioPcmSupport.h"
#include "IntegrationSupport.h"
#include "tests/support/TestChildProcess.h"

#ifdef GRAPHPLAY
namespace {

// The tone of a stretch of the first channel, by its rising zero crossings.
double toneOf(const TPcm& pcm, double from, double seconds) {
  const std::size_t a = std::size_t(from * pcm.rate), n = std::size_t(seconds * pcm.rate);
  int crossings = 0;
  for (std::size_t i = a + 1; i < a + n && i * pcm.channels < pcm.samples.size(); ++i)
    crossings += pcm.samples[(i - 1) * pcm.channels] < 0 && pcm.samples[i * pcm.channels] >= 0;
  return crossings / seconds;
}

// 440 Hz before the switch at 1.5 s, 880 Hz after, over the movie's 3 s.
void expectSwitchAtHalfway(const TPcm& pcm) {
  ASSERT_GT(pcm.rate, 0);
  const double length = double(pcm.samples.size()) / pcm.channels / pcm.rate;
  EXPECT_NEAR(length, 3.0, 0.25);
  EXPECT_NEAR(toneOf(pcm, 0.3, 0.9), 440, 440 * 0.03);
  EXPECT_NEAR(toneOf(pcm, 2.0, 0.8), 880, 880 * 0.03);
  double change = -1;
  for (double t = 0.3; t + 0.05 < length && change < 0; t += 0.01)
    if (toneOf(pcm, t, 0.05) > 660) change = t;
  EXPECT_NEAR(change, 1.5, 0.25);
}

}  // namespace

TEST(AudioSwitch, TheSoundBesideTheMovieTakesOverWhereSwitched) {
  QTemporaryDir dir;
  const QString movie = dir.filePath(QStringLiteral("Movie.mp4"));
  ASSERT_EQ(RunTestProgram(QStringLiteral("ffmpeg"),
                           {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=160x120:rate=25:duration=3", "-f", "lavfi", "-i",
                            "sine=frequency=440:sample_rate=48000:duration=3", "-c:v", "libx264", "-pix_fmt", "yuv420p", "-c:a",
                            "aac", "-ac", "2", movie},
                           nullptr, 60000),
            0);
  ASSERT_EQ(RunTestProgram(QStringLiteral("ffmpeg"),
                           {"-v", "error", "-y", "-f", "lavfi", "-i", "sine=frequency=880:sample_rate=48000:duration=3", "-ac", "2",
                            dir.filePath(QStringLiteral("Movie.wav"))},
                           nullptr, 60000),
            0);
  for (const char* selector : {"0", "2"}) {
    SCOPED_TRACE(std::string("AudioStreamSelector ") + selector);
    expectSwitchAtHalfway(PlayToWave(movie, {QStringLiteral("AutoExternalAudio=1"), QStringLiteral("AudioStreamSelector=") + selector},
                                     nullptr, {QStringLiteral("--policy"), QStringLiteral("--switch-audio"), QStringLiteral("1.5:1")}));
  }
}
TEST(AudioSwitch, TheSecondSoundOfAnAviTakesOverWhereSwitched) {
  QTemporaryDir dir;
  const QString movie = dir.filePath(QStringLiteral("two.avi"));
  ASSERT_EQ(RunTestProgram(QStringLiteral("ffmpeg"),
                           {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=160x120:rate=25:duration=3", "-f", "lavfi", "-i",
                            "sine=frequency=440:sample_rate=44100:duration=3", "-f", "lavfi", "-i",
                            "sine=frequency=880:sample_rate=44100:duration=3", "-map", "0", "-map", "1", "-map", "2", "-c:v",
                            "mpeg4", "-c:a", "pcm_s16le", movie},
                           nullptr, 60000),
            0);
  for (const char* selector : {"0", "2"}) {
    SCOPED_TRACE(std::string("AudioStreamSelector ") + selector);
    expectSwitchAtHalfway(PlayToWave(movie, {QStringLiteral("sAVISplitter=1"), QStringLiteral("AudioStreamSelector=") + selector},
                                     nullptr, {QStringLiteral("--policy"), QStringLiteral("--switch-audio"), QStringLiteral("1.5:1")}));
  }
}

// The ASF reader's pins run from the file's last stream: its first pin sounds 440 Hz here.
TEST(AudioSwitch, TheOtherSoundOfAWmvTakesOverWhereSwitched) {
  QTemporaryDir dir;
  const QString movie = dir.filePath(QStringLiteral("two.wmv"));
  ASSERT_EQ(RunTestProgram(QStringLiteral("ffmpeg"),
                           {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=160x120:rate=25:duration=3", "-f", "lavfi", "-i",
                            "sine=frequency=880:sample_rate=44100:duration=3", "-f", "lavfi", "-i",
                            "sine=frequency=440:sample_rate=44100:duration=3", "-map", "0", "-map", "1", "-map", "2", "-c:v",
                            "wmv2", "-c:a", "wmav2", movie},
                           nullptr, 60000),
            0);
  for (const char* selector : {"0", "2"}) {
    SCOPED_TRACE(std::string("AudioStreamSelector ") + selector);
    expectSwitchAtHalfway(PlayToWave(movie, {QStringLiteral("ASFFileReaderMode=4"), QStringLiteral("AudioStreamSelector=") + selector},
                                     nullptr, {QStringLiteral("--policy"), QStringLiteral("--switch-audio"), QStringLiteral("1.5:1")}));
  }
}
#endif
