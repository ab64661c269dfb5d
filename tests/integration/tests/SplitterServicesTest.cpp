// The splitter's services over the containers: thumbnails that leave playback alone, and the
// key-frame times of a file read without a filter.
#include "IntegrationSupport.h"
#include "demux/formats/KeyFramePositions.h"
#include "foundation/streams/BufferedStreamReader.h"
#include "outside/audiolibs/AudioLibraryModules.h"
#include "tests/integration/MkvInfo.h"
#include "platform/vcl/HandleStream.h"
#include "tests/integration/PlaybackGraph.h"

namespace {
struct TThumbCase {
  const char* file;
  GUID clsid;
};
void PrintTo(const TThumbCase& c, std::ostream* os) { *os << c.file; }
const TThumbCase kThumbs[] = {{"gop25.mkv", CLSID_SplitterMKV}, {"gop25.avi", CLSID_SplitterAVI},
                              {"h264-aac.flv", CLSID_SplitterFLV}, {"theora-vorbis.ogv", CLSID_SplitterOgg}};
}  // namespace

class SplitterThumbnails : public ::testing::TestWithParam<TThumbCase> {};

// A key frame comes out of the thumbnail reader; the stream stays where playback had it and
// playback then delivers every picture.
TEST_P(SplitterThumbnails, AKeyFrameWithoutMovingPlayback) {
  INTEGRATION_FIXTURE(GetParam().file, path, probe);
  RegisterAudioLibraryModules();
  const TProbeStream* v = probe->FirstOfType(QStringLiteral("video"));
  ASSERT_TRUE(v);
  std::set<int> keySizes;
  for (const TProbePacket& p : probe->PacketsOf(v->index))
    if (p.key) keySizes.insert(p.size);
  TPlaybackGraph g;
  QString error;
  ASSERT_TRUE(g.Open(path, &error, GetParam().clsid)) << error.toStdString();
  TStream* s = g.Splitter()->FDemuxer->stream;
  const std::int64_t before = s->GetPosition();
  ASSERT_TRUE(g.Splitter()->ThumbnailTime(15000000));
  const Tdemux_packet* dp = g.Splitter()->ThumbnailPacket();
  ASSERT_NE(dp, nullptr);
  EXPECT_TRUE(keySizes.count(dp->len)) << "a thumbnail packet of " << dp->len << " bytes is no key frame";
  EXPECT_EQ(s->GetPosition(), before);
  ASSERT_EQ(g.RunToEnd(), S_OK);
  std::size_t nonEmpty = 0;
  for (const TRecordedSample& r : g.VideoSink()->Samples()) nonEmpty += r.size > 0;
  EXPECT_EQ(nonEmpty, probe->PacketsOf(v->index).size());
}

INSTANTIATE_TEST_SUITE_P(Files, SplitterThumbnails, ::testing::ValuesIn(kThumbs),
                         [](const ::testing::TestParamInfo<TThumbCase>& info) { return TestCaseName(info.param.file); });

// AVI, Matroska and MP4 files give their key frames; others give none.
TEST(KeyFramePositions, FromTheFirstParserThatOpensTheFile) {
  for (const char* file : {"gop25.avi", "gop25.mkv", "gop25.mp4", "tone.flac"}) {
    SCOPED_TRACE(file);
    INTEGRATION_FIXTURE(file, path, probe);
    TFileStream stream(path, fmOpenRead | fmShareDenyWrite);
    TInt64List list;
    const bool found = GetKeyFramePositions(&stream, list);
    const TProbeStream* v = probe->FirstOfType(QStringLiteral("video"));
    if (!v) {
      EXPECT_FALSE(found);
      continue;
    }
    ASSERT_TRUE(found);
    std::vector<std::int64_t> got, want;
    for (int i = 0; i < list.Count(); ++i) got.push_back(list[i]);
    // Matroska times count from the first cluster's.
    std::int64_t first = 0;
    if (QByteArray(file).endsWith(".mkv")) {
      const std::optional<TMkvInfo> info = ReadMkvInfo(path);
      ASSERT_TRUE(info);
      first = info->firstClusterNs.value_or(0) / 1000000 * 10000;
    }
    for (const TProbePacket& p : probe->PacketsOf(v->index))
      if (p.key) want.push_back(ProbeTicksToHns(p.pts.value_or(p.dts.value_or(0)), *v) - first);
    EXPECT_EQ(got, want);
  }
}

// Seeks in quick succession while both delivery threads run (ThreadSanitizer looks at the
// positions they share): the graph still completes, and after the last seek both streams are
// stamped from one base, near the target.
TEST(SplitterSeekStorm, BothStreamsShareTheLastSeeksBase) {
  for (const auto& [file, clsid] : {std::pair{"gop25.mkv", CLSID_SplitterMKV}, std::pair{"gop25.mp4", CLSID_SplitterMOV}}) {
    SCOPED_TRACE(file);
    INTEGRATION_FIXTURE(file, path, probe);
    TPlaybackGraph g;
    QString error;
    ASSERT_TRUE(g.Open(path, &error, clsid)) << error.toStdString();
    g.VideoSink()->HoldAfter(5);
    ASSERT_TRUE(SUCCEEDED(g.Run()));
    ASSERT_TRUE(g.VideoSink()->WaitUntilHeld());
    const std::int64_t targets[] = {40000000, 10000000, 30000000, 20000000};
    for (int i = 0; i < 24; ++i) ASSERT_EQ(g.SeekToKeyFrame(targets[i % 4]), S_OK);
    ASSERT_EQ(g.WaitForComplete(), S_OK);
    ASSERT_TRUE(g.VideoSink()->WaitForEndSinceFlush());
    ASSERT_TRUE(g.AudioSink()->WaitForEndSinceFlush());
    const std::vector<TRecordedSample> v = g.VideoSink()->SamplesSinceFlush(), a = g.AudioSink()->SamplesSinceFlush();
    ASSERT_FALSE(v.empty());
    ASSERT_FALSE(a.empty());
    EXPECT_EQ(v.front().segmentStart, a.front().segmentStart);
    EXPECT_NEAR(double(AbsoluteTime(v.front())), 20000000.0, 10000000.0);
    EXPECT_NEAR(double(AbsoluteTime(a.front())), double(AbsoluteTime(v.front())), 5000000.0);
  }
}
