// A RealAudio 14.4 file (version 3: no ffmpeg muxer writes one) made of the speech frames of an
// ffmpeg RealMedia file, through the whole graph and against ffprobe: the same bytes in blocks
// of 20, at the times of ffprobe's packets.
#include "IntegrationSupport.h"
#include "tests/integration/PlaybackGraph.h"
#include "tests/support/PackedBytes.h"
#include <QTemporaryDir>


TEST(RealAudioPackets, Version3BlocksEqualFfprobes) {
  if (!FfmpegToolsAvailable()) GTEST_SKIP() << "the ffmpeg and ffprobe tools are not installed";
  const QByteArray speech = FileBytes(FixturePath(QStringLiteral("rv10-144.rm.a.raw")));
  ASSERT_FALSE(speech.isEmpty());
  ASSERT_EQ(speech.size() % 20, 0);
  // Header size 28: the data starts 8 bytes behind it, after four strings and the codec code.
  QByteArray file = QByteArray(".ra\xFD", 4) + Be16(3) + Be16(28) + QByteArray(10, '\0') + Be32(std::uint32_t(speech.size()));
  for (int i = 0; i < 4; ++i) file += QByteArray("\x01x", 2);
  file += QByteArray(1, '\0') + QByteArray("\x04lpcJ", 5);
  ASSERT_EQ(file.size(), 36);
  file += speech;
  QTemporaryDir dir;
  const QString path = WriteFile(dir, QStringLiteral("speech.ra"), file);
  ASSERT_FALSE(path.isEmpty());
  const std::optional<TProbeResult> probe = ProbeFile(path);
  ASSERT_TRUE(probe && !probe->packets.empty());

  TPlaybackGraph g;
  QString error;
  ASSERT_TRUE(g.Load(path, &error, CLSID_SplitterRA)) << error.toStdString();
  ASSERT_EQ(g.RunToEnd(), S_OK);
  ASSERT_TRUE(g.AudioSink());
  const std::vector<TRecordedSample> got = g.AudioSink()->Samples();
  ASSERT_EQ(got.size(), std::size_t(speech.size() / 20));
  QByteArray joined;
  for (const TRecordedSample& s : got) {
    ASSERT_EQ(s.size, 20);
    joined += s.bytes;
  }
  EXPECT_EQ(joined, speech);
  // ffprobe's packets hold 50 blocks each; the block that starts one is at its time.
  std::size_t block = 0;
  for (const TProbePacket& p : probe->packets) {
    ASSERT_LT(block, got.size());
    if (block > 0) {
      EXPECT_EQ(AbsoluteTime(got[block]), ProbeTicksToHns(p.pts.value_or(0), probe->streams[0])) << block;
    }
    block += std::size_t(p.size / 20);
  }
  EXPECT_EQ(block, got.size());
  EXPECT_EQ(g.AudioSink()->EndsOfStream(), 1);
}
