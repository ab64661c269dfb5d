// FLV files through the whole graph: every audio and video tag against ffprobe's packets, times
// from the tags' presentation times (AVC's composition offsets added) less the file's first
// time; the key-frame list; seeks.
#include <QTemporaryDir>
#include "IntegrationSupport.h"
#include "demux/flv/FlvDemuxer.h"
#include "foundation/streams/Int64List.h"
#include "tests/integration/PlaybackGraph.h"

namespace {
// The smallest time of the first packets: the parser's time base.
std::int64_t timeBase(const TProbeResult& probe) {
  std::int64_t base = std::numeric_limits<std::int64_t>::max();
  const std::size_t n = std::min<std::size_t>(probe.packets.size(), 8);
  for (std::size_t i = 0; i < n; ++i) base = std::min(base, probe.packets[i].pts.value_or(0));
  return base == std::numeric_limits<std::int64_t>::max() ? 0 : base;
}

std::vector<TExpectedPacket> expected(const TProbeResult& probe, const char* kind) {
  std::vector<TExpectedPacket> out;
  const TProbeStream* s = probe.FirstOfType(QLatin1String(kind));
  if (!s) return out;
  const std::int64_t base = timeBase(probe);
  for (const TProbePacket& p : probe.PacketsOf(s->index))
    out.push_back({p.size, p.key, ProbeTicksToHns(std::max<std::int64_t>(p.pts.value_or(0) - base, 0), *s)});
  return out;
}

}  // namespace
class FlvPacketMatch : public ::testing::TestWithParam<const char*> {};

TEST_P(FlvPacketMatch, SplitterDeliversEveryTag) {
  INTEGRATION_FIXTURE(GetParam(), path, probe);
  TPlaybackGraph g;
  QString error;
  ASSERT_TRUE(g.Open(path, &error, CLSID_SplitterFLV)) << error.toStdString();
  ASSERT_EQ(g.RunToEnd(), S_OK);
  ASSERT_TRUE(g.VideoSink() && g.AudioSink());
  std::vector<std::string> mismatches;
  CompareStream("video", g.VideoSink()->Samples(), expected(*probe, "video"), mismatches);
  CompareStream("audio", g.AudioSink()->Samples(), expected(*probe, "audio"), mismatches);
  EXPECT_EQ(g.VideoSink()->EndsOfStream(), 1);
  EXPECT_EQ(g.AudioSink()->EndsOfStream(), 1);
  for (const std::string& m : mismatches) ADD_FAILURE() << m;
}

INSTANTIATE_TEST_SUITE_P(Files, FlvPacketMatch, ::testing::Values("flv1-mp3.flv", "h264-aac.flv", "late.flv"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return TestCaseName(info.param); });

// A script tag whose metadata nests objects and arrays a hundred thousand deep, in front of the
// file's own tags: the metadata is passed over and every tag still plays.
TEST(FlvPacketMatch, DeeplyNestedMetadataIsPassedOver) {
  INTEGRATION_FIXTURE("h264-aac.flv", path, probe);
  QByteArray data = QByteArray("\x02\x00\x0A" "onMetaData\x08\x00\x00\x00\x01", 18);
  for (int i = 0; i < 100000; ++i) data += i % 2 ? QByteArray("\x00\x01" "a\x03", 4) : QByteArray("\x00\x01" "b\x0A\x00\x00\x00\x01\x03", 9);
  const auto be = [](std::uint32_t v, int bytes) {
    QByteArray b;
    for (int i = bytes - 1; i >= 0; --i) b += char(v >> (8 * i));
    return b;
  };
  const QByteArray tag = QByteArray(1, '\x12') + be(std::uint32_t(data.size()), 3) + QByteArray(7, '\0') + data +
                         be(std::uint32_t(11 + data.size()), 4);
  QByteArray bytes = FileBytes(path);
  bytes.insert(13, tag);
  QTemporaryDir dir;
  const QString deep = WriteFile(dir, QStringLiteral("deep.flv"), bytes);
  TPlaybackGraph g;
  QString error;
  ASSERT_TRUE(g.Open(deep, &error, CLSID_SplitterFLV)) << error.toStdString();
  ASSERT_EQ(g.RunToEnd(), S_OK);
  ASSERT_TRUE(g.VideoSink() && g.AudioSink());
  std::vector<std::string> mismatches;
  CompareStream("video", g.VideoSink()->Samples(), expected(*probe, "video"), mismatches);
  CompareStream("audio", g.AudioSink()->Samples(), expected(*probe, "audio"), mismatches);
  for (const std::string& m : mismatches) ADD_FAILURE() << m;
}

// The background index, driven to its end, lists the key frames with the tags' own times.
TEST(FlvIndex, KeyFramesCarryTheStoredTimes) {
  INTEGRATION_FIXTURE("late.flv", path, probe);
  const TProbeStream* v = probe->FirstOfType(QStringLiteral("video"));
  ASSERT_TRUE(v);
  std::vector<std::int64_t> want;
  for (const TProbePacket& p : probe->PacketsOf(v->index))
    if (p.key) want.push_back(ProbeTicksToHns(p.dts.value_or(0), *v));
  TDemuxerPtr d = OpenDemuxer(path, [](Tdemuxer* x) { return OpenFlvDemuxer(x) == 1; });
  ASSERT_TRUE(d);
  for (int step = 0; step < 1000 && d->demux_open_progress; ++step) d->demux_open_progress(d.get());
  EXPECT_FALSE(d->demux_open_progress);
  EXPECT_EQ(d->llCurrent, d->llTotal);
  TInt64List list;
  d->demux_keyframe(d.get(), &list, 0);
  std::vector<std::int64_t> got;
  for (int i = 0; i < list.Count(); ++i) got.push_back(list[i]);
  EXPECT_EQ(got, want);
}

// Before the index is complete a seek estimates a position and walks back to a key frame (and
// a sound tag) at or before the target.
TEST(FlvSeek, EstimatedSeekStartsAtAKeyFrameBeforeTheTarget) {
  INTEGRATION_FIXTURE("h264-aac.flv", path, probe);
  TPlaybackGraph g;
  QString error;
  ASSERT_TRUE(g.Open(path, &error, CLSID_SplitterFLV)) << error.toStdString();
  ASSERT_TRUE(SUCCEEDED(g.Pause()));
  ASSERT_EQ(g.SeekToKeyFrame(12000000), S_OK);
  ASSERT_EQ(g.RunToEnd(), S_OK);
  ASSERT_TRUE(g.VideoSink()->WaitForEndSinceFlush());
  ASSERT_TRUE(g.AudioSink()->WaitForEndSinceFlush());
  const std::vector<TRecordedSample> v = g.VideoSink()->SamplesSinceFlush(), a = g.AudioSink()->SamplesSinceFlush();
  ASSERT_FALSE(v.empty());
  ASSERT_FALSE(a.empty());
  EXPECT_TRUE(v.front().sync);
  EXPECT_LE(AbsoluteTime(v.front()), 12000000);
  EXPECT_LE(AbsoluteTime(a.front()), 12000000);
  const std::vector<TExpectedPacket> video = expected(*probe, "video");
  const auto key = std::find_if(video.begin(), video.end(), [&](const TExpectedPacket& p) { return p.time == AbsoluteTime(v.front()); });
  ASSERT_NE(key, video.end());
  EXPECT_TRUE(key->key);
  std::vector<std::string> mismatches;
  CompareStream("video", v, {key, video.end()}, mismatches);
  for (const std::string& m : mismatches) ADD_FAILURE() << m;
}
