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
#include "tests/support/TestChildProcess.h"

namespace {

QByteArray makeStream(const QString& path, const QStringList& encode) {
  QStringList args{"-y", "-v", "error", "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=1", "-f",
                   "lavfi", "-i", "sine=frequency=1000:sample_rate=48000:duration=1", "-filter_complex",
                   "[0][1]amerge=inputs=2"};
  args << encode << path;
  if (RunTestProgram(QStringLiteral("ffmpeg"), args, nullptr, 60000) != 0) return {};
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

std::vector<std::int16_t> ffmpegDecode(const QString& path) {
  QByteArray raw;
  RunTestProgram(QStringLiteral("ffmpeg"), {"-v", "error", "-i", path, "-f", "s16le", "-"}, &raw, 60000);
  std::vector<std::int16_t> s(size_t(raw.size()) / 2);
  std::memcpy(s.data(), raw.constData(), s.size() * 2);
  return s;
}

// Feeds the stream in chunks of random sizes (fixed seed); the joined output.
std::vector<std::int16_t> feed(TBaseAudioCodec& w, const QByteArray& stream) {
  std::mt19937 gen(11);
  std::uniform_int_distribution<int> size(1, 3000);
  std::vector<std::uint8_t> out(4 * 1024 * 1024);
  std::vector<std::int16_t> pcm;
  auto take = [&](std::int32_t got) {
    const auto* s = reinterpret_cast<const std::int16_t*>(out.data());
    pcm.insert(pcm.end(), s, s + got / 2);
  };
  for (qsizetype at = 0; at < stream.size();) {
    const qsizetype n = std::min<qsizetype>(size(gen), stream.size() - at);
    std::int32_t got = 0;
    w.decode(nullptr, reinterpret_cast<const std::uint8_t*>(stream.constData()) + at, std::uint32_t(n), out.data(),
             std::uint32_t(out.size()), got);
    take(got);
    at += n;
  }
  std::int32_t got = 0;
  w.drain(out.data(), std::uint32_t(out.size()), got);
  take(got);
  return pcm;
}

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
