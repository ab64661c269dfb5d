// Every packet the splitter delivers for an MP4/QuickTime file made by ffmpeg, compared stream
// by stream with ffprobe's packets of the same file.
#include <cctype>
#include "IntegrationSupport.h"
#include "tests/integration/PlaybackGraph.h"

namespace {
struct TPacketCase {
  const char* file;
  // 100 ns taken from ffprobe's video times: with negative composition offsets and no edit list
  // (CMAF) ffmpeg delays every picture by the most negative offset; the file puts the first one at 0.
  std::int64_t videoShift = 0;
};

const TPacketCase kCases[] = {
    {"h264-aac.mp4"},
    {"mpeg4-mp3.mov"},
    {"edit-cut-0.6.mp4"},
    {"edit-cut-0.8.mp4"},
    {"delayed-video.mp4"},
    {"late-video.mp4"},
    {"elst-v1.mp4"},
    {"subtitles.mp4"},
    {"fragmented.mp4"},
    {"frag-moov.mp4"},
    {"frag-moof-base.mp4"},
    {"frag-cmaf.mp4", 400000},
};

void PrintTo(const TPacketCase& c, std::ostream* os) { *os << c.file; }

}  // namespace

class PacketMatch : public ::testing::TestWithParam<TPacketCase> {};

TEST_P(PacketMatch, SplitterDeliversWhatFfprobeReads) {
  const TPacketCase& c = GetParam();
  INTEGRATION_FIXTURE(c.file, path, probe);
  TPlaybackGraph g;
  QString error;
  ASSERT_TRUE(g.Open(path, &error)) << error.toStdString();
  ASSERT_EQ(g.RunToEnd(), S_OK) << "no EC_COMPLETE";
  ASSERT_TRUE(g.VideoSink() && g.AudioSink()) << "the splitter made no video or no audio output";
  std::vector<std::string> mismatches;
  std::vector<TExpectedPacket> video = ExpectedVideo(*probe);
  for (TExpectedPacket& p : video) p.time -= c.videoShift;
  CompareStream("video", g.VideoSink()->Samples(), video, mismatches);
  CompareStream("audio", g.AudioSink()->Samples(), ExpectedAudio(*probe), mismatches);
  EXPECT_EQ(g.VideoSink()->EndsOfStream(), 1);
  EXPECT_EQ(g.AudioSink()->EndsOfStream(), 1);
  for (const std::string& m : mismatches) ADD_FAILURE() << m;
}

INSTANTIATE_TEST_SUITE_P(Files, PacketMatch, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<TPacketCase>& info) { return TestCaseName(info.param.file); });
