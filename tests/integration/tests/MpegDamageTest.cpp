// Program and transport streams with damage: a gap in the middle, and a second file with
// another program behind the first. What follows the damage plays as ffprobe reads it.
#include <QFile>
#include <memory>
#include "IntegrationSupport.h"
#include "demux/mpegps/MpegPsDemuxer.h"
#include "foundation/streams/BufferedStreamReader.h"
#include "platform/vcl/HandleStream.h"
#include "tests/integration/PlaybackGraph.h"

namespace {

// ends counts the ends of stream the video sink received; a run that failed keeps it at 0 with no
// samples.
struct TVideoRun {
  std::vector<TRecordedSample> samples;
  int ends = 0;
};

TVideoRun playVideo(const QString& path, REFCLSID clsid) {
  TPlaybackGraph g;
  QString error;
  TVideoRun run;
  // The order matters: the graph runs only if it opened, and the sink is asked for only after a
  // full run. ADD_FAILURE is used because gtest's ASSERT macros cannot return a value; the empty
  // run then fails the callers' checks.
  if (!g.Open(path, &error, clsid) || g.RunToEnd() != S_OK || !g.VideoSink()) {
    ADD_FAILURE() << "cannot play " << path.toStdString() << ": " << error.toStdString();
    return run;
  }
  // Copied out because the graph ends with this function.
  run.samples = g.VideoSink()->Samples();
  run.ends = g.VideoSink()->EndsOfStream();
  return run;
}
}  // namespace

TEST(MpegDamage, TransportStreamPlaysOnAfterAGap) {
  INTEGRATION_FIXTURE("cut.ts", path, probe);
  const TProbeStream* pv = probe->FirstOfType(QStringLiteral("video"));
  ASSERT_TRUE(pv);
  const std::vector<TProbePacket> want = probe->PacketsOf(pv->index);
  // The raw copy is cut by ffprobe's packet sizes, so pictures[i] and want[i] are the same
  // picture.
  const std::vector<QByteArray> pictures = CutIntoPackets(FileBytes(FixturePath(QStringLiteral("cut.ts.v.raw"))), want);
  const TVideoRun run = playVideo(path, CLSID_SplitterMPEGTS);
  EXPECT_EQ(run.ends, 1);
  // This also keeps the indexes below in range: of 90 pictures at least 45 must arrive, and the
  // last 30 are compared.
  ASSERT_GE(run.samples.size(), want.size() / 2);
  // The pictures of the second half, counted from the end, are ffprobe's.
  for (std::size_t k = 1; k <= want.size() / 3; ++k) {
    const TRecordedSample& s = run.samples[run.samples.size() - k];
    // The splitter delivers H.264 units with length prefixes, so the copy is brought into that
    // form first.
    EXPECT_TRUE(s.bytes == LengthPrefixedUnits(pictures[want.size() - k])) << "picture " << k << " from the end";
    EXPECT_EQ(s.sync, want[want.size() - k].key) << "picture " << k << " from the end";
  }
}

TEST(MpegDamage, SecondProgramBehindTheFirstIsPassedOver) {
  INTEGRATION_FIXTURE("two.ts", path, probe);
  const QString first = FixturePath(QStringLiteral("h264-aac.ts"));
  // What is expected comes from the first file alone, so equal counts show that the second program
  // added no pictures.
  const std::optional<TProbeResult> alone = ProbeFile(first);
  ASSERT_TRUE(alone);
  const TProbeStream* pv = alone->FirstOfType(QStringLiteral("video"));
  ASSERT_TRUE(pv);
  const std::vector<TProbePacket> want = alone->PacketsOf(pv->index);
  const std::vector<QByteArray> pictures =
      CutIntoPackets(FileBytes(FixturePath(QStringLiteral("h264-aac.ts.v.raw"))), want);
  const TVideoRun run = playVideo(path, CLSID_SplitterMPEGTS);
  EXPECT_EQ(run.ends, 1);
  ASSERT_EQ(run.samples.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_TRUE(run.samples[i].bytes == LengthPrefixedUnits(pictures[i])) << i;
    EXPECT_EQ(run.samples[i].sync, want[i].key) << i;
  }
}

TEST(MpegDamage, ProgramStreamReadsOnAfterAGap) {
  INTEGRATION_FIXTURE("cut.mpg", path, probe);
  const QByteArray copy = FileBytes(FixturePath(QStringLiteral("cut.mpg.v.raw")));
  // An empty copy would make tail 0, and two empty ends would compare as equal.
  ASSERT_FALSE(copy.isEmpty());
  TDemuxerPtr d = OpenDemuxer(path, OpenMpegPsDemuxer);
  ASSERT_TRUE(d);
  QByteArray joined;
  while (FillStreamBuffer(d->video)) joined.append(reinterpret_cast<const char*>(d->video->current->buffer), d->video->current->len);
  // Both read the packets after the gap whole: the second third of each is the same.
  const qsizetype tail = copy.size() / 3;
  // right() returns the whole array when asked for more than it holds, so the length is checked
  // first. With a copy of 9000 bytes, the last 3000 are compared.
  ASSERT_GT(joined.size(), tail);
  EXPECT_TRUE(joined.right(tail) == copy.right(tail));
}
