// Positioning through the splitter's IMediaSeeking on a graph made by the graph manager.
//
// The MP4 parser's rule: a seek lands on the video key frame whose time is nearest the target
// (of two equally near, the later), and audio restarts at its last packet at or before that
// key frame. With AM_SEEKING_SeekToKeyFrame the new segment starts at the key frame, or at the
// target when the key frame lies after it; either way the key frame's absolute time is kept.
#include "IntegrationSupport.h"
#include "foundation/streams/Int64List.h"
#include "tests/integration/PlaybackGraph.h"

namespace {
struct TKeyFrame {
  std::size_t index;  // in the stream's packets (decoding order)
  std::int64_t time;
};

std::vector<TKeyFrame> keyFrames(const std::vector<TExpectedPacket>& video) {
  std::vector<TKeyFrame> out;
  for (std::size_t i = 0; i < video.size(); ++i)
    if (video[i].key) out.push_back({i, video[i].time});
  return out;
}

TKeyFrame nearestKeyFrame(const std::vector<TKeyFrame>& keys, std::int64_t target) {
  TKeyFrame best = keys.front();
  for (const TKeyFrame& k : keys)
    if (std::llabs(k.time - target) <= std::llabs(best.time - target)) best = k;
  return best;
}

// The index of the last audio packet at or before t.
std::size_t audioRestart(const std::vector<TExpectedPacket>& audio, std::int64_t t) {
  std::size_t at = 0;
  for (std::size_t i = 0; i < audio.size(); ++i)
    if (audio[i].time <= t) at = i;
  return at;
}

// What each sink got since the last flush equals ffprobe's packets from the restart points on.
void expectResumedAt(TPlaybackGraph& g, const std::vector<TExpectedPacket>& video,
                     const std::vector<TExpectedPacket>& audio, const TKeyFrame& key) {
  // The graph's completion may count an end one stream sent before the seek.
  ASSERT_TRUE(g.VideoSink()->WaitForEndSinceFlush());
  ASSERT_TRUE(g.AudioSink()->WaitForEndSinceFlush());
  const std::vector<TRecordedSample> v = g.VideoSink()->SamplesSinceFlush();
  ASSERT_FALSE(v.empty());
  EXPECT_TRUE(v.front().sync);
  EXPECT_EQ(v.front().size, video[key.index].size);
  EXPECT_NEAR(double(AbsoluteTime(v.front())), double(key.time), 1.0);
  std::vector<std::string> mismatches;
  CompareStream("video", v, {video.begin() + std::ptrdiff_t(key.index), video.end()}, mismatches);
  // From the first key frame every stream starts at its first packet (the sound's priming too).
  const std::size_t a0 = key.index == 0 ? 0 : audioRestart(audio, key.time);
  CompareStream("audio", g.AudioSink()->SamplesSinceFlush(), {audio.begin() + std::ptrdiff_t(a0), audio.end()},
                mismatches);
  for (const std::string& m : mismatches) ADD_FAILURE() << m;
}
}  // namespace

TEST(SplitterSeeking, KeyFrameListIsFfprobesKeyFrames) {
  INTEGRATION_FIXTURE("h264-aac.mp4", path, probe);
  TPlaybackGraph g;
  QString error;
  ASSERT_TRUE(g.Open(path, &error)) << error.toStdString();
  TInt64List list;
  g.Splitter()->GetKeyFrame(&list);
  std::vector<std::int64_t> got;
  for (int i = 0; i < list.Count(); ++i) got.push_back(list[i]);
  std::vector<std::int64_t> expected;
  for (const TKeyFrame& k : keyFrames(ExpectedVideo(*probe))) expected.push_back(k.time);
  EXPECT_EQ(got, expected);
}

class SeekWhilePaused : public ::testing::TestWithParam<double> {};

TEST_P(SeekWhilePaused, LandsOnTheNearestKeyFrame) {
  INTEGRATION_FIXTURE("h264-aac.mp4", path, probe);
  const std::vector<TExpectedPacket> video = ExpectedVideo(*probe), audio = ExpectedAudio(*probe);
  const std::vector<TKeyFrame> keys = keyFrames(video);
  ASSERT_GE(keys.size(), 4u) << "the fixture needs key frames to choose from";
  const auto target = std::int64_t(GetParam() * 1e7);
  const TKeyFrame key = nearestKeyFrame(keys, target);

  TPlaybackGraph g;
  QString error;
  ASSERT_TRUE(g.Open(path, &error)) << error.toStdString();
  ASSERT_TRUE(SUCCEEDED(g.Pause()));
  ASSERT_EQ(g.SeekToKeyFrame(target), S_OK);
  ASSERT_EQ(g.RunToEnd(), S_OK);
  EXPECT_GE(g.VideoSink()->Flushes(), 1);
  expectResumedAt(g, video, audio, key);
}

// Between two key frames nearer the later one, nearer the earlier one, on one, and at 0.
INSTANTIATE_TEST_SUITE_P(Targets, SeekWhilePaused, ::testing::Values(0.8, 1.1, 1.44, 0.0));

// A file whose samples all lie in movie fragments seeks on their key frames as well.
TEST(SplitterSeeking, FragmentedFileSeeksOntoKeyFrames) {
  INTEGRATION_FIXTURE("fragmented.mp4", path, probe);
  const std::vector<TExpectedPacket> video = ExpectedVideo(*probe), audio = ExpectedAudio(*probe);
  const std::vector<TKeyFrame> keys = keyFrames(video);
  ASSERT_GE(keys.size(), 4u);
  for (const double seconds : {0.8, 1.1}) {
    SCOPED_TRACE(seconds);
    const auto target = std::int64_t(seconds * 1e7);
    TPlaybackGraph g;
    QString error;
    ASSERT_TRUE(g.Open(path, &error)) << error.toStdString();
    ASSERT_TRUE(SUCCEEDED(g.Pause()));
    ASSERT_EQ(g.SeekToKeyFrame(target), S_OK);
    ASSERT_EQ(g.RunToEnd(), S_OK);
    expectResumedAt(g, video, audio, nearestKeyFrame(keys, target));
  }
}

TEST(SplitterSeeking, SeekDuringPlaybackFlushesAndResumes) {
  INTEGRATION_FIXTURE("h264-aac.mp4", path, probe);
  const std::vector<TExpectedPacket> video = ExpectedVideo(*probe), audio = ExpectedAudio(*probe);
  const std::vector<TKeyFrame> keys = keyFrames(video);
  ASSERT_GE(keys.size(), 4u);
  const TKeyFrame key = keys[3];

  TPlaybackGraph g;
  QString error;
  ASSERT_TRUE(g.Open(path, &error)) << error.toStdString();
  // The video stream waits after 10 pictures, so the seek comes while it plays.
  g.VideoSink()->HoldAfter(10);
  ASSERT_TRUE(SUCCEEDED(g.Run()));
  ASSERT_TRUE(g.VideoSink()->WaitUntilHeld());
  EXPECT_EQ(g.VideoSink()->Flushes(), 0);
  EXPECT_EQ(g.VideoSink()->Samples().size(), 10u);
  ASSERT_EQ(g.SeekToKeyFrame(key.time), S_OK);
  ASSERT_EQ(g.WaitForComplete(), S_OK);
  EXPECT_GE(g.VideoSink()->Flushes(), 1);
  EXPECT_GE(g.AudioSink()->Flushes(), 1);
  expectResumedAt(g, video, audio, key);
  EXPECT_EQ(g.VideoSink()->EndsOfStream(), 1);
}
