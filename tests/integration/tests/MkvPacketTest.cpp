// Matroska files through the whole graph: every packet against what mkvinfo and ffprobe read;
// Vorbis sound starts with its three header packets.
#include <QFile>
#include "IntegrationSupport.h"
#include "demux/splitter/SplitterFormats.h"
#include "MkvExpectations.h"
#include "tests/integration/PlaybackGraph.h"

namespace {

// The lacing of a block at its file position: 0 none, 1 Xiph, 2 fixed, 3 EBML.
int lacingAt(const QByteArray& file, std::int64_t pos) {
  // The leading zero bits of the first byte give an EBML number's length: 0x81 has none, so 24 -
  // 23 = 1 byte; 0x40 has one, so 2. Zero is handled apart because __builtin_clz is undefined for
  // it.
  auto vintLength = [](std::uint8_t b) { return b ? __builtin_clz(std::uint32_t(b)) - 23 : 9; };
  qsizetype p = qsizetype(pos);
  // 0xA3 is the ID of a SimpleBlock. Anything else, or a position outside the file, gives -1,
  // which equals no lacing a case asks for.
  if (p < 0 || p + 16 > file.size() || std::uint8_t(file[p]) != 0xA3) return -1;
  p += 1;
  p += vintLength(std::uint8_t(file[p]));
  // Past the size come the track number, also of variable length, and two bytes of time; p then
  // stands on the flags.
  p += vintLength(std::uint8_t(file[p])) + 2;
  // Lacing is bits 1 and 2 of the flags: 0x84 gives 2, 0x86 gives 3.
  return (std::uint8_t(file[p]) >> 1) & 3;
}

struct TMkvCase {
  const char* file;
  int lacing = -1;  // the lacing the sound's blocks must show (-1: not checked)
  bool vorbis = false;
};

const TMkvCase kCases[] = {
    {"h264-aac.mkv"}, {"vorbis.mkv", 3, true}, {"ac3.mkv", 2}, {"mp3.mkv", 1}, {"blockgroups.mkv"},
    {"no-cues.mkv"},  {"zlib.mkv"},           {"live.mkv"},   {"unknown-size.mkv"}, {"gop25-pgs.mkv"},
    {"gop25-dvdsub.mkv"}, {"late-video.mkv"},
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
    // One matching block is enough. Blocks with a single frame are left out, as they need no
    // lacing.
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
  const std::vector<TExpectedPacket> video = MkvExpectedPackets(*info, *probe, QStringLiteral("video"), mismatches).packets;
  const std::vector<TExpectedPacket> audio = MkvExpectedPackets(*info, *probe, QStringLiteral("audio"), mismatches).packets;
  std::vector<TRecordedSample> sound = g.AudioSink()->Samples();
  if (c.vorbis) {
    ASSERT_GE(sound.size(), 3u);
    for (int i = 0; i < 3; ++i) {
      ASSERT_GE(sound[i].bytes.size(), 7);
      // Vorbis numbers its header packets 1, 3 and 5, each number followed by the word "vorbis".
      EXPECT_EQ(sound[i].bytes[0], char(1 + 2 * i));
      EXPECT_EQ(sound[i].bytes.mid(1, 6), QByteArray("vorbis"));
    }
    // The headers are not among the blocks' packets, so they must go before the lists are
    // compared, or every pair would be off by three.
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
