// A Matroska file with a gap in the middle: the clusters after it play as they were.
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
