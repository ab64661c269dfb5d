// Raw DV from ffmpeg's dv muxer through the whole graph: whole frames on the picture pin at frame
// times, each frame's audio blocks on the sound pin; exact seeks; files without sound.
#include "IntegrationSupport.h"
#include "demux/dv/RawDvDemuxer.h"
#include "tests/integration/PlaybackGraph.h"
#include <QTemporaryDir>

namespace {

bool openDv(Tdemuxer* d) { return OpenRawDvDemuxer(d) == 1; }

QString writeBytes(const QTemporaryDir& dir, const QByteArray& bytes) { return WriteFile(dir, QStringLiteral("cut.dv"), bytes); }

}  // namespace

class RawDvPacketMatch : public ::testing::TestWithParam<const char*> {};

TEST_P(RawDvPacketMatch, EveryFrameOnBothPins) {
  INTEGRATION_FIXTURE(GetParam(), path, probe);
  TPlaybackGraph g;
  QString error;
  ASSERT_TRUE(g.Open(path, &error, CLSID_SplitterRawDV)) << error.toStdString();
  ASSERT_EQ(g.RunToEnd(), S_OK);
  ASSERT_TRUE(g.VideoSink() && g.AudioSink());
  const TProbeStream* vs = probe->FirstOfType(QStringLiteral("video"));
  const TProbeStream* as = probe->FirstOfType(QStringLiteral("audio"));
  ASSERT_TRUE(vs && as);
  const QByteArray file = FileBytes(path);
  const std::vector<TProbePacket> vp = probe->PacketsOf(vs->index), ap = probe->PacketsOf(as->index);
  const std::vector<TRecordedSample> v = g.VideoSink()->Samples(), a = g.AudioSink()->Samples();
  ASSERT_EQ(v.size(), vp.size());
  ASSERT_EQ(a.size(), ap.size());
  for (std::size_t i = 0; i < v.size(); ++i) {
    const qsizetype size = vp[i].size;
    ASSERT_EQ(v[i].bytes, file.mid(qsizetype(i) * size, size)) << "frame " << i;
    // The nine audio blocks of each 80-byte-block sequence, sequence after sequence.
    QByteArray blocks;
    for (qsizetype q = 0; q < size / 12000; ++q)
      for (qsizetype j = 0; j < 9; ++j) blocks += v[i].bytes.mid(q * 12000 + (6 + 16 * j) * 80, 80);
    ASSERT_EQ(a[i].bytes, blocks) << "frame " << i;
    EXPECT_LE(std::llabs(AbsoluteTime(v[i]) - ProbeTicksToHns(vp[i].pts.value_or(0), *vs)), 1) << "frame " << i;
    EXPECT_LE(std::llabs(AbsoluteTime(a[i]) - ProbeTicksToHns(ap[i].pts.value_or(0), *as)), 1) << "frame " << i;
  }
  EXPECT_EQ(g.VideoSink()->EndsOfStream(), 1);
  EXPECT_EQ(g.AudioSink()->EndsOfStream(), 1);
}

INSTANTIATE_TEST_SUITE_P(Files, RawDvPacketMatch, ::testing::Values("pal.dv", "ntsc.dv"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return TestCaseName(info.param); });

TEST(RawDv, SeeksAndLengthsAreArithmetic) {
  INTEGRATION_FIXTURE("pal.dv", path, probe);
  TDemuxerPtr d = OpenDemuxer(path, openDv);
  ASSERT_TRUE(d);
  EXPECT_EQ(d->v_streams[0]->height, 576);
  EXPECT_EQ(d->a_streams[0]->wf->nSamplesPerSec, 48000u);
  double length = 0;
  ASSERT_EQ(d->demux_control(d.get(), DemuxCtrlTimeLength, &length), 1);
  EXPECT_DOUBLE_EQ(length, 2.0);
  EXPECT_DOUBLE_EQ(d->demux_seek(d.get(), SeekAbsolute, 0, 1.0), 1.0);
  ASSERT_TRUE(FillStreamBuffer(d->video));
  EXPECT_EQ(d->video->current->pos, 3600000);
  EXPECT_DOUBLE_EQ(d->video->current->pts, 1.0);
  std::int32_t percent = 0;
  ASSERT_EQ(d->demux_control(d.get(), 11, &percent), 1);
  EXPECT_EQ(percent, 52);  // frame 26 of 50 is next
  // Relative and fractional seeks, limited to the file.
  EXPECT_DOUBLE_EQ(d->demux_seek(d.get(), 0, 0, 0.4), 36 / 25.0);
  EXPECT_DOUBLE_EQ(d->demux_seek(d.get(), SeekAbsolute | SeekFraction, 0, 0.5), 1.0);
  EXPECT_DOUBLE_EQ(d->demux_seek(d.get(), SeekAbsolute, 0, 99.0), 2.0);
  EXPECT_FALSE(FillStreamBuffer(d->video));
}

// A 525/60 file of one frame and a little more opens (its first frame is all that is read);
// anything shorter than 122,000 bytes is refused; a frame without the sound source pack gives no
// sound pin.
TEST(RawDv, ShortFilesAndSilentFrames) {
  INTEGRATION_FIXTURE("ntsc.dv", path, probe);
  const QByteArray file = FileBytes(path);
  QTemporaryDir dir;
  const QString one = writeBytes(dir, file.left(123000));
  TDemuxerPtr d = OpenDemuxer(one, openDv);
  ASSERT_TRUE(d);
  EXPECT_EQ(d->v_streams[0]->height, 480);
  std::int32_t frames = 0;
  while (FillStreamBuffer(d->video)) {
    ++frames;
    FreeStreamPackets(d->video);
  }
  EXPECT_EQ(frames, 1);
  d.reset();
  EXPECT_FALSE(OpenDemuxer(writeBytes(dir, file.left(121999)), openDv));
  QByteArray silent = file;
  silent[4323] = char(0xFF);
  d = OpenDemuxer(writeBytes(dir, silent), openDv);
  ASSERT_TRUE(d);
  EXPECT_FALSE(d->a_streams[0]);
  EXPECT_TRUE(d->v_streams[0]);
}
