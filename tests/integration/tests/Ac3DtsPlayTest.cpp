// Raw AC-3, E-AC-3 and DTS files, a byte-swapped AC-3 file and DTS inside a PCM WAVE header,
// each played by the graph-building policy into a WAVE file: as long as ffprobe says, and the
// tone's level as ffmpeg decodes it.
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cmath>
#include "AudioPcmSupport.h"
#include "IntegrationSupport.h"

#ifdef GRAPHPLAY
namespace {

// True only when ffmpeg exits with code 0 within two minutes; -y overwrites an existing output and
// -nostdin keeps it from waiting for input.
bool ffmpeg(const QStringList& args) {
  QProcess p;
  p.start(QStringLiteral("ffmpeg"), QStringList{"-loglevel", "error", "-nostdin", "-y"} + args);
  return p.waitForFinished(120000) && p.exitCode() == 0;
}

// The container's duration in seconds. Output that is no number, or none at all, turns into 0,
// which then fails the caller's length check.
double probeSeconds(const QString& file) {
  QProcess p;
  p.start(QStringLiteral("ffprobe"), {"-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", file});
  p.waitForFinished(60000);
  return p.readAllStandardOutput().trimmed().toDouble();
}

// The sources are the policy's: the plain builder knows no raw AC-3.
const QStringList kPolicy{QStringLiteral("--fast"), QStringLiteral("--policy")};

// Root mean square over all channels together: 3 and -4 give the root of 25 / 2, about 3.54.
// Summing in double keeps the squares of a long file from overflowing, and no samples give 0
// instead of a division by zero.
double rms(const std::vector<std::int16_t>& s) {
  double sum = 0;
  for (std::int16_t v : s) sum += double(v) * v;
  return s.empty() ? 0 : std::sqrt(sum / double(s.size()));
}

TEST(Ac3DtsPlay, RawFramesPlayToTheirEndsAtTheirLevel) {
  QTemporaryDir dir;
  const QString sine = QStringLiteral("sine=frequency=440:sample_rate=%1:duration=4");
  // The option -strict -2 admits ffmpeg's DTS encoder, which it marks as experimental.
  const std::vector<std::pair<QString, QStringList>> cases = {
      {QStringLiteral("a192.ac3"), {"-f", "lavfi", "-i", sine.arg(44100), "-ac", "2", "-c:a", "ac3", "-b:a", "192k"}},
      {QStringLiteral("a448.ac3"), {"-f", "lavfi", "-i", sine.arg(48000), "-ac", "2", "-c:a", "ac3", "-b:a", "448k"}},
      {QStringLiteral("e.eac3"), {"-f", "lavfi", "-i", sine.arg(48000), "-ac", "2", "-c:a", "eac3"}},
      {QStringLiteral("d.dts"), {"-f", "lavfi", "-i", sine.arg(48000), "-ac", "2", "-c:a", "dca", "-strict", "-2"}},
  };
  for (const auto& [name, encode] : cases) {
    const QString file = dir.filePath(name);
    ASSERT_TRUE(ffmpeg(encode + QStringList{file})) << name.toStdString();
    const TPcm ours = PlayToWave(file, {}, nullptr, kPolicy);
    ASSERT_GT(ours.rate, 0) << name.toStdString();
    // The samples of the channels are interleaved: four seconds of stereo at 48000 Hz are 384000
    // values, and 384000 / 2 / 48000 is 4.
    const double seconds = double(ours.samples.size()) / ours.channels / ours.rate;
    // Codecs work in whole frames, so the lengths need not agree exactly; an AC-3 frame of 1536
    // samples lasts 32 ms at 48000 Hz.
    EXPECT_NEAR(seconds, probeSeconds(file), 0.15) << name.toStdString();
    const double theirs = rms(FfmpegPcm(file));
    // A ratio within 3 percent is about a quarter of a decibel either way.
    EXPECT_NEAR(rms(ours.samples) / theirs, 1.0, 0.03) << name.toStdString();
  }
}

TEST(Ac3DtsPlay, SwappedAc3AndDtsInAWaveFile) {
  QTemporaryDir dir;
  const QString ac3 = dir.filePath(QStringLiteral("a.ac3")), dts = dir.filePath(QStringLiteral("d.dts"));
  ASSERT_TRUE(ffmpeg({"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=4", "-ac", "2", "-c:a", "ac3",
                      "-b:a", "448k", ac3}));
  // Made at 44100 Hz, the rate the WAVE header below states.
  ASSERT_TRUE(ffmpeg({"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=4", "-ac", "2", "-c:a", "dca",
                      "-strict", "-2", dts}));
  // Every 16-bit word turned round.
  QByteArray swapped = FileBytes(ac3);
  // The AC-3 sync word 0B 77 becomes 77 0B. An odd last byte would stay where it is.
  for (qsizetype i = 0; i + 1 < swapped.size(); i += 2) std::swap(swapped[i], swapped[i + 1]);
  const QString swab = WriteFile(dir, QStringLiteral("swapped.ac3"), swapped);
  const TPcm a = PlayToWave(swab, {}, nullptr, kPolicy);
  ASSERT_GT(a.rate, 0);
  EXPECT_NEAR(double(a.samples.size()) / a.channels / a.rate, probeSeconds(ac3), 0.15);
  EXPECT_NEAR(rms(a.samples) / rms(FfmpegPcm(ac3)), 1.0, 0.03);
  // DTS frames as the data of a 44-byte PCM WAVE file.
  const QByteArray frames = FileBytes(dts);
  QByteArray wav("RIFF");
  // Appends the low n bytes of v, lowest first: 44100 in four bytes is 44 AC 00 00.
  auto le = [&](std::uint32_t v, int n) {
    for (int i = 0; i < n; ++i) wav.append(char((v >> (8 * i)) & 0xFF));
  };
  // The RIFF size leaves out the first 8 bytes of the file, so 44 header bytes count as 36.
  le(std::uint32_t(36 + frames.size()), 4);
  wav += "WAVEfmt ";
  // Format chunk of 16 bytes: tag 1 (PCM), 2 channels, 44100 Hz, 176400 bytes a second (44100 *
  // 4), 4 bytes a sample frame, 16 bits. Nothing in it mentions DTS.
  le(16, 4), le(1, 2), le(2, 2), le(44100, 4), le(176400, 4), le(4, 2), le(16, 2);
  wav += "data";
  le(std::uint32_t(frames.size()), 4);
  const QString wave = WriteFile(dir, QStringLiteral("dts.wav"), wav + frames);
  const TPcm d = PlayToWave(wave, {}, nullptr, kPolicy);
  ASSERT_GT(d.rate, 0);
  // Length and level are measured against the bare DTS file, not against what the WAVE header
  // implies.
  EXPECT_NEAR(double(d.samples.size()) / d.channels / d.rate, probeSeconds(dts), 0.15);
  EXPECT_NEAR(rms(d.samples) / rms(FfmpegPcm(dts)), 1.0, 0.03);
}

}  // namespace
#endif
