// Sound as the file holds it, through the graph the player builds: the same samples as
// ffmpeg's decode, from its first sample to its last (no encoder delay or padding played), and
// the default stereo output leaving stereo untouched.
#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include "AudioPcmSupport.h"
#include "IntegrationSupport.h"
#include "tests/support/TestChildProcess.h"

#ifdef GRAPHPLAY
namespace {

const QStringList kPolicy{QStringLiteral("--policy"), QStringLiteral("--fast")};

// The largest difference between the two where both have samples.
int worstDifference(const std::vector<std::int16_t>& a, const std::vector<std::int16_t>& b) {
  int worst = 0;
  for (size_t k = 0; k < std::min(a.size(), b.size()); ++k) worst = std::max(worst, std::abs(a[k] - b[k]));
  return worst;
}

struct TGaplessCase {
  const char* fixture;
  int tolerance;  // libmad and libvorbis round differently from ffmpeg's decoders by one step
};

class AudioGapless : public ::testing::TestWithParam<TGaplessCase> {};

// Exactly ffmpeg's samples: as many, and each at its place, with the channels as they are.
TEST_P(AudioGapless, StartsAndEndsWhereFfmpegDoes) {
  const TGaplessCase c = GetParam();
  INTEGRATION_FIXTURE(c.fixture, path, probe);
  const TPcm ours = PlayToWave(path, {QStringLiteral("CodecMPEGOutMode=0")}, nullptr, kPolicy);
  const std::vector<std::int16_t> ref = FfmpegPcm(path);
  ASSERT_FALSE(ref.empty());
  EXPECT_EQ(ours.samples.size() / size_t(std::max(ours.channels, 1)), ref.size() / size_t(std::max(ours.channels, 1)));
  EXPECT_LE(worstDifference(ours.samples, ref), c.tolerance);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, AudioGapless,
                         ::testing::Values(TGaplessCase{"vbr.mp3", 1}, TGaplessCase{"mpeg2.mp3", 1},
                                           TGaplessCase{"comments.ogg", 1}, TGaplessCase{"opus.ogg", 0},
                                           TGaplessCase{"aac-stereo.mp4", 0}),
                         [](const auto& info) { return TestCaseName(info.param.fixture); });

struct TTrackCase {
  const char* fixture;
  int tolerance;  // libdca rounds its own way
  const char* filters = nullptr;  // ffmpeg's down-mix of a mono source, as the default mixer makes it
};

class AudioTracks : public ::testing::TestWithParam<TTrackCase> {};

// PCM and coded tracks of every container the player meets, through the default stereo output:
// as many samples as ffmpeg decodes, each equal.
TEST_P(AudioTracks, PlayAsFfmpegDecodesThem) {
  const TTrackCase c = GetParam();
  INTEGRATION_FIXTURE(c.fixture, path, probe);
  const TPcm ours = PlayToWave(path, {}, nullptr, kPolicy);
  QStringList filters;
  if (c.filters) filters << QStringLiteral("-af") << QLatin1String(c.filters);
  const std::vector<std::int16_t> ref = FfmpegPcm(path, filters);
  ASSERT_FALSE(ref.empty());
  ASSERT_EQ(ours.channels, 2);
  EXPECT_EQ(ours.samples.size(), ref.size());
  EXPECT_LE(worstDifference(ours.samples, ref), c.tolerance);
}

const char* const kMonoToStereo = "pan=stereo|FL=0.70710677*c0|FR=0.70710677*c0";

INSTANTIATE_TEST_SUITE_P(Fixtures, AudioTracks,
                         ::testing::Values(TTrackCase{"lpcm.vob", 0}, TTrackCase{"lpcm24.vob", 0}, TTrackCase{"pal.dv", 0},
                                           TTrackCase{"ntsc.dv", 0}, TTrackCase{"twos.mov", 0}, TTrackCase{"in24.mov", 0},
                                           TTrackCase{"mono-mp2.mpg", 1, kMonoToStereo}, TTrackCase{"mp3-48k.mov", 1},
                                           TTrackCase{"ac3.mp4", 0}, TTrackCase{"eac3.mp4", 0}, TTrackCase{"dts.mp4", 4},
                                           TTrackCase{"ac3-audio.ts", 0}, TTrackCase{"mp2-audio.ts", 1},
                                           TTrackCase{"mono-mp2-audio.ts", 1, kMonoToStereo}, TTrackCase{"mono.mp2", 1, kMonoToStereo},
                                           TTrackCase{"rf64.wav", 0}, TTrackCase{"mp2-only.mpg", 1, kMonoToStereo},
                                           TTrackCase{"ac3-only.vob", 0}, TTrackCase{"lpcm-only.vob", 0}),
                         [](const auto& info) { return TestCaseName(info.param.fixture); });

// Big-endian PCM in QuickTime reaches the renderer in blocks, not a sample at a time.
TEST(AudioTracksBlocks, QuickTimePcmInTwentyMillisecondBlocks) {
  INTEGRATION_FIXTURE("twos.mov", path, probe);
  QByteArray out, errors;
  ASSERT_EQ(RunGraphplay({QStringLiteral("--policy"), QStringLiteral("--null"), QStringLiteral("--fast"), path}, &out, &errors), 0);
  const qsizetype at = out.indexOf("DirectSound Renderer/In audio");
  ASSERT_GE(at, 0) << out.constData();
  const QByteArray line = out.mid(at, out.indexOf('\n', at) - at);
  const qsizetype colon = line.indexOf("}: ");
  ASSERT_GE(colon, 0) << line.constData();
  EXPECT_EQ(line.mid(colon + 3).split(' ').front().toInt(), 100) << line.constData();  // 2 s in 20 ms
}

// The default output (stereo, automatic gain) passes full-scale stereo bit for bit.
TEST(AudioStereoOut, FullScaleStereoIsUntouched) {
  INTEGRATION_FIXTURE("loud-stereo.m4a", path, probe);
  const TPcm ours = PlayToWave(path, {}, nullptr, kPolicy);
  const std::vector<std::int16_t> ref = FfmpegPcm(path);
  ASSERT_EQ(ours.channels, 2);
  ASSERT_EQ(ours.samples.size(), ref.size());
  EXPECT_EQ(worstDifference(ours.samples, ref), 0);
  EXPECT_GE(*std::max_element(ours.samples.begin(), ours.samples.end()), 32000);
}

// 7.1 to stereo keeps the side channels: the back and side pairs folded into 5.1 at half each,
// then left = FL + FC + LFE + surround left (and so on the right), within the rounding of the
// fold's 16-bit step.
TEST(AudioStereoOut, SevenOneKeepsEveryChannel) {
  INTEGRATION_FIXTURE("flac-71.mkv", path, probe);
  const TPcm ours = PlayToWave(path, {}, nullptr, kPolicy);
  const std::vector<std::int16_t> ref = FfmpegPcm(
      path, {QStringLiteral("-af"), QStringLiteral("pan=stereo|FL=FL+FC+LFE+0.5*BL+0.5*SL|FR=FR+FC+LFE+0.5*BR+0.5*SR")});
  ASSERT_EQ(ours.channels, 2);
  ASSERT_EQ(ours.samples.size(), ref.size());
  EXPECT_LE(worstDifference(ours.samples, ref), 3);
}

// With "AutoExternalAudio" the sound file beside a movie plays with it: the movie's own picture
// and sound play to their ends beside it, all three from time 0.
TEST(AudioExternalFile, PlaysBesideTheMoviesOwnStreams) {
  INTEGRATION_FIXTURE("play-a.mp4", movie, probe);
  QTemporaryDir dir;
  const QString copy = dir.filePath(QStringLiteral("Movie.mp4"));
  ASSERT_TRUE(QFile::copy(movie, copy));
  ASSERT_EQ(RunTestProgram(QStringLiteral("ffmpeg"),
                           {"-v", "error", "-y", "-f", "lavfi", "-i", "sine=frequency=880:sample_rate=48000:duration=2", "-ac",
                            "2", dir.filePath(QStringLiteral("Movie.wav"))},
                           nullptr, 60000),
            0);
  QByteArray out, errors;
  ASSERT_EQ(RunGraphplay({QStringLiteral("--policy"), QStringLiteral("--null"), QStringLiteral("--fast"), QStringLiteral("--option"),
                          QStringLiteral("AutoExternalAudio=1"), copy},
                         &out, &errors),
            0)
      << errors.constData();
  int streams = 0;
  for (const QByteArray& line : out.split('\n')) {
    if (!line.startsWith("stream ")) continue;
    ++streams;
    SCOPED_TRACE(line.constData());
    const QList<QByteArray> words = line.mid(line.indexOf("}: ") + 3).split(' ');
    ASSERT_GE(words.size(), 6);
    EXPECT_GT(words[0].toInt(), 10);                      // samples
    EXPECT_EQ(words[3].chopped(1).toLongLong(), 0);       // first
    EXPECT_GT(words[5].toLongLong(), 18000000);           // last, of 2 s
  }
  // The movie's sound and the file beside it are the stream switcher's two inputs; the movie's
  // own plays until the user picks the other.
  EXPECT_EQ(streams, 2) << out.constData();
  EXPECT_TRUE(out.contains("in  Movie.mp4 / Audio Out:")) << out.constData();
  EXPECT_TRUE(out.contains("in  Movie.wav:")) << out.constData();
}

// A codec switched off leaves its stream to another decoder: the program's own takes no part.
TEST(AudioCodecSwitch, AacOffIsRefusedByTheDecoder) {
  INTEGRATION_FIXTURE("aac-stereo.mp4", path, probe);
  QByteArray json, errors;
  ASSERT_EQ(RunGraphplay({QStringLiteral("--policy"), QStringLiteral("--null"), QStringLiteral("--fast"), QStringLiteral("--json"),
                          QStringLiteral("--option"), QStringLiteral("CodecAAC=0"), path},
                         &json, &errors),
            0)
      << errors.constData();
  EXPECT_FALSE(json.contains("Zuv Audio Codec")) << json.constData();
  EXPECT_TRUE(json.contains("NULL Audio Codec")) << json.constData();
}

}  // namespace
#endif
