// Reloading what plays after a setting changed: the fast form inside the running graph, the full
// form by opening the same source again.
#include <QFile>
#include "player/ui/playback/tests/PlaybackTestSupport.h"
#include "video/transform/VideoTransform.h"

namespace {

// Media times here count 100-nanosecond units, so 2 * kSecond is 20000000.
constexpr std::int64_t kSecond = 10000000;

TEST_F(PlaybackTest, AFastReloadKeepsTheGraphThePositionAndTheRate) {
  ASSERT_TRUE(OpenAndWait(Fixture("gop25.mp4"), 0, false, false));  // a key frame every second
  ASSERT_TRUE(MainForm->FSession.FMediaVideoTrans);
  MainForm->FSession.MediaSeek(2 * kSecond, 0);
  // Waiting until the position is past the seek target, not just at it, shows that playback is
  // moving before the reload interrupts it.
  ASSERT_TRUE(WaitFor([this] { return Running() && MainForm->FSession.GetMediaCurrentTime() > 2 * kSecond; }, 5000));
  MainForm->FSession.FMediaSeeking->SetRate(1.5);
  IGraphBuilder* graph = MainForm->FSession.FMediaGraphBuilder.Get();
  TVideoTransform* trans = MainForm->FSession.FMediaVideoTrans;
  const std::int64_t before = MainForm->FSession.GetMediaCurrentTime();
  MainForm->ReLoadMovie(true);
  // No wait comes between the reload and these checks, so a fast reload must have the same graph
  // and transform connected and running by the time it returns.
  EXPECT_EQ(MainForm->FSession.FMediaGraphBuilder.Get(), graph);
  EXPECT_EQ(MainForm->FSession.FMediaVideoTrans, trans);
  EXPECT_TRUE(trans->InputPin()->IsConnected());
  EXPECT_TRUE(trans->OutputPin()->IsConnected());
  double rate = 0;
  MainForm->FSession.FMediaSeeking->GetRate(&rate);
  EXPECT_EQ(rate, 1.0);
  EXPECT_TRUE(Running());
  // With before at 2.1 s, anything from 1.1 s to 3.1 s passes, which leaves room for landing on a
  // neighbouring key frame.
  EXPECT_NEAR(double(MainForm->FSession.GetMediaCurrentTime()), double(before), double(kSecond));
  // Counted after the reload, so the six further frames needed can't be ones from before it.
  const std::int64_t frames = trans->FPlayFrameCount;
  EXPECT_TRUE(WaitFor([&] { return trans->FPlayFrameCount > frames + 5; }, 5000)) << "pictures pass the rebuilt transform";
}

TEST_F(PlaybackTest, AFullReloadKeepsTheSubtitlesAndTheClip) {
  QTemporaryDir dir;
  const QString subtitle = dir.filePath(QStringLiteral("cues.srt"));
  {
    // The inner scope closes the file, flushing the cue to disk before the subtitle is opened by
    // name.
    QFile f(subtitle);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("1\n00:00:00,000 --> 00:00:09,000\nhello\n");
  }
  const QString file = Fixture("gop25.mp4");
  ASSERT_TRUE(OpenAndWait(QStringLiteral("<1,5>") + file, 0, false, false));
  ASSERT_TRUE(MainForm->ReOpenSubtitle(subtitle, nullptr, 0, 0, false, false));
  TSmiAnalysis* model = MainForm->GetSmiAnalysis(-1, false);
  // Without this, an empty model would make the later comparison of pointers meaningless.
  ASSERT_GT(model->ClassCount(), 0);
  MainForm->FSession.MediaSeek(2 * kSecond, 0);
  ASSERT_TRUE(WaitFor([this] { return Running() && MainForm->FSession.GetMediaCurrentTime() > 2 * kSecond; }, 5000));
  MainForm->ReLoadMovie(false);
  // A full reload can still be opening when the call returns, so the session is read only once it
  // is idle.
  ASSERT_TRUE(WaitFor([] { return !MainForm->MediaBusy(); }, 10000));
  EXPECT_EQ(MainForm->GetSmiAnalysis(-1, false), model);
  EXPECT_GT(MainForm->GetSmiAnalysis(-1, false)->ClassCount(), 0);
  EXPECT_EQ(MainForm->FSession.FClipRange, QStringLiteral("<1,5>"));
  EXPECT_EQ(MainForm->FSession.FStartRelPos, 1 * kSecond);
  EXPECT_NEAR(double(MainForm->FSession.GetMediaCurrentTime()), double(2 * kSecond), double(kSecond));
}

}  // namespace
