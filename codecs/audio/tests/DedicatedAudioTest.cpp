// The dedicated libraries' wrappers fed raw bitstreams cut at arbitrary points decode what
// ffmpeg decodes: libmad within one step, libdca at its own level (0.9986 of ffmpeg's).
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <random>
#include "codecs/audio/LibDTSCodecAudio.h"
#include "codecs/audio/LibMadCodecAudio.h"
#include "outside/audiolibs/AudioLibraryModules.h"
#include "codecs/audio/tests/AudioStreams.h"
#include "tests/support/TestChildProcess.h"

using namespace audio_streams;

namespace {

class DedicatedAudio : public ::testing::Test {
 protected:
  void SetUp() override {
    QByteArray v;
    if (RunTestProgram(QStringLiteral("ffmpeg"), {QStringLiteral("-version")}, &v) != 0) GTEST_SKIP() << "no ffmpeg";
    RegisterAudioLibraryModules();
  }
  QTemporaryDir dir;
};

TEST_F(DedicatedAudio, LibMadDecodesMp3AsFfmpegDoes) {
  const QString path = dir.filePath(QStringLiteral("t.mp3"));
  const QByteArray stream = makeStream(path, {"-c:a", "libmp3lame", "-b:a", "128k", "-write_xing", "0"});
  ASSERT_FALSE(stream.isEmpty());
  TLibMadCodecAudio mad;
  if (!mad.init(QStringLiteral("libmad.dll"), 0x15001, nullptr)) GTEST_SKIP() << "libmad not installed";
  const std::vector<std::int16_t> ours = feed(mad, stream), ref = ffmpegDecode(path);
  EXPECT_EQ(mad.FChannel, 2);
  EXPECT_EQ(mad.FSampleRate, 48000);
  ASSERT_EQ(ours.size(), ref.size()) << "every frame, the last included";
  int worst = 0;
  for (size_t i = 0; i < ref.size(); ++i) worst = std::max(worst, std::abs(ours[i] - ref[i]));
  EXPECT_LE(worst, 1);
}

// Layer II as ffmpeg writes it: its default 384 kbit/s also for one channel, which the standard
// leaves to two and libmad alone refuses.
TEST_F(DedicatedAudio, LibMadDecodesLayerIIAsFfmpegDoes) {
  struct TCase {
    const char* bitrate;
    int channels;
  };
  for (const TCase& c : {TCase{"384k", 1}, TCase{"192k", 1}, TCase{"384k", 2}}) {
    SCOPED_TRACE(std::string(c.bitrate) + " " + std::to_string(c.channels));
    const QString path = dir.filePath(QStringLiteral("t%1%2.mp2").arg(c.bitrate).arg(c.channels));
    const QByteArray stream = makeStream(path, {"-c:a", "mp2", "-b:a", c.bitrate}, c.channels);
    ASSERT_FALSE(stream.isEmpty());
    TLibMadCodecAudio mad;
    if (!mad.init(QStringLiteral("libmad.dll"), 0x15000, nullptr)) GTEST_SKIP() << "libmad not installed";
    const std::vector<std::int16_t> ours = feed(mad, stream), ref = ffmpegDecode(path);
    EXPECT_EQ(mad.FChannel, c.channels);
    ASSERT_EQ(ours.size(), ref.size()) << "every frame, the first and last included";
    int worst = 0;
    for (size_t i = 0; i < ref.size(); ++i) worst = std::max(worst, std::abs(ours[i] - ref[i]));
    EXPECT_LE(worst, 1);
  }
}

TEST_F(DedicatedAudio, LibdcaDecodesDtsAtItsLevel) {
  const QString path = dir.filePath(QStringLiteral("t.dts"));
  const QByteArray stream = makeStream(path, {"-strict", "-2", "-c:a", "dca"});
  ASSERT_FALSE(stream.isEmpty());
  TLibDTSCodecAudio dts;
  if (!dts.init(QStringLiteral("LibDTS.dll"), 0x15004, nullptr)) GTEST_SKIP() << "libdca not installed";
  const std::vector<std::int16_t> ours = feed(dts, stream), ref = ffmpegDecode(path);
  EXPECT_EQ(dts.FChannel, 2);
  ASSERT_EQ(ours.size(), ref.size());
  double dot = 0, energy = 0;
  for (size_t i = 0; i < ref.size(); ++i) dot += double(ours[i]) * ref[i], energy += double(ref[i]) * ref[i];
  const double gain = dot / energy;
  EXPECT_NEAR(gain, 0.9986, 0.001);
  double residual = 0;
  for (size_t i = 0; i < ref.size(); ++i) {
    const double d = ours[i] - gain * ref[i];
    residual += d * d;
  }
  const double dbfs = 10 * std::log10(residual / double(ref.size()) / (32768.0 * 32768.0) + 1e-30);
  EXPECT_LE(dbfs, -90) << "residual " << dbfs << " dBFS after a gain of " << gain;
}

TEST_F(DedicatedAudio, LibraryMissingOrWrongCodec) {
  TLibMadCodecAudio mad;
  EXPECT_FALSE(mad.init(QStringLiteral("libmad.dll"), 0x15002, nullptr)) << "AAC is not MPEG audio";
  TLibDTSCodecAudio dts;
  EXPECT_FALSE(dts.init(QStringLiteral("no-such-library.dll"), 0x15004, nullptr));
}

}  // namespace
