// Matroska files through the whole graph: every packet against what mkvinfo and ffprobe read.
// The parser's rules: times count from the first cluster's time (a block before it at 0), the
// frames of a laced block follow at the track's default duration (or the group's duration, or
// all at the block's time), key flags are the block's own, and Vorbis sound starts with its
// three header packets.
#include <QFile>
#include "IntegrationSupport.h"
#include "demux/splitter/SplitterFormats.h"
#include "tests/integration/MkvInfo.h"
#include "tests/integration/PlaybackGraph.h"

namespace {

#define MKV_FIXTURE(name, path, probe, info)                                                    \
  INTEGRATION_FIXTURE(name, path, probe);                                                       \
  if (!MkvToolsAvailable()) GTEST_SKIP() << "mkvtoolnix is not installed";                      \
  const std::optional<TMkvInfo> info = ReadMkvInfo(path, &fixtureError_);                       \
  ASSERT_TRUE(info.has_value()) << fixtureError_.toStdString()

// The parser's packets of one track as mkvinfo's blocks give them, with ffprobe's sizes and key
// flags (the two tools must agree on the count).
std::vector<TExpectedPacket> expectedOf(const TMkvInfo& info, const TProbeResult& probe, const QString& type,
                                        std::vector<std::string>& problems) {
  std::vector<TExpectedPacket> out;
  const TMkvInfoTrack* track = info.FirstOfType(type);
  const TProbeStream* stream = probe.FirstOfType(type == QLatin1String("subtitles") ? QStringLiteral("subtitle") : type);
  if (!track || !stream) return out;
  const std::int64_t firstMs = info.firstClusterNs.value_or(0) / 1000000;
  for (const TMkvInfoBlock& b : info.blocks) {
    if (b.track != track->number) continue;
    const std::int64_t ms = std::max<std::int64_t>(b.timestampNs / 1000000 - firstMs, 0);
    const double D = track->defaultDurationNs > 0 ? double(track->defaultDurationNs) / 1e9 : double(b.durationNs) / 1e9;
    for (std::size_t i = 0; i < b.frames.size(); ++i)
      out.push_back({b.frames[i], b.key, std::int64_t(std::nearbyint((double(ms) / 1000.0 + double(i) * D) * 1e7))});
  }
  const std::vector<TProbePacket> packets = probe.PacketsOf(stream->index);
  if (packets.size() != out.size()) {
    problems.push_back(type.toStdString() + ": mkvinfo " + std::to_string(out.size()) + " frames, ffprobe " +
                       std::to_string(packets.size()));
    return out;
  }
  // ffprobe's sizes are those of the frames with their content encodings undone.
  for (std::size_t i = 0; i < out.size(); ++i) {
    out[i].size = packets[i].size;
    out[i].key = packets[i].key;
  }
  return out;
}

// The lacing of a block at its file position: 0 none, 1 Xiph, 2 fixed, 3 EBML.
int lacingAt(const QByteArray& file, std::int64_t pos) {
  auto vintLength = [](std::uint8_t b) { return b ? __builtin_clz(std::uint32_t(b)) - 23 : 9; };
  qsizetype p = qsizetype(pos);
  if (p < 0 || p + 16 > file.size() || std::uint8_t(file[p]) != 0xA3) return -1;
  p += 1;
  p += vintLength(std::uint8_t(file[p]));
  p += vintLength(std::uint8_t(file[p])) + 2;
  return (std::uint8_t(file[p]) >> 1) & 3;
}

struct TMkvCase {
  const char* file;
  int lacing = -1;  // the lacing the sound's blocks must show (-1: not checked)
  bool vorbis = false;
};

const TMkvCase kCases[] = {
    {"h264-aac.mkv"}, {"vorbis.mkv", 3, true}, {"ac3.mkv", 2}, {"mp3.mkv", 1}, {"blockgroups.mkv"},
    {"no-cues.mkv"},  {"zlib.mkv"},           {"live.mkv"},   {"unknown-size.mkv"},
};
void PrintTo(const TMkvCase& c, std::ostream* os) { *os << c.file; }

}  // namespace

class MkvPacketMatch : public ::testing::TestWithParam<TMkvCase> {};

TEST_P(MkvPacketMatch, SplitterDeliversEveryBlockFrame) {
  const TMkvCase& c = GetParam();
  MKV_FIXTURE(c.file, path, probe, info);
  if (c.lacing >= 0) {
    const QByteArray bytes = FileBytes(path);
    const TMkvInfoTrack* audio = info->FirstOfType(QStringLiteral("audio"));
    ASSERT_TRUE(audio);
    bool seen = false;
    for (const TMkvInfoBlock& b : info->blocks)
      if (b.track == audio->number && b.simple && b.frames.size() > 1) seen = seen || lacingAt(bytes, b.position) == c.lacing;
    EXPECT_TRUE(seen) << "no sound block with lacing " << c.lacing;
  }
  TPlaybackGraph g;
  QString error;
  ASSERT_TRUE(g.Open(path, &error, CLSID_SplitterMKV)) << error.toStdString();
  ASSERT_EQ(g.RunToEnd(), S_OK) << "no EC_COMPLETE";
  ASSERT_TRUE(g.VideoSink() && g.AudioSink()) << "the splitter made no video or no audio output";
  std::vector<std::string> mismatches;
  const std::vector<TExpectedPacket> video = expectedOf(*info, *probe, QStringLiteral("video"), mismatches);
  std::vector<TExpectedPacket> audio = expectedOf(*info, *probe, QStringLiteral("audio"), mismatches);
  std::vector<TRecordedSample> sound = g.AudioSink()->Samples();
  if (c.vorbis) {
    ASSERT_GE(sound.size(), 3u);
    for (int i = 0; i < 3; ++i) {
      ASSERT_GE(sound[i].bytes.size(), 7);
      EXPECT_EQ(sound[i].bytes[0], char(1 + 2 * i));
      EXPECT_EQ(sound[i].bytes.mid(1, 6), QByteArray("vorbis"));
    }
    sound.erase(sound.begin(), sound.begin() + 3);
  }
  CompareStream("video", g.VideoSink()->Samples(), video, mismatches);
  CompareStream("audio", sound, audio, mismatches);
  EXPECT_EQ(g.VideoSink()->EndsOfStream(), 1);
  EXPECT_EQ(g.AudioSink()->EndsOfStream(), 1);
  for (const std::string& m : mismatches) ADD_FAILURE() << m;
}

INSTANTIATE_TEST_SUITE_P(Files, MkvPacketMatch, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<TMkvCase>& info) { return TestCaseName(info.param.file); });
