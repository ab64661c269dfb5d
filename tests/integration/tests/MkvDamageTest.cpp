// Damaged Matroska files end every stream: a gap in the middle (the clusters after it play as
// they were), a file cut short, and single bit flips anywhere in a file.
#include <QFile>
#include <QTemporaryDir>
#include <random>
#include "MkvExpectations.h"
#include "tests/integration/PlaybackGraph.h"

namespace {
struct TRun {
  bool opened = false;
  HRESULT hr = E_FAIL;
  std::vector<TRecordedSample> video;
  int videoEnds = 0, audioEnds = 0;
  bool hasAudio = false;
};

TRun play(const QString& path) {
  TRun run;
  TPlaybackGraph g;
  QString error;
  run.opened = g.Open(path, &error, CLSID_SplitterMKV);
  if (!run.opened) return run;
  run.hr = g.RunToEnd();
  if (g.VideoSink()) {
    run.video = g.VideoSink()->Samples();
    run.videoEnds = g.VideoSink()->EndsOfStream();
  }
  run.hasAudio = g.AudioSink() != nullptr;
  if (g.AudioSink()) run.audioEnds = g.AudioSink()->EndsOfStream();
  return run;
}
}  // namespace

TEST(MkvDamage, ClustersAfterAGapPlayAsTheyWere) {
  MKV_FIXTURE("gop25.mkv", whole, probe, info);
  std::vector<std::string> problems;
  const std::vector<TExpectedPacket> video = MkvExpectedPackets(*info, *probe, QStringLiteral("video"), problems).packets;
  const QString path = FixturePath(QStringLiteral("cut.mkv"));
  ASSERT_FALSE(path.isEmpty());
  const TRun run = play(path);
  ASSERT_TRUE(run.opened);
  ASSERT_EQ(run.hr, S_OK);
  EXPECT_EQ(run.videoEnds, 1);
  EXPECT_EQ(run.audioEnds, 1);
  ASSERT_GT(run.video.size(), video.size() / 2);
  // The pictures of the last third, counted from the end, are the whole file's.
  for (std::size_t k = 1; k <= video.size() / 3; ++k) {
    const TRecordedSample& s = run.video[run.video.size() - k];
    const TExpectedPacket& e = video[video.size() - k];
    EXPECT_EQ(s.size, e.size) << "picture " << k << " from the end";
    EXPECT_NEAR(double(AbsoluteTime(s)), double(e.time), 1.0) << "picture " << k << " from the end";
  }
}

TEST(MkvDamage, AFileCutShortEndsItsStreams) {
  INTEGRATION_FIXTURE("truncated.mkv", path, probe);
  const TRun run = play(path);
  ASSERT_TRUE(run.opened);
  EXPECT_EQ(run.hr, S_OK);
  EXPECT_EQ(run.videoEnds, 1);
  EXPECT_EQ(run.audioEnds, 1);
  EXPECT_GT(run.video.size(), 50u);
}

// A hundred copies, each with one bit flipped (the first half of them in the first 4 KiB,
// where the header lies): each opens and completes, or fails its open.
TEST(MkvDamage, SingleBitFlipsEndEveryStream) {
  INTEGRATION_FIXTURE("h264-aac.mkv", path, probe);
  const QByteArray bytes = FileBytes(path);
  ASSERT_GT(bytes.size(), 8192);
  QTemporaryDir dir;
  std::mt19937 random(12345);
  for (int i = 0; i < 100; ++i) {
    QByteArray copy = bytes;
    const qsizetype range = i < 50 ? 4096 : copy.size();
    const auto at = qsizetype(random() % std::uint32_t(range));
    copy[at] = char(copy[at] ^ (1 << (random() % 8)));
    const QString file = dir.filePath(QStringLiteral("flip%1.mkv").arg(i));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(copy);
    f.close();
    SCOPED_TRACE("byte " + std::to_string(at));
    const TRun run = play(file);
    if (!run.opened) continue;
    EXPECT_EQ(run.hr, S_OK);
    if (!run.video.empty() || run.videoEnds) EXPECT_EQ(run.videoEnds, 1);
    if (run.hasAudio) EXPECT_EQ(run.audioEnds, 1);
  }
}
