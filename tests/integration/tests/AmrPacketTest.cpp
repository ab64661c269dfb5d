// AMR and AMR-WB files built from the frame tables (Debian's ffmpeg has no AMR encoder), through
// the whole graph, against ffprobe's amr demuxer: one packet per frame, header byte included.
#include "IntegrationSupport.h"
#include "demux/amr/AmrDemuxer.h"
#include "tests/integration/PlaybackGraph.h"
#include <QTemporaryDir>

namespace {

bool openAmr(Tdemuxer* d) { return OpenAmrDemuxer(d) == 1; }

// Frames of the modes in turn, each payload filled with its frame number.
QByteArray amrFile(bool wide, const std::vector<int>& modes, int frames) {
  QByteArray b = wide ? QByteArray("#!AMR-WB\n") : QByteArray("#!AMR\n");
  for (int i = 0; i < frames; ++i) {
    const int mode = modes[std::size_t(i) % modes.size()];
    b += char(mode << 3 | 4);
    b += QByteArray(AmrPayloadBytes(wide, mode), char(i));
  }
  return b;
}

QString write(const QTemporaryDir& dir, const char* name, const QByteArray& bytes) {
  return WriteFile(dir, QLatin1String(name), bytes);
}

}  // namespace

struct TAmrCase {
  const char* name;
  bool wide;
  std::vector<int> modes;
  bool timesToo;  // one mode throughout: the byte position gives ffprobe's times
};

class AmrPacketMatch : public ::testing::TestWithParam<TAmrCase> {};

TEST_P(AmrPacketMatch, OnePacketPerFrame) {
  if (!FfmpegToolsAvailable()) GTEST_SKIP() << "the ffmpeg and ffprobe tools are not installed";
  const TAmrCase& c = GetParam();
  QTemporaryDir dir;
  const QString path = write(dir, c.name, amrFile(c.wide, c.modes, 60));
  const std::optional<TProbeResult> probe = ProbeFile(path);
  ASSERT_TRUE(probe);
  TPlaybackGraph g;
  QString error;
  ASSERT_TRUE(g.Load(path, &error, CLSID_SplitterAMR)) << error.toStdString();
  ASSERT_EQ(g.RunToEnd(), S_OK);
  ASSERT_TRUE(g.AudioSink());
  const std::vector<TRecordedSample> got = g.AudioSink()->Samples();
  const std::vector<TProbePacket> want = probe->packets;
  const QByteArray file = FileBytes(path);
  ASSERT_EQ(got.size(), want.size());
  qsizetype at = c.wide ? 9 : 6;
  for (std::size_t i = 0; i < got.size(); ++i) {
    ASSERT_EQ(got[i].bytes, file.mid(at, want[i].size)) << "frame " << i;
    at += want[i].size;
    if (c.timesToo) EXPECT_EQ(AbsoluteTime(got[i]), ProbeTicksToHns(want[i].pts.value_or(0), probe->streams[0])) << i;
  }
  EXPECT_EQ(g.AudioSink()->EndsOfStream(), 1);
}

INSTANTIATE_TEST_SUITE_P(Files, AmrPacketMatch,
                         ::testing::Values(TAmrCase{"modes.amr", false, {0, 1, 2, 3, 4, 5, 6, 7, 8, 15, 15, 7, 3}, false},
                                           TAmrCase{"modes.awb", true, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 15, 14}, false},
                                           TAmrCase{"mode7.amr", false, {7}, true},
                                           TAmrCase{"mode8.awb", true, {8}, true}),
                         [](const ::testing::TestParamInfo<TAmrCase>& info) { return TestCaseName(info.param.name); });

TEST(Amr, LengthFromTheFirstModeAndSeeks) {
  QTemporaryDir dir;
  const QByteArray bytes = amrFile(false, {7}, 100);
  TDemuxerPtr d = OpenDemuxer(write(dir, "a.amr", bytes), openAmr);
  ASSERT_TRUE(d);
  double length = 0;
  ASSERT_EQ(d->demux_control(d.get(), DemuxCtrlTimeLength, &length), DemuxCtrlEstimate);
  EXPECT_DOUBLE_EQ(length, (bytes.size() - 6) * 8 / 12800.0);
  EXPECT_TRUE(d->seekable);
  // To the frame that starts at 1.0 s (frame 50), as an absolute time.
  EXPECT_EQ(d->demux_seek(d.get(), SeekAbsolute, 0, 1.0), -1.0);
  ASSERT_TRUE(FillStreamBuffer(d->audio));
  EXPECT_EQ(d->audio->current->pos, 6 + 50 * 32);
  EXPECT_DOUBLE_EQ(d->audio->current->pts, 1.0);

  // A first frame of a mode without a rate: no length, no seeking, every frame at 0.
  QByteArray silent = amrFile(false, {12, 7}, 10);
  d = OpenDemuxer(write(dir, "b.amr", silent), openAmr);
  ASSERT_TRUE(d);
  EXPECT_EQ(d->demux_control(d.get(), DemuxCtrlTimeLength, &length), DemuxCtrlUnknown);
  EXPECT_FALSE(d->seekable);
  int frames = 0;
  while (FillStreamBuffer(d->audio)) {
    EXPECT_EQ(d->audio->current->pts, 0);
    ++frames;
  }
  EXPECT_EQ(frames, 10);
  EXPECT_FALSE(OpenDemuxer(write(dir, "c.amr", QByteArray("#!AMX\n") + QByteArray(40, '\0')), openAmr));
}
