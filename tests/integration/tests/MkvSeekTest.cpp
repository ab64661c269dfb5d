// Positioning in Matroska files through the splitter's IMediaSeeking, with a cue index and
// without one (the clusters seen so far, then a scan forward).
//
// The parser's rule: reading restarts at a cluster before the target, pictures before the
// target are dropped and the first key frame at or after it is where the new segment starts;
// sound restarts with the first sound block the file holds after that key frame. A seek that is
// not to a key frame starts the pictures at the key frame at or before the target, the segment
// at the target itself.
#include "MkvExpectations.h"
#include "foundation/streams/Int64List.h"
#include "tests/integration/PlaybackGraph.h"

namespace {
struct TSeekCase {
  const char* file;
  double seconds;
  bool exact = false;  // without AM_SEEKING_SeekToKeyFrame
};
void PrintTo(const TSeekCase& c, std::ostream* os) {
  *os << c.file << (c.exact ? " exactly to " : " to ") << c.seconds;
}

// ffmpeg's files with picture subtitles put the subtitles' positions into the video's cue points.
const TSeekCase kSeeks[] = {
    {"gop25.mkv", 2.3},           {"gop25.mkv", 3.0},           {"gop25.mkv", 0.0},
    {"gop25-no-cues.mkv", 2.3},   {"gop25-no-cues.mkv", 4.6},   {"gop25-no-cues.mkv", 0.0},
    {"gop25-pgs.mkv", 0.0},       {"gop25-pgs.mkv", 2.3},       {"gop25-dvdsub.mkv", 0.0},
    {"gop25.mkv", 2.5, true},     {"gop25-pgs.mkv", 2.5, true}, {"gop25-pgs.mkv", 0.0, true}};
}  // namespace

class MkvSeek : public ::testing::TestWithParam<TSeekCase> {};

TEST_P(MkvSeek, LandsOnTheKeyFrameTheRuleNames) {
  const TSeekCase& c = GetParam();
  MKV_FIXTURE(c.file, path, probe, info);
  std::vector<std::string> mismatches;
  const TMkvExpected video = MkvExpectedPackets(*info, *probe, QStringLiteral("video"), mismatches);
  const TMkvExpected audio = MkvExpectedPackets(*info, *probe, QStringLiteral("audio"), mismatches);
  ASSERT_TRUE(mismatches.empty()) << mismatches.front();
  ASSERT_GT(info->clusters, 4) << "the fixture needs several clusters";
  const auto target = std::int64_t(c.seconds * 1e7);
  std::size_t key = video.packets.size();
  for (std::size_t i = 0; i < video.packets.size(); ++i) {
    const TExpectedPacket& p = video.packets[i];
    if (!p.key) continue;
    // An exact seek starts at the last key frame at or before the target (the first one when
    // the pictures begin later).
    if (c.exact ? p.time <= target || key == video.packets.size() : p.time >= target) key = i;
    if (!c.exact && key < video.packets.size()) break;
  }
  ASSERT_LT(key, video.packets.size());
  std::size_t sound = 0;
  if (c.seconds > 0)
    while (sound < audio.blocks.size() && audio.blocks[sound] < video.blocks[key]) ++sound;

  TPlaybackGraph g;
  QString error;
  ASSERT_TRUE(g.Open(path, &error, CLSID_SplitterMKV)) << error.toStdString();
  ASSERT_TRUE(SUCCEEDED(g.Pause()));
  ASSERT_EQ(c.exact ? g.Seek(target) : g.SeekToKeyFrame(target), S_OK);
  ASSERT_EQ(g.RunToEnd(), S_OK);
  ASSERT_TRUE(g.VideoSink()->WaitForEndSinceFlush());
  ASSERT_TRUE(g.AudioSink()->WaitForEndSinceFlush());
  const std::vector<TRecordedSample> v = g.VideoSink()->SamplesSinceFlush();
  ASSERT_FALSE(v.empty());
  EXPECT_EQ(v.front().segmentStart, c.seconds > 0 && !c.exact ? video.packets[key].time : target);
  CompareStream("video", v, {video.packets.begin() + std::ptrdiff_t(key), video.packets.end()}, mismatches);
  CompareStream("audio", g.AudioSink()->SamplesSinceFlush(),
                {audio.packets.begin() + std::ptrdiff_t(sound), audio.packets.end()}, mismatches);
  for (const std::string& m : mismatches) ADD_FAILURE() << m;
}

INSTANTIATE_TEST_SUITE_P(Targets, MkvSeek, ::testing::ValuesIn(kSeeks), [](const ::testing::TestParamInfo<TSeekCase>& info) {
  return TestCaseName(std::string(info.param.file) + (info.param.exact ? "_exactly_" : "_") +
                      std::to_string(int(info.param.seconds * 10)));
});

// Also for a file whose first cluster starts late (ffmpeg's, at the sound's priming delay): the
// list is in the packets' time.
class MkvKeyFrames : public ::testing::TestWithParam<const char*> {};

TEST_P(MkvKeyFrames, TheListIsTheCuedKeyFrames) {
  MKV_FIXTURE(GetParam(), path, probe, info);
  std::vector<std::string> problems;
  const TMkvExpected video = MkvExpectedPackets(*info, *probe, QStringLiteral("video"), problems);
  std::vector<std::int64_t> expected;
  for (const TExpectedPacket& p : video.packets)
    if (p.key) expected.push_back(p.time);
  ASSERT_GE(expected.size(), 4u);
  TPlaybackGraph g;
  QString error;
  ASSERT_TRUE(g.Open(path, &error, CLSID_SplitterMKV)) << error.toStdString();
  TInt64List list;
  g.Splitter()->GetKeyFrame(&list);
  std::vector<std::int64_t> got;
  for (int i = 0; i < list.Count(); ++i) got.push_back(list[i]);
  EXPECT_EQ(got, expected);
}

INSTANTIATE_TEST_SUITE_P(Files, MkvKeyFrames, ::testing::Values("gop25.mkv", "h264-aac.mkv", "gop25-pgs.mkv"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return TestCaseName(info.param); });
