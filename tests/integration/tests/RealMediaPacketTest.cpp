// RealMedia files made by ffmpeg through the whole graph, against ffprobe's packets and a stream
// copy of their bytes: RealVideo frames by their segment tables and data, sound packet by packet;
// the index scanned from the data; seeks.
#include "IntegrationSupport.h"
#include "demux/rm/RealDemuxer.h"
#include "tests/integration/PlaybackGraph.h"
#include "tests/support/RealBuilder.h"
#include "tests/support/TestChildProcess.h"
#include <QTemporaryDir>
#include <random>

namespace {

bool openReal(Tdemuxer* d) { return OpenRealDemuxer(d) == 1; }

std::int64_t msToHns(const TProbePacket& p) { return p.pts.value_or(0) * 10000; }

// A RealMedia file of one sipr stream (flavour 0: 29-byte blocks) in two superblocks of six
// 464-byte sub-packets of random bytes; no ffmpeg muxer writes sipr.
QByteArray siprFile() {
  TRealAudioSpec sipr;
  sipr.codec = sipr.interleaver = "sipr";
  sipr.coded_frame_size = sipr.sub_packet_size = 29;
  sipr.sub_packet_h = 6;
  sipr.frame_size = 464;
  sipr.rate = 8000;
  sipr.channels = 1;
  TRealFile file;
  file.duration = 2000;
  file.streams.push_back({0, 16000, "audio/x-pn-realaudio", RealAudioHeader(sipr)});
  std::mt19937 random(5);
  for (std::uint32_t superblock = 0; superblock < 2; ++superblock)
    for (std::uint32_t y = 0; y < sipr.sub_packet_h; ++y) {
      QByteArray payload(int(sipr.frame_size), '\0');
      for (char& b : payload) b = char(random());
      file.packets.push_back(RealPacket(0, superblock * 1000 + y * 100, y == 0 ? 2 : 0, payload));
    }
  return file.Build();
}

// Our frame: the segment count less one, the table, the data, then filler; ffprobe's: the same
// without the filler. Reports the first difference.
std::string compareFrame(const QByteArray& ours, const QByteArray& theirs) {
  if (theirs.isEmpty() || ours.isEmpty()) return "empty frame";
  const int prefix = 1 + 8 * (std::uint8_t(theirs[0]) + 1);
  if (ours.size() < theirs.size()) return "frame shorter than ffprobe's";
  if (ours.left(prefix) != theirs.left(prefix)) return "segment table differs";
  if (ours.mid(prefix, theirs.size() - prefix) != theirs.mid(prefix)) return "frame data differs";
  for (qsizetype i = theirs.size(); i < ours.size(); ++i)
    if (ours[i] != 0) return "filler is not zero";
  return {};
}

}  // namespace

class RealMediaPacketMatch : public ::testing::TestWithParam<const char*> {};

TEST_P(RealMediaPacketMatch, FramesAndSoundEqualFfprobes) {
  INTEGRATION_FIXTURE(GetParam(), path, probe);
  TPlaybackGraph g;
  QString error;
  ASSERT_TRUE(g.Open(path, &error, CLSID_SplitterRM)) << error.toStdString();
  ASSERT_EQ(g.RunToEnd(), S_OK);
  ASSERT_TRUE(g.VideoSink() && g.AudioSink());
  const TProbeStream* vs = probe->FirstOfType(QStringLiteral("video"));
  const TProbeStream* as = probe->FirstOfType(QStringLiteral("audio"));
  ASSERT_TRUE(vs && as);
  const std::vector<TProbePacket> vp = probe->PacketsOf(vs->index), ap = probe->PacketsOf(as->index);
  const std::vector<QByteArray> frames = CutIntoPackets(FileBytes(FixturePath(QString::fromLatin1(GetParam()) + ".v.raw")), vp);
  const std::vector<QByteArray> sound = CutIntoPackets(FileBytes(FixturePath(QString::fromLatin1(GetParam()) + ".a.raw")), ap);

  const std::vector<TRecordedSample> v = g.VideoSink()->Samples();
  ASSERT_EQ(v.size(), vp.size());
  int bad = 0;
  for (std::size_t i = 0; i < v.size() && bad < 5; ++i) {
    const std::string diff = compareFrame(v[i].bytes, frames[i]);
    const bool timeOk = v[i].timed && AbsoluteTime(v[i]) == msToHns(vp[i]);
    if (diff.empty() && timeOk && v[i].sync == vp[i].key) continue;
    ++bad;
    ADD_FAILURE() << "frame " << i << ": " << diff << " time " << AbsoluteTime(v[i]) << " (" << msToHns(vp[i])
                  << ") sync " << v[i].sync << " (" << vp[i].key << ")";
  }
  // Sound: the same bytes in the same packets; a packet sharing its time with the one before
  // carries none of its own.
  const std::vector<TRecordedSample> a = g.AudioSink()->Samples();
  ASSERT_EQ(a.size(), ap.size());
  for (std::size_t i = 0; i < a.size() && bad < 10; ++i) {
    const bool ownTime = i == 0 || ap[i].pts != ap[i - 1].pts;
    const bool timeOk = !ownTime || (a[i].timed && AbsoluteTime(a[i]) == msToHns(ap[i]));
    if (a[i].bytes == sound[i] && timeOk) continue;
    ++bad;
    ADD_FAILURE() << "sound packet " << i << ": " << a[i].size << " bytes (" << sound[i].size() << "), time "
                  << AbsoluteTime(a[i]) << " (" << msToHns(ap[i]) << ")";
  }
  EXPECT_EQ(g.VideoSink()->EndsOfStream(), 1);
  EXPECT_EQ(g.AudioSink()->EndsOfStream(), 1);
}

INSTANTIATE_TEST_SUITE_P(Files, RealMediaPacketMatch, ::testing::Values("rv20-ac3.rm", "rv10-144.rm"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return TestCaseName(info.param); });

// Without an INDX chunk the key packets are found by scanning the data at open: one entry per
// key frame, at ffprobe's times; the length is the last one's second.
// Sound alone: each packet once, in ffprobe's sizes and times, then the end (the data's end is
// no damage to step over).
TEST(RealMediaSoundOnly, EveryPacketOnce) {
  INTEGRATION_FIXTURE("ac3-only.rm", path, probe);
  TPlaybackGraph g;
  QString error;
  ASSERT_TRUE(g.Open(path, &error, CLSID_SplitterRM)) << error.toStdString();
  ASSERT_EQ(g.RunToEnd(), S_OK);
  ASSERT_TRUE(g.AudioSink());
  const TProbeStream* as = probe->FirstOfType(QStringLiteral("audio"));
  ASSERT_TRUE(as);
  const std::vector<TProbePacket> ap = probe->PacketsOf(as->index);
  const std::vector<TRecordedSample> a = g.AudioSink()->Samples();
  ASSERT_EQ(a.size(), ap.size());
  for (std::size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i].size, ap[i].size) << i;
    if (a[i].timed) EXPECT_EQ(AbsoluteTime(a[i]), msToHns(ap[i])) << i;
  }
  EXPECT_EQ(g.AudioSink()->EndsOfStream(), 1);
}

TEST(RealMediaIndex, ScannedFromTheData) {
  INTEGRATION_FIXTURE("rv20-ac3.rm", path, probe);
  TDemuxerPtr d = OpenDemuxer(path, openReal);
  ASSERT_TRUE(d);
  EXPECT_TRUE(d->seekable);
  const Treal_priv* p = RealPriv(d.get());
  std::vector<std::uint32_t> got, want;
  for (const Treal_index_entry& e : (*p->index)[std::size_t(d->video->id)]) got.push_back(e.timestamp);
  for (const TProbePacket& pk : probe->PacketsOf(probe->FirstOfType(QStringLiteral("video"))->index))
    if (pk.key) want.push_back(std::uint32_t(pk.pts.value_or(0)));
  EXPECT_EQ(got, want);
  double length = 0;
  EXPECT_EQ(d->demux_control(d.get(), DemuxCtrlTimeLength, &length), 1);
  EXPECT_EQ(length, 2);
}

// A seek starts at the last key frame before the target, and the sound with it.
TEST(RealMediaSeek, LandsOnTheLastKeyFrameBeforeTheTarget) {
  INTEGRATION_FIXTURE("rv20-ac3.rm", path, probe);
  const TProbeStream* vs = probe->FirstOfType(QStringLiteral("video"));
  std::int64_t expected = -1;
  for (const TProbePacket& pk : probe->PacketsOf(vs->index))
    if (pk.key && msToHns(pk) < 13000000) expected = msToHns(pk);
  ASSERT_GT(expected, 0);
  TPlaybackGraph g;
  QString error;
  ASSERT_TRUE(g.Open(path, &error, CLSID_SplitterRM)) << error.toStdString();
  ASSERT_TRUE(SUCCEEDED(g.Pause()));
  ASSERT_EQ(g.SeekToKeyFrame(13000000), S_OK);
  ASSERT_EQ(g.RunToEnd(), S_OK);
  ASSERT_TRUE(g.VideoSink()->WaitForEndSinceFlush());
  const std::vector<TRecordedSample> v = g.VideoSink()->SamplesSinceFlush(), a = g.AudioSink()->SamplesSinceFlush();
  ASSERT_FALSE(v.empty());
  ASSERT_FALSE(a.empty());
  EXPECT_TRUE(v.front().sync);
  EXPECT_EQ(AbsoluteTime(v.front()), expected);
  // The first sound packet after a seek carries no time of its own; the next timed one follows it.
  const auto timed = std::find_if(a.begin(), a.end(), [](const TRecordedSample& s) { return s.timed; });
  ASSERT_NE(timed, a.end());
  EXPECT_LE(std::llabs(AbsoluteTime(*timed) - expected), 500000);
}

// sipr superblocks come out with their nibbles reordered exactly as ffmpeg's demuxer does it.
TEST(RealMediaSipr, SuperblocksEqualFfmpegs) {
  if (!FfmpegToolsAvailable()) GTEST_SKIP() << "the ffmpeg and ffprobe tools are not installed";
  QTemporaryDir dir;
  const QString path = WriteFile(dir, QStringLiteral("sipr.rm"), siprFile());
  ASSERT_FALSE(path.isEmpty());
  QByteArray theirs;
  RunTestProgram(QStringLiteral("ffmpeg"),
                 {QStringLiteral("-v"), QStringLiteral("quiet"), QStringLiteral("-i"), path, QStringLiteral("-map"),
                  QStringLiteral("0:a"), QStringLiteral("-c"), QStringLiteral("copy"), QStringLiteral("-f"),
                  QStringLiteral("data"), QStringLiteral("-")},
                 &theirs, 60000, nullptr);
  ASSERT_EQ(theirs.size(), 2 * 6 * 464);
  TPlaybackGraph g;
  QString error;
  ASSERT_TRUE(g.Open(path, &error, CLSID_SplitterRM)) << error.toStdString();
  ASSERT_EQ(g.RunToEnd(), S_OK);
  ASSERT_TRUE(g.AudioSink());
  QByteArray ours;
  for (const TRecordedSample& s : g.AudioSink()->Samples()) {
    EXPECT_EQ(s.size, 29);
    ours += s.bytes;
  }
  EXPECT_TRUE(ours == theirs);
}
