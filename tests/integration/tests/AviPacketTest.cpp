// AVI and AMV files through the whole graph: every packet against ffprobe's, times counted in
// frames and audio blocks as the file's stream headers give them (as ffprobe's are); the
// scanning index of a file without one; seeks and the key-frame list.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include "outside/pproc/PProcModules.h"
#include "IntegrationSupport.h"
#include "tests/support/TestChildProcess.h"
#include "demux/avi/AviDemuxer.h"
#include "foundation/streams/Int64List.h"
#include "tests/integration/PlaybackGraph.h"

namespace {
// ffprobe leaves out empty chunks (an encoder's placeholders for dropped frames); they travel
// as empty samples here, and the decoders pass over them.
std::vector<TRecordedSample> withoutEmpty(std::vector<TRecordedSample> v) {
  v.erase(std::remove_if(v.begin(), v.end(), [](const TRecordedSample& s) { return s.size == 0; }), v.end());
  return v;
}

bool openAvi(Tdemuxer* d) { return OpenAviDemuxer(d, false) == 1; }

struct TAviCase {
  const char* file;
  bool amv = false;
};
void PrintTo(const TAviCase& c, std::ostream* os) { *os << c.file; }
const TAviCase kCases[] = {{"xvid-mp3.avi"}, {"mjpeg-pcm.avi"}, {"gop25.avi"}, {"no-index.avi"}, {"clip.amv", true}};
}  // namespace

class AviPacketMatch : public ::testing::TestWithParam<TAviCase> {};

TEST_P(AviPacketMatch, SplitterDeliversEveryChunk) {
  const TAviCase& c = GetParam();
  INTEGRATION_FIXTURE(c.file, path, probe);
  TPlaybackGraph g;
  QString error;
  ASSERT_TRUE(g.Open(path, &error, c.amv ? CLSID_SplitterAVI2 : CLSID_SplitterAVI)) << error.toStdString();
  ASSERT_EQ(g.RunToEnd(), S_OK) << "no EC_COMPLETE";
  ASSERT_TRUE(g.VideoSink() && g.AudioSink());
  std::vector<std::string> mismatches;
  CompareStream("video", withoutEmpty(g.VideoSink()->Samples()), ExpectedVideo(*probe), mismatches);
  CompareStream("audio", g.AudioSink()->Samples(), ExpectedAudio(*probe), mismatches);
  EXPECT_EQ(g.VideoSink()->EndsOfStream(), 1);
  EXPECT_EQ(g.AudioSink()->EndsOfStream(), 1);
  for (const std::string& m : mismatches) ADD_FAILURE() << m;
}

INSTANTIATE_TEST_SUITE_P(Files, AviPacketMatch, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<TAviCase>& info) { return TestCaseName(info.param.file); });

// A disc image whose third member is the first playable one plays that member's packets.
TEST(AviInDiscImage, TheFirstPlayableMemberPlays) {
  INTEGRATION_FIXTURE("mjpeg-pcm.avi", path, probe);
  RegisterPProcModules();
  QTemporaryDir dir;
  QDir().mkpath(dir.filePath(QStringLiteral("tree")));
  ASSERT_FALSE(WriteFile(dir, QStringLiteral("tree/1.txt"), "text").isEmpty());
  ASSERT_FALSE(WriteFile(dir, QStringLiteral("tree/2.nfo"), "info").isEmpty());
  ASSERT_TRUE(QFile::copy(path, dir.filePath(QStringLiteral("tree/3.avi"))));
  ASSERT_FALSE(WriteFile(dir, QStringLiteral("tree/4.mpg"), "later").isEmpty());
  const QString image = dir.filePath(QStringLiteral("disc.iso"));
  if (RunTestProgram(QStringLiteral("xorriso"), {QStringLiteral("-as"), QStringLiteral("mkisofs"), QStringLiteral("-quiet"),
                                                 QStringLiteral("-J"), QStringLiteral("-R"), QStringLiteral("-o"), image,
                                                 dir.filePath(QStringLiteral("tree"))},
                     nullptr, 30000) != 0)
    GTEST_SKIP() << "no xorriso";
  TPlaybackGraph g;
  QString error;
  ASSERT_TRUE(g.Open(image, &error, CLSID_SplitterAVI)) << error.toStdString();
  ASSERT_EQ(g.RunToEnd(), S_OK);
  std::vector<std::string> mismatches;
  CompareStream("video", withoutEmpty(g.VideoSink()->Samples()), ExpectedVideo(*probe), mismatches);
  CompareStream("audio", g.AudioSink()->Samples(), ExpectedAudio(*probe), mismatches);
  for (const std::string& m : mismatches) ADD_FAILURE() << m;
}

// Without an index: 129 chunks are indexed at the open, six more at each step while playing,
// and the key frames come from the pictures' own start codes.
TEST(AviScannedIndex, GrowsInStepsWithKeyFramesFromTheData) {
  INTEGRATION_FIXTURE("no-index.avi", path, probe);
  TDemuxerPtr d = OpenDemuxer(path, openAvi);
  ASSERT_TRUE(d);
  const Tavi_priv* priv = AviPriv(d.get());
  EXPECT_TRUE(priv->scanned);
  EXPECT_EQ(priv->index.size(), 129u);
  ASSERT_TRUE(d->demux_open_progress);
  d->demux_open_progress(d.get());
  EXPECT_EQ(priv->index.size(), 135u);
  std::size_t keys = 0, video = 0;
  for (const Tavi_index_entry& e : priv->index) {
    if ((e.ckid & 0xFFFF) != ('0' | '0' << 8)) continue;
    ++video;
    if (e.flags & AviIndexKeyFrame) ++keys;
  }
  const std::vector<TExpectedPacket> want = ExpectedVideo(*probe);
  std::size_t wantKeys = 0;
  for (std::size_t i = 0; i < video && i < want.size(); ++i) wantKeys += want[i].key;
  EXPECT_EQ(keys, wantKeys);
  EXPECT_GE(keys, 2u);
}

// The rule: the key frame before the target, unless one follows within a frame of it (2.98 s:
// frame 74, key frames at 51 and 76, so 51).
class AviSeek : public ::testing::TestWithParam<std::pair<const char*, double>> {};

TEST_P(AviSeek, LandsOnTheKeyFrameBeforeTheTarget) {
  const auto [file, seconds] = GetParam();
  INTEGRATION_FIXTURE(file, path, probe);
  const std::vector<TExpectedPacket> video = ExpectedVideo(*probe);
  // Frame numbers from the times: ffprobe leaves out empty chunks, which count as frames.
  const auto n = std::int64_t(seconds * 25);
  std::size_t key = 0;
  for (std::size_t i = 0; i < video.size(); ++i) {
    const std::int64_t frame = (video[i].time + 200000) / 400000;
    if (video[i].key && frame <= n + 1) key = i;
  }
  TPlaybackGraph g;
  QString error;
  ASSERT_TRUE(g.Open(path, &error, CLSID_SplitterAVI)) << error.toStdString();
  ASSERT_TRUE(SUCCEEDED(g.Pause()));
  ASSERT_EQ(g.SeekToKeyFrame(std::int64_t(seconds * 1e7)), S_OK);
  ASSERT_EQ(g.RunToEnd(), S_OK);
  ASSERT_TRUE(g.VideoSink()->WaitForEndSinceFlush());
  ASSERT_TRUE(g.AudioSink()->WaitForEndSinceFlush());
  std::vector<std::string> mismatches;
  CompareStream("video", withoutEmpty(g.VideoSink()->SamplesSinceFlush()), {video.begin() + std::ptrdiff_t(key), video.end()},
                mismatches);
  for (const std::string& m : mismatches) ADD_FAILURE() << m;
  // Sound restarts no later than the picture and runs on to its end as ffprobe reads it.
  const std::vector<TRecordedSample> a = g.AudioSink()->SamplesSinceFlush();
  const std::vector<TExpectedPacket> audio = ExpectedAudio(*probe);
  ASSERT_FALSE(a.empty());
  EXPECT_LE(AbsoluteTime(a.front()), video[key].time);
  std::size_t first = 0;
  while (first < audio.size() && audio[first].time < AbsoluteTime(a.front()) - 1) ++first;
  std::vector<std::string> audioMismatches;
  CompareStream("audio", a, {audio.begin() + std::ptrdiff_t(first), audio.end()}, audioMismatches);
  for (const std::string& m : audioMismatches) ADD_FAILURE() << m;
}

INSTANTIATE_TEST_SUITE_P(Targets, AviSeek,
                         ::testing::Values(std::pair{"gop25.avi", 2.3}, std::pair{"gop25.avi", 2.98}, std::pair{"gop25.avi", 0.0},
                                           std::pair{"no-index.avi", 4.5}),
                         [](const auto& info) {
                           return TestCaseName(std::string(info.param.first) + "_" + std::to_string(int(info.param.second * 100)));
                         });

TEST(AviKeyFrames, TheListIsFfprobesKeyFrames) {
  INTEGRATION_FIXTURE("gop25.avi", path, probe);
  TPlaybackGraph g;
  QString error;
  ASSERT_TRUE(g.Open(path, &error, CLSID_SplitterAVI)) << error.toStdString();
  TInt64List list;
  g.Splitter()->GetKeyFrame(&list);
  std::vector<std::int64_t> got, want;
  for (int i = 0; i < list.Count(); ++i) got.push_back(list[i]);
  for (const TExpectedPacket& p : ExpectedVideo(*probe))
    if (p.key) want.push_back(p.time);
  EXPECT_EQ(got, want);
}

// A file above 1 GiB, which ffmpeg writes as OpenDML with AVIX extensions: every picture comes
// through the super and standard indexes. Opt-in (ZUV_BIG_FILE_TESTS=1): the file takes a while.
TEST(AviOpenDml, AFileAboveOneGibibytePlaysWhole) {
  if (qEnvironmentVariableIntValue("ZUV_BIG_FILE_TESTS") != 1) GTEST_SKIP() << "set ZUV_BIG_FILE_TESTS=1";
  if (!FfmpegToolsAvailable()) GTEST_SKIP() << "no ffmpeg";
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("big.avi"));
  ASSERT_EQ(RunTestProgram(QStringLiteral("ffmpeg"),
                           QString::fromLatin1("-y -v error -f lavfi -i testsrc=size=640x480:rate=25:duration=50 -c:v rawvideo "
                                               "-pix_fmt bgr24")
                                   .split(QLatin1Char(' ')) +
                               QStringList{path},
                           nullptr, 600000),
            0);
  ASSERT_GT(QFileInfo(path).size(), std::int64_t(1) << 30);
  TDemuxerPtr d = OpenDemuxer(path, openAvi);
  ASSERT_TRUE(d);
  EXPECT_EQ(AviPriv(d.get())->odml, 1);
  std::size_t frames = d->video->current ? 1 : 0;
  while (FillStreamBuffer(d->video)) ++frames;
  EXPECT_EQ(frames, 1250u);
}
