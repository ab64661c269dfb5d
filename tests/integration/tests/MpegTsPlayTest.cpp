// Transport streams through the splitter against ffprobe's packets of the same files: one video
// sample per packet with its time, key flag and bytes (length-prefixed units for H.264), one
// AAC sample per frame without its header, AC-3 and MP2 bytes as ffmpeg copies them out.
#include <QFile>
#include <QTemporaryDir>
#include <cctype>
#include "IntegrationSupport.h"
#include "tests/integration/PlaybackGraph.h"

namespace {

struct TTsCase {
  const char* file;
  const char* videoCopy;  // the video as ffmpeg copies it out, one packet after the other
  bool avc;               // samples carry length-prefixed units
  const char* audioCopy;  // nil: AAC, checked frame by frame
};

const TTsCase kCases[] = {
    {"h264-aac.ts", "h264-aac.ts.v.raw", true, nullptr},
    {"h264-aac.m2ts", "h264-aac.ts.v.raw", true, nullptr},
    {"h264-aac-204.ts", "h264-aac.ts.v.raw", true, nullptr},
    {"mpeg2-ac3.ts", "mpeg2-ac3.ts.v.raw", false, "mpeg2-ac3.ts.a.raw"},
    {"mpeg2-mp2.ts", "mpeg2-mp2.ts.v.raw", false, "mpeg2-mp2.ts.a.raw"},
    {"wrap.ts", "wrap.ts.v.raw", true, nullptr},
};

void PrintTo(const TTsCase& c, std::ostream* os) { *os << c.file; }



}  // namespace

class MpegTsFiles : public ::testing::TestWithParam<TTsCase> {};

TEST_P(MpegTsFiles, SamplesAreFfprobesPackets) {
  const TTsCase& c = GetParam();
  INTEGRATION_FIXTURE(c.file, path, probe);
  const QByteArray videoCopy = FileBytes(FixturePath(QLatin1String(c.videoCopy)));
  ASSERT_FALSE(videoCopy.isEmpty());
  TPlaybackGraph g;
  QString error;
  ASSERT_TRUE(g.Open(path, &error, CLSID_SplitterMPEGTS)) << error.toStdString();
  ASSERT_EQ(g.RunToEnd(), S_OK);
  ASSERT_TRUE(g.VideoSink() && g.AudioSink());

  const TProbeStream* pv = probe->FirstOfType(QStringLiteral("video"));
  const TProbeStream* pa = probe->FirstOfType(QStringLiteral("audio"));
  ASSERT_TRUE(pv && pa);
  const std::vector<TProbePacket> want = probe->PacketsOf(pv->index);
  const std::vector<TRecordedSample> got = g.VideoSink()->Samples();
  ASSERT_EQ(got.size(), want.size());
  // Times are ffprobe's less the first delivered one.
  const std::int64_t delta = AbsoluteTime(got[0]) - ProbeTicksToHns(want[0].pts.value_or(0), *pv);
  qsizetype at = 0;
  int mismatches = 0;
  for (std::size_t i = 0; i < want.size() && mismatches < 8; ++i) {
    SCOPED_TRACE(i);
    const QByteArray packet = videoCopy.mid(at, want[i].size);
    at += want[i].size;
    const QByteArray expected = c.avc ? LengthPrefixedUnits(packet) : packet;
    const std::int64_t time = ProbeTicksToHns(want[i].pts.value_or(0), *pv) + delta;
    const bool ok = got[i].bytes == expected && got[i].sync == want[i].key && got[i].timed &&
                    std::llabs(AbsoluteTime(got[i]) - time) <= 1;
    if (!ok) {
      ++mismatches;
      ADD_FAILURE() << "sample " << i << ": " << got[i].size << " bytes (want " << expected.size() << "), sync "
                    << got[i].sync << " (want " << want[i].key << "), time " << AbsoluteTime(got[i]) << " (want "
                    << time << ")";
    }
  }

  const std::vector<TRecordedSample> sound = g.AudioSink()->Samples();
  ASSERT_FALSE(sound.empty());
  if (!c.audioCopy) {
    const std::vector<TProbePacket> frames = probe->PacketsOf(pa->index);
    ASSERT_EQ(sound.size(), frames.size());
    for (std::size_t i = 0; i < frames.size(); ++i) EXPECT_EQ(sound[i].size, frames[i].size - 7) << i;
  } else {
    QByteArray joined;
    for (const TRecordedSample& s : sound) joined += s.bytes;
    EXPECT_TRUE(joined == FileBytes(FixturePath(QLatin1String(c.audioCopy)))) << joined.size() << " bytes of sound";
  }
  // Sound keeps the pictures' clock: its first time is ffprobe's on the same shift.
  EXPECT_NEAR(double(AbsoluteTime(sound[0])), double(ProbeTicksToHns(probe->PacketsOf(pa->index)[0].pts.value_or(0), *pa) + delta),
              1.0);
  EXPECT_EQ(g.VideoSink()->EndsOfStream(), 1);
  EXPECT_EQ(g.AudioSink()->EndsOfStream(), 1);
}

INSTANTIATE_TEST_SUITE_P(Files, MpegTsFiles, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<TTsCase>& info) { return TestCaseName(info.param.file); });
