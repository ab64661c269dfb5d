// Every sample the audio renderer receives, decoded by the program's audio decoder, equals
// ffmpeg's own decoding of the same file (from the first sample ffmpeg keeps to its last).
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <cmath>
#include <cstring>
#include "AudioPcmSupport.h"
#include "IntegrationSupport.h"
#include "tests/support/TestChildProcess.h"

#ifdef GRAPHPLAY
namespace {

// Where the two decodes line up: ours from sample `ours` on equals ffmpeg's from sample `ref`
// on. Both drop the priming samples the file's edit list names, but decoders differ in their
// own delay, so either side may start up to 4096 frames ahead. found is false when no shift fits.
struct TAlignment {
  bool found = false;
  size_t ours = 0, ref = 0;
};
TAlignment alignment(const TPcm& ours, const std::vector<std::int16_t>& ref, int tolerance) {
  const size_t ch = size_t(ours.channels);
  auto matches = [&](size_t a, size_t b) {
    const size_t probe = std::min<size_t>(ref.size() - std::min(b, ref.size()), 4000 * ch);
    if (probe < 1000 * ch || a + probe > ours.samples.size()) return false;
    for (size_t k = 0; k < probe; ++k)
      if (std::abs(ours.samples[a + k] - ref[b + k]) > tolerance) return false;
    return true;
  };
  for (size_t off = 0; off <= 4096; ++off) {
    if (matches(off * ch, 0)) return {true, off * ch, 0};
    if (off > 0 && matches(0, off * ch)) return {true, 0, off * ch};
  }
  return {};
}

struct TCase {
  const char* fixture;
  int channels;
  const char* binding;  // the library the decoder says it used
  int tolerance;
  const char* option = nullptr;  // a codec switch for the run
  double residualDb = 0;         // with a tolerance above 1: the largest residual allowed, dBFS
  int tailFrames = 0;            // frames at the end, where the sound stops, left out of the bound
};

class AudioDecode : public ::testing::TestWithParam<TCase> {};

TEST_P(AudioDecode, EverySampleEqualsFfmpegs) {
  const TCase c = GetParam();
  INTEGRATION_FIXTURE(c.fixture, path, probe);
  QString info;
  QStringList options{QStringLiteral("CodecMPEGOutMode=0"), QStringLiteral("CodecAC3OutMode=0")};
  if (c.option) options << QLatin1String(c.option);
  const TPcm ours = PlayToWave(path, options, &info);
  const std::vector<std::int16_t> ref = FfmpegPcm(path);
  ASSERT_FALSE(ref.empty());
  EXPECT_TRUE(info.contains(QLatin1String(c.binding))) << info.toStdString();
  ASSERT_EQ(ours.channels, c.channels);
  const TAlignment a = alignment(ours, ref, c.tolerance);
  ASSERT_TRUE(a.found) << "ffmpeg's samples are not in our output";
  const size_t n = ref.size() - a.ref;
  ASSERT_GE(ours.samples.size() - a.ours, n) << "samples missing at the end";
  int worst = 0;
  double residual = 0;
  const size_t bounded = n - std::min(n, size_t(c.tailFrames) * size_t(c.channels));
  for (size_t k = 0; k < n; ++k) {
    const int d = ours.samples[a.ours + k] - ref[a.ref + k];
    if (k < bounded) worst = std::max(worst, std::abs(d));
    residual += double(d) * d;
  }
  EXPECT_LE(worst, c.tolerance);
  if (c.residualDb < 0) {
    EXPECT_LE(10 * std::log10(residual / double(n) / (32768.0 * 32768.0) + 1e-30), c.residualDb);
  }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, AudioDecode,
                         ::testing::Values(TCase{"aac-stereo.mp4", 2, "libcodec.dll", 0},
                                           TCase{"mpeg4-mp3.mov", 1, "libmad.dll", 1},
                                           TCase{"mp2.mp4", 2, "libmad.dll", 1}, TCase{"ac3-51.mp4", 6, "libcodec.dll", 0},
                                           TCase{"alac-51.mov", 6, "libcodec.dll", 0},
                                           TCase{"ac3-51.mp4", 6, "libmplay.dll", 8, "CodecA52DLL=1", -95, 2048},
                                           TCase{"mpeg4-mp3.mov", 1, "libmplay.dll", 0, "CodecMPG3MAD=0"},
                                           // Windows Media Audio through the decoder media object.
                                           TCase{"wmav2.wma", 1, "wmadmod.dll", 1},
                                           TCase{"msmpeg4-wmav1.asf", 1, "wmadmod.dll", 1},
                                           // RealAudio 14.4 through its codec library.
                                           TCase{"rv10-144.rm", 1, "14_4.dll", 1}),
                         [](const auto& info) {
                           QString n = QString::fromLatin1(info.param.fixture) + QLatin1Char('_') +
                                       QString::fromLatin1(info.param.binding);
                           n.replace(u'.', u'_').replace(u'-', u'_');
                           return n.toStdString();
                         });

// AAC through FAAD2 ("CodecAACReal"): within 8 steps of ffmpeg and a residual below -95 dBFS,
// but for the last frame, which the two decoders end differently.
TEST(AudioDecodeFaad, WithinFfmpegsNoise) {
  INTEGRATION_FIXTURE("aac-stereo.mp4", path, probe);
  QString info;
  const TPcm ours =
      PlayToWave(path, {QStringLiteral("CodecAACReal=1"), QStringLiteral("CodecMPEGOutMode=0")}, &info);
  if (!info.contains(QLatin1String("libfaad2.dll"))) GTEST_SKIP() << "FAAD2 not installed: " << info.toStdString();
  const std::vector<std::int16_t> ref = FfmpegPcm(path);
  ASSERT_EQ(ours.channels, 2);
  const TAlignment a = alignment(ours, ref, 8);
  ASSERT_TRUE(a.found);
  const size_t n = std::min(ref.size() - a.ref, ours.samples.size() - a.ours);
  ASSERT_GE(n + 2048 * 2, ref.size() - a.ref);
  double residual = 0;
  int worst = 0;
  for (size_t k = 0; k < n; ++k) {
    const int d = ours.samples[a.ours + k] - ref[a.ref + k];
    residual += double(d) * d;
    if (k + 1024 * 2 < n) worst = std::max(worst, std::abs(d));
  }
  EXPECT_LE(worst, 8);
  EXPECT_LE(10 * std::log10(residual / double(n) / (32768.0 * 32768.0) + 1e-30), -95);
}

// Stereo from 5.1 (the default mode): left = L + C + SL + LFE, right = R + C + SR + LFE, exactly.
TEST(AudioDecodeMix, FiveOneToStereo) {
  INTEGRATION_FIXTURE("ac3-51.mp4", path, probe);
  QString info;
  const TPcm ours = PlayToWave(path, {}, &info);
  const std::vector<std::int16_t> ref = FfmpegPcm(path);
  ASSERT_EQ(ours.channels, 2);
  std::vector<std::int16_t> want;
  for (size_t f = 0; f + 6 <= ref.size(); f += 6) {
    want.push_back(std::int16_t(ref[f] + ref[f + 2] + ref[f + 4] + ref[f + 3]));
    want.push_back(std::int16_t(ref[f + 1] + ref[f + 2] + ref[f + 5] + ref[f + 3]));
  }
  const TAlignment a = alignment(ours, want, 0);
  ASSERT_TRUE(a.found);
  ASSERT_GE(ours.samples.size() - a.ours, want.size() - a.ref);
  for (size_t k = 0; a.ref + k < want.size(); ++k)
    ASSERT_EQ(ours.samples[a.ours + k], want[a.ref + k]) << "sample " << k;
}

// Resampled to 48 kHz by the decoder (normal quality) as libswresample resamples with the same
// filter: within 2 steps once both are past their start.
TEST(AudioDecodeResample, To48kLikeLibswresample) {
  INTEGRATION_FIXTURE("alac-44k.mov", path, probe);
  QString info;
  const TPcm ours = PlayToWave(path, {QStringLiteral("ACResampleRate=2"), QStringLiteral("ACResampleMode=2"),
                                      QStringLiteral("CodecMPEGOutMode=0")},
                               &info);
  ASSERT_EQ(ours.rate, 48000);
  ASSERT_EQ(ours.channels, 2);
  const std::vector<std::int16_t> ref = FfmpegPcm(
      path, {QStringLiteral("-af"), QStringLiteral("aresample=48000:filter_size=16:phase_shift=10:exact_rational=0:"
                                                   "linear_interp=0:cutoff=1:filter_type=blackman_nuttall")});
  const size_t frames = std::min(ours.samples.size(), ref.size()) / 2;
  ASSERT_GT(frames, 48000u);
  int best = 1 << 30;
  for (int shift = -20; shift <= 20; ++shift) {
    int worst = 0;
    for (size_t f = 500; f + 500 < frames; ++f)
      for (size_t c = 0; c < 2; ++c)
        worst = std::max(worst, std::abs(ours.samples[f * 2 + c] - ref[size_t(std::ptrdiff_t(f) + shift) * 2 + c]));
    best = std::min(best, worst);
  }
  EXPECT_LE(best, 2);
  EXPECT_NEAR(double(ours.samples.size()) / 2, double(ref.size()) / 2, 48);
}

// Digital pass-through: the AC-3 frames leave as IEC 61937 bursts byte for byte as ffmpeg's
// S/PDIF muxer writes them.
TEST(AudioDecodePassThrough, Ac3BurstsEqualFfmpegs) {
  INTEGRATION_FIXTURE("ac3-51.mp4", path, probe);
  QString info;
  const TPcm ours = PlayToWave(path, {QStringLiteral("CodecAC3OutMode=17")}, &info);
  QByteArray ref;
  RunTestProgram(QStringLiteral("ffmpeg"), {"-v", "error", "-i", path, "-c", "copy", "-f", "spdif", "-"}, &ref, 60000);
  ASSERT_FALSE(ref.isEmpty());
  ASSERT_EQ(ours.channels, 2);
  ASSERT_EQ(ours.samples.size() * 2, size_t(ref.size()));
  EXPECT_EQ(std::memcmp(ours.samples.data(), ref.constData(), size_t(ref.size())), 0);
}

// Encoded to AC-3 for the digital output: one 6144-byte burst per 1536 samples at 48 kHz, which
// ffmpeg reads as AC-3 and decodes to the source's 440 Hz tone.
// A lossless stereo file made by ffmpeg from an aevalsrc expression per channel.
QString makeAlac(const QTemporaryDir& dir, const char* name, const QString& channels) {
  const QString path = dir.filePath(QLatin1String(name));
  const QStringList args{"-v", "error", "-y", "-f", "lavfi", "-i", "aevalsrc=" + channels + ":s=48000:d=1", "-c:a", "alac",
                         "-sample_fmt", "s16p", path};
  return RunTestProgram(QStringLiteral("ffmpeg"), args, nullptr, 60000) == 0 ? path : QString();
}

// Mode 19 expands the stereo mix with the active matrix decoder: six channels out, and equal
// channels leave both rears silent.
TEST(AudioDecodeLayout, ActiveMatrixKeepsTheRearsSilentForEqualChannels) {
  QTemporaryDir dir;
  const QString path = makeAlac(dir, "equal.mov", QStringLiteral("0.4*sin(2*PI*300*t)|0.4*sin(2*PI*300*t)"));
  ASSERT_FALSE(path.isEmpty());
  QString info;
  const TPcm ours = PlayToWave(path, {QStringLiteral("CodecMPEGOutMode=19")}, &info);
  ASSERT_EQ(ours.channels, 6);
  ASSERT_GE(ours.samples.size(), size_t(6 * 40000));
  int fronts = 0, rears = 0;
  for (size_t f = 0; f + 6 <= ours.samples.size(); f += 6) {
    fronts += ours.samples[f] != 0;
    rears += ours.samples[f + 4] != 0 || ours.samples[f + 5] != 0;
  }
  EXPECT_GT(fronts, 40000);
  EXPECT_EQ(rears, 0);
}

// Mode 20 puts a left click on the left ear after the path from a speaker d = 10 m away and
// 0.1 m to the left, at 0.55, and on the right ear 0.1 m further away at 0.45.
TEST(AudioDecodeLayout, HeadphonesDelayAClickPerEar) {
  QTemporaryDir dir;
  const QString path = makeAlac(dir, "click.mov", QStringLiteral("if(eq(n\\,10000)\\,0.6\\,0)|0"));
  ASSERT_FALSE(path.isEmpty());
  const std::vector<std::int16_t> ref = FfmpegPcm(path);
  size_t click = 0;
  while (click < ref.size() && ref[click] == 0) ++click;
  ASSERT_EQ(click, size_t(2 * 10000));
  QString info;
  const TPcm ours = PlayToWave(path, {QStringLiteral("CodecMPEGOutMode=20"), QStringLiteral("AudioHeadphoneDim=10")}, &info);
  ASSERT_EQ(ours.channels, 2);
  const auto late = [](double path) { return size_t(std::lrint(path / 340 * 48000)); };
  const size_t left = 10000 + late(std::hypot(9.9, 10.0)), right = 10000 + late(std::hypot(10.1, 10.0));
  ASSERT_GT(ours.samples.size(), 2 * right + 1);
  EXPECT_NEAR(ours.samples[2 * left], 0.55 * ref[click], 1);
  EXPECT_NEAR(ours.samples[2 * right + 1], 0.45 * ref[click], 1);
  int others = 0;
  for (size_t i = 0; i < ours.samples.size(); ++i) others += ours.samples[i] != 0;
  EXPECT_EQ(others, 2);
}

TEST(AudioDecodeEncode, Ac3BurstsOfTheTone) {
  INTEGRATION_FIXTURE("mpeg4-mp3.mov", path, probe);
  QString info;
  const TPcm ours = PlayToWave(path, {QStringLiteral("AudioOutputMode=1")}, &info);
  ASSERT_EQ(ours.rate, 48000);
  const size_t bytes = ours.samples.size() * 2;
  ASSERT_GT(bytes, 6144u * 20);
  EXPECT_EQ(bytes % 6144, 0u);
  EXPECT_NEAR(double(bytes / 6144), 2.0 * 48000 / 1536, 3);  // two seconds
  QTemporaryDir dir;
  const QString spdif = dir.filePath(QStringLiteral("out.spdif"));
  {
    QFile f(spdif);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(reinterpret_cast<const char*>(ours.samples.data()), qint64(bytes));
  }
  QByteArray codec;
  RunTestProgram(QStringLiteral("ffprobe"), {"-v", "error", "-f", "spdif", "-show_entries", "stream=codec_name", "-of",
                                             "csv=p=0", spdif},
                 &codec);
  EXPECT_EQ(codec.trimmed(), QByteArray("ac3"));
  QByteArray raw;
  RunTestProgram(QStringLiteral("ffmpeg"), {"-v", "error", "-f", "spdif", "-i", spdif, "-ac", "1", "-f", "s16le", "-"},
                 &raw, 60000);
  std::vector<std::int16_t> pcm(size_t(raw.size()) / 2);
  std::memcpy(pcm.data(), raw.constData(), pcm.size() * 2);
  ASSERT_GT(pcm.size(), 60000u);
  int crossings = 0;
  for (size_t i = 24001; i < 72000 && i < pcm.size(); ++i) crossings += (pcm[i - 1] < 0) != (pcm[i] < 0);
  EXPECT_NEAR(crossings / 2.0, 440.0, 5);  // one second of the tone
}

}  // namespace
#endif
