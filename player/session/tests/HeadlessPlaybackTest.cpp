// A session with no window: a view that only records, a message window of the test's own for
// the graph's events, and a real file played from its open to its end.
#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <cstdlib>
#include "foundation/options/OptionKeys.h"
#include "foundation/settings/SettingsStore.h"
#include "platform/win32/Program.h"
#include "platform/win32/messages/WindowMessages.h"
#include "player/ProgramModules.h"
#include "player/session/OpenFileThread.h"
#include "player/session/PlaybackSession.h"
#include "player/session/ResumeStore.h"
#include "subtitles/SmiAnalysis.h"
#include "tests/integration/FfprobePackets.h"
#include "player/session/tests/QuietPlaybackView.h"
#include "tests/integration/MediaFixtures.h"

namespace {

class TQuietView : public TQuietPlaybackView {
 public:
  LRESULT SendMessage(UINT msg, WPARAM, LPARAM) override { return msg == WM_SEAMLESS_PROMPT ? 1 : 0; }
  void PlaybackPaused() override { ++Paused; }
  void PlaybackResumed() override { ++Resumed; }
  void StreamsCompleted() override { ++Completed; }
  // The window's stages of the completion, in the order the session runs them.
  void CompletionBegins() override { Stages << QStringLiteral("begins"); }
  void ApplyAfterOptionSet() override { Stages << QStringLiteral("option set"); }
  bool SoundOnlyLayout() override { return Stages << QStringLiteral("sound only"), true; }
  bool MediumSkin() override {
    Stages << QStringLiteral("skin");
    if (ReplaceAtSkin) Session->FMediaGraphBuilder.Reset();  // as an open from a message box would
    return false;
  }
  void FollowPicture() override { Stages << QStringLiteral("picture"); }
  void FinishMediumLayout(bool shrink, bool) override { Stages << (shrink ? QStringLiteral("shrink") : QStringLiteral("layout")); }
  void RestoreBalance() override { Stages << QStringLiteral("balance"); }
  void MediumWindowStages(IGraphBuilder*) override { Stages << QStringLiteral("window"); }
  void CompletionEnds(IGraphBuilder*) override { Stages << QStringLiteral("ends"); }
  void IdlePictureLayout() override { Stages << QStringLiteral("idle layout"); }
  // The window's steps of the idle state.
  void IdleBegins() override { Stages << QStringLiteral("idle begins"); }
  void IdleTitles(const QString&) override { Stages << QStringLiteral("titles"); }
  bool IdleWindow(bool) override { return Stages << QStringLiteral("idle window"), IdleGraphWanted; }
  void IdleGraphStarting() override { Stages << QStringLiteral("graph starting"); }
  void IdleGraphRunning(bool) override { Stages << QStringLiteral("graph running"); }
  void IdleFinished(bool failed) override { Stages << QStringLiteral("finished %1").arg(failed); }
  bool IdleGraphWanted = true;
  void MediumEnded() override { ++Ends; }
  int CompletionOperation() const override { return Operation; }
  int Operation = 5, Ends = 0;
  // The window's steps of a teardown, in the order the session runs them.
  void MediumLeaving() override { Teardown << QStringLiteral("leaving"); }
  TTeardownFacts TeardownFacts() const override { return Facts; }
  void SaveLayout() override { Teardown << QStringLiteral("layout"); }
  void MediumReleased() override { Teardown << QStringLiteral("released"); }
  void SubtitleModelsCleared() override { Teardown << QStringLiteral("subtitles"); }
  void MenuStateChanged() override { Teardown << QStringLiteral("menus"); }
  TTeardownFacts Facts;
  QStringList Teardown;
  int Completed = 0, Paused = 0, Resumed = 0;
  QStringList Stages;
  TPlaybackSession* Session = nullptr;
  bool ReplaceAtSkin = false;
};

// The graph's notices come to this window; the end of the medium is what the test waits for.
struct TEvents {
  TPlaybackSession* Session = nullptr;
  bool Ended = false, EndedEarly = false;
};

LRESULT eventWindow(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* events = reinterpret_cast<TEvents*>(GetWindowLongPtr(hwnd, GWLP_USERDATA));
  if (!events) return DefWindowProc(hwnd, msg, wParam, lParam);
  if (msg == MsgOpenWake) events->Session->OpenWake();
  else if (msg == MsgGraphNotify) events->Session->GraphNotify();
  else if (msg == MsgMediaEnd) events->Ended = true;
  else if (msg == MsgEarlyStreamEnd) events->EndedEarly = true;
  return 0;
}

bool serveUntil(const std::function<bool()>& done, int ms) {
  QDeadlineTimer deadline(ms);
  MSG m;
  while (!done()) {
    if (deadline.hasExpired()) return false;
    if (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&m);
    else MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
  }
  return true;
}

class HeadlessPlayback : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    setenv("ZUV_CONFIG_HOME", Dir().path().toUtf8().constData(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (!getenv("ZUV_AUDIO_SINK")) setenv("ZUV_AUDIO_SINK", "null", 1);
    static int argc = 1;
    static char name[] = "session_tests";
    static char* argv[] = {name, nullptr};
    App() = std::make_unique<QApplication>(argc, argv);
    SetProgramFolder(QStringLiteral(ZUV_BINARY_DIR "/bin"));
    InitialiseProgramModules();
  }
  static void TearDownTestSuite() {
    FinaliseProgramModules();
    App().reset();
  }
  static QTemporaryDir& Dir() {
    static QTemporaryDir dir;
    return dir;
  }
  static std::unique_ptr<QApplication>& App() {
    static std::unique_ptr<QApplication> app;
    return app;
  }
};

TEST_F(HeadlessPlayback, ASessionWithNoWindowPlaysAFileToItsEnd) {
  if (!FfmpegToolsAvailable()) GTEST_SKIP() << "the ffmpeg tool is not installed";
  QString error;
  const QString file = FixturePath(QStringLiteral("h264-aac.mp4"), &error);
  ASSERT_FALSE(file.isEmpty()) << error.toStdString();
  CreateSettingsStore();

  TPlaybackSession session;
  TQuietView view;
  TEvents events{&session};
  session.SetView(&view);
  SetGraphWindow(&session);
  session.FHandle = CreateMessageWindow(eventWindow, reinterpret_cast<LONG_PTR>(&events));
  ASSERT_NE(session.FHandle, nullptr);

  ASSERT_TRUE(session.CreateMediaGraph());
  PCustomGraphBuilder builder;
  HRESULT rendered = E_FAIL;
  session.MediaOpening = true;
  session.FCurrentMediaFile = file;
  // The build runs on the open's thread; the open goes on when this thread hears it is over.
  TOpenTask open = session.OpenWithDirectShow(file, 0, 0, false, builder, rendered);
  ASSERT_TRUE(serveUntil([&] { return open.Done(); }, 30000));
  ASSERT_TRUE(open.Result()) << std::hex << rendered;
  EXPECT_FALSE(session.OpenWaits());
  session.MediaOpening = false;
  ASSERT_TRUE(builder);
  session.GetMediaInterfaces();
  // The picture and the length are the file's, as ffprobe reads them.
  const auto probe = ProbeFile(file, &error);
  ASSERT_TRUE(probe) << error.toStdString();
  const TProbeStream* video = probe->FirstOfType(QStringLiteral("video"));
  ASSERT_TRUE(video);
  LONG width = 0, height = 0;
  ComPtr<IBasicVideo> basic = session.GetBasicVideo();
  ASSERT_TRUE(basic);
  ASSERT_TRUE(SUCCEEDED(basic->GetVideoSize(&width, &height)));
  EXPECT_EQ(width, video->width);
  EXPECT_EQ(height, video->height);
  // The session measures the same picture (square pixels) and the stream's rate for the window.
  const TVideoResolution measured = session.MeasureVideoResolution(nullptr, basic.Get(), session.FMediaVideoTrans, QSize());
  ASSERT_TRUE(measured.known);
  EXPECT_EQ(QSize(measured.width, measured.height), QSize(video->width, video->height));
  EXPECT_EQ(QSize(measured.pixelWidth, measured.pixelHeight), QSize(video->width, video->height));
  const QStringList rate = video->frameRate.split(u'/');
  ASSERT_EQ(rate.size(), 2);
  EXPECT_NEAR(session.VideoFrameRate, rate[0].toDouble() / rate[1].toDouble(), 0.01);
  const std::int64_t total = session.GetMediaTotalTime();
  const auto packets = probe->PacketsOf(video->index);
  ASSERT_FALSE(packets.empty());
  EXPECT_NEAR(double(total), double(ProbeTicksToHns(*packets.back().pts, *video)), 1e6);

  ASSERT_TRUE(SUCCEEDED(session.SetMediaControl(mcRun)));  // S_FALSE while the run is still under way
  // A pause holds the position until the resume.
  serveUntil([] { return false; }, 300);
  session.PauseMedia();
  ASSERT_TRUE(serveUntil([&] { return session.IsPausedMedia(); }, 5000));
  const std::int64_t held = session.GetMediaCurrentTime();
  serveUntil([] { return false; }, 300);
  EXPECT_EQ(session.GetMediaCurrentTime(), held);
  // Where the medium stands is kept for its next start (in 10-ms steps)...
  session.SaveResumePosition();
  EXPECT_NEAR(double(ReadResumePosition(ResumeValueName(QString(), file))), double(held), 100000.0);
  // ...and what the next run offers to resume: the medium, where it stood, and its playlist entry.
  session.FCurrentMediaTitle = QStringLiteral("A clip");
  TPlaybackSession::TLastMediumEntry entry{4000, 12345, QStringLiteral("api"), QStringLiteral("http://x/cover.jpg")};
  session.SaveLastMedium(&entry);
  {
    TStoreKeyBlock identity(IdentityKeyPath());
    ASSERT_TRUE(identity.Open());
    EXPECT_EQ(SettingsStore->ReadString(QStringLiteral("LastFileName")), file);
    EXPECT_EQ(SettingsStore->ReadString(QStringLiteral("LastFileTitle")), QStringLiteral("A clip"));
    EXPECT_NEAR(SettingsStore->ReadInteger(QStringLiteral("LastPosition")), held / 100000, 1);
    EXPECT_EQ(SettingsStore->ReadString(QStringLiteral("LastFileSize")), QStringLiteral("12345"));
    EXPECT_EQ(SettingsStore->ReadString(QStringLiteral("LastFileURL")), QStringLiteral("http://x/cover.jpg"));
  }
  // The user's seek to the middle: the captions that came as samples of the medium go with the
  // old place, the model keeping its name for the samples to come.
  session.FBaseSmiAnalysis = std::make_unique<TSmiAnalysis>(&session.FSubLock);
  ASSERT_TRUE(session.FBaseSmiAnalysis->LoadSmiFileMem(
      QStringLiteral("<SAMI><BODY><SYNC Start=0><P Class=KRCC>old</BODY></SAMI>"), QStringLiteral("stream"), false,
      QString(), true, 0, false));
  ASSERT_GT(session.FBaseSmiAnalysis->ClassCount(), 0);
  session.FBaseSmiAnalysis->FSmiType = 2;
  session.FBaseSmiAnalysis->FSmiFileName = QStringLiteral("stream");
  session.FCurrentCaptionText[0] = QStringLiteral("old");
  ASSERT_TRUE(session.SeekTo(1, true, 0));
  EXPECT_NEAR(double(session.GetMediaCurrentTime()), double(total / 2), 1e7);
  EXPECT_EQ(session.FBaseSmiAnalysis->ClassCount(), 0);
  EXPECT_EQ(session.FBaseSmiAnalysis->FSmiFileName, QStringLiteral("stream"));
  EXPECT_TRUE(session.FCurrentCaptionText[0].isEmpty());
  session.ResumeMedia();
  EXPECT_EQ(view.Paused, 1);
  EXPECT_EQ(view.Resumed, 1);
  EXPECT_TRUE(serveUntil([&] { return events.Ended || events.EndedEarly; }, 30000));
  EXPECT_TRUE(events.Ended) << "the streams ended before the medium's length";
  EXPECT_FALSE(events.EndedEarly);
  EXPECT_EQ(view.Completed, 1);
  EXPECT_GE(session.GetMediaCurrentTime(), total);
  // ...and a medium played to its end starts from the beginning.
  session.SaveResumePosition();
  EXPECT_EQ(ReadResumePosition(ResumeValueName(QString(), file)), 0);
  // The end with the completion operation "stop" leaves it paused at its start, the list told.
  view.Operation = 2;
  session.MediaEnd();
  EXPECT_EQ(view.Ends, 1);
  EXPECT_TRUE(serveUntil([&] { return session.IsPausedMedia(); }, 5000));
  EXPECT_LT(session.GetMediaCurrentTime(), 1000000);
  EXPECT_EQ(view.Paused, 2);

  // The teardown stores what the user was doing with what the window holds of it (its playlist
  // entry, the balance, the level a mute goes back to, the resume choice), between the window's
  // steps in their order, and leaves nothing of the medium.
  ASSERT_TRUE(session.SeekTo(1, true, 0));
  const std::int64_t middle = session.GetMediaCurrentTime();
  view.Facts = {true, 7000, 999, QStringLiteral("api2"), QStringLiteral("http://y/c.jpg"), 30, 80, true};
  view.Teardown.clear();
  builder.reset();  // it holds interfaces of the graph's filters
  session.ClearInterface();
  EXPECT_EQ(view.Teardown, QStringList({QStringLiteral("leaving"), QStringLiteral("layout"), QStringLiteral("released"),
                                        QStringLiteral("subtitles"), QStringLiteral("menus")}));
  EXPECT_FALSE(session.FMediaGraphBuilder);
  EXPECT_FALSE(session.FMediaControl);
  EXPECT_FALSE(session.FMediaSeeking);
  EXPECT_NEAR(double(ReadResumePosition(ResumeValueName(QString(), file))), double(middle), 100000.0);
  {
    TStoreKeyBlock identity(IdentityKeyPath());
    ASSERT_TRUE(identity.Open());
    EXPECT_EQ(SettingsStore->ReadString(QStringLiteral("LastFileSize")), QStringLiteral("999"));
    EXPECT_EQ(SettingsStore->ReadString(QStringLiteral("LastFileAPI")), QStringLiteral("api2"));
    EXPECT_NEAR(SettingsStore->ReadInteger(QStringLiteral("LastPosition")), middle / 100000, 1);
  }
  {
    TStoreKeyBlock area(OptionAreaPath());
    ASSERT_TRUE(area.Open());
    EXPECT_EQ(SettingsStore->ReadInteger(QStringLiteral("AudioBalance")), 30);
    EXPECT_EQ(SettingsStore->ReadInteger(QStringLiteral("OldVolumeLevel")), 80);
  }
  DestroyWindow(session.FHandle);
  SetGraphWindow(nullptr);
}

// The completion runs the window's stages between its own, in order: a graph with no picture gets
// the sound-only layout and its shrink; a stage that replaces the medium ends the completion.
TEST_F(HeadlessPlayback, TheCompletionRunsTheViewsStagesInOrderUntilTheMediumIsReplaced) {
  CreateSettingsStore();
  for (const bool replace : {false, true}) {
    TPlaybackSession session;
    TQuietView view;
    view.Session = &session;
    view.ReplaceAtSkin = replace;
    session.SetView(&view);
    ASSERT_TRUE(session.CreateMediaGraph());
    session.ProcessMediaFore(nullptr);
    if (replace) EXPECT_EQ(view.Stages, QStringList({"begins", "sound only", "skin"}));
    else EXPECT_EQ(view.Stages, QStringList({"begins", "sound only", "skin", "shrink", "balance", "window", "ends"}));
    session.ReleaseGraph(false);
    session.SetView(nullptr);
  }
}

// The idle state is the session's: the medium closes, its source joins the idle picture's graph,
// the view's steps run in their order (its layout once before the graph runs), and the graph is
// taken apart again with nothing of it left; a window whose skin background is the idle state
// gets no graph.
TEST_F(HeadlessPlayback, TheIdlePicturesGraphRunsWithTheViewsLayoutAndIsTakenApart) {
  CreateSettingsStore();
  TPlaybackSession session;
  TQuietView view;
  session.SetView(&view);
  view.IdleGraphWanted = false;
  session.StartIdleVideo(true, true, false);
  EXPECT_EQ(view.Stages, QStringList({"idle begins", "titles", "idle window", "finished 0"}));
  EXPECT_FALSE(session.FIdleGraphBuilder);
  view.Stages.clear();
  view.IdleGraphWanted = true;
  session.StartIdleVideo(true, true, false);
  EXPECT_EQ(view.Stages, QStringList({"idle begins", "titles", "idle window", "graph starting", "idle layout",
                                      "graph running", "finished 0"}));
  ASSERT_TRUE(session.FVideoSource);
  ASSERT_TRUE(session.FIdleGraphBuilder);
  EXPECT_TRUE(session.FIdleVideoTrans);
  OAFilterState state = State_Stopped;
  QueryAs<IMediaControl>(session.FIdleGraphBuilder.Get())->GetState(1000, &state);
  EXPECT_EQ(state, State_Running);
  session.StopIdleGraph();
  EXPECT_FALSE(session.FVideoSource);
  EXPECT_FALSE(session.FIdleGraphBuilder);
  EXPECT_FALSE(session.FIdleVideoTrans);
  session.SetView(nullptr);
}

// The open and the start are the session's: with no window it tears down, opens and completes
// the medium, starts it where the user left it when the view says resume positions are kept and
// reloads it in place with its subtitles, the view's steps in their order; a file no engine takes
// is reported through the view and leaves no medium, and a missing one is answered before
// anything is torn down.
class TStartView : public TQuietPlaybackView {
 public:
  LRESULT SendMessage(UINT msg, WPARAM, LPARAM) override { return msg == WM_SEAMLESS_PROMPT ? 1 : 0; }
  TStartFacts StartFacts() const override { return Facts; }
  void StartChosen(const QString&) override { Steps << QStringLiteral("chosen"); }
  void StartTornDown(const QString&, bool) override { Steps << QStringLiteral("torn down"); }
  void ShowLoading(bool) override { Steps << QStringLiteral("loading"); }
  void ReportStartFailure(TCustomGraphBuilder*, HRESULT, const QString& name, int) override {
    Steps << QStringLiteral("report ") + QFileInfo(name).fileName();
  }
  void EndAfterFailedOpen() override { Steps << QStringLiteral("end after failure"); }
  void IdleAfterFailedStart() override { Steps << QStringLiteral("idle"); }
  void TakeVideoResolution(TFFVideoCodec*) override { Steps << QStringLiteral("resolution"); }
  void MediumStarted(const QString& title) override { Steps << QStringLiteral("title ") + title; }
  void MediumShown() override { Steps << QStringLiteral("shown"); }
  void StartShown() override { Steps << QStringLiteral("preview"); }
  void StartClosing() override { Steps << QStringLiteral("closing"); }
  void StartEnds() override { Steps << QStringLiteral("ends"); }
  void OpenFileMissing(const QString&, bool moveOn) override { Steps << QStringLiteral("missing %1").arg(moveOn); }
  void OpenEnds() override { Steps << QStringLiteral("open ends"); }
  void MediumOpened() override { Steps << QStringLiteral("opened"); }
  void MediumRunning(bool played) override { Steps << QStringLiteral("running %1").arg(played); }
  void OpenClosing() override { Steps << QStringLiteral("open closing"); }
  TStartFacts Facts;
  QStringList Steps;
};

TEST_F(HeadlessPlayback, TheSessionOpensAMediumWhereTheUserLeftItAndAnswersAFailedOrMissingOne) {
  if (!FfmpegToolsAvailable()) GTEST_SKIP() << "the ffmpeg tool is not installed";
  QString error;
  const QString file = FixturePath(QStringLiteral("h264-aac.mp4"), &error);
  ASSERT_FALSE(file.isEmpty()) << error.toStdString();
  CreateSettingsStore();
  const QString broken = Dir().filePath(QStringLiteral("broken.mp4"));
  {
    QFile f(broken);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(4096, 'x'));
  }
  WriteResumePosition(ResumeValueName(QString(), file), 20000000, 100000000);

  TPlaybackSession session;
  TStartView view;
  view.Facts.KeepResume = true;
  TEvents events{&session};
  session.SetView(&view);
  SetGraphWindow(&session);
  session.FHandle = CreateMessageWindow(eventWindow, reinterpret_cast<LONG_PTR>(&events));
  ASSERT_NE(session.FHandle, nullptr);

  TOpenTask start = session.OpenMovieSteps(file, 0, false, false);
  ASSERT_TRUE(serveUntil([&] { return start.Done(); }, 30000));
  EXPECT_TRUE(start.Result());
  EXPECT_EQ(view.Steps, QStringList({"loading", "chosen", "torn down", "loading", "resolution", "title h264-aac.mp4", "shown",
                                     "preview", "closing", "ends", "opened", "running 1", "open ends", "open closing"}));
  EXPECT_TRUE(session.FMediaControl);
  EXPECT_EQ(session.FCurrentMediaFile, file);
  EXPECT_NEAR(double(session.GetMediaCurrentTime()), 20000000.0, 5000000.0);

  // The full reload opens the medium again where it was, its subtitles kept through it.
  {
    TBCAutoLock l(&session.FSubLock);
    if (!session.FBaseSmiAnalysis) session.FBaseSmiAnalysis = std::make_unique<TSmiAnalysis>(&session.FSubLock);
    ASSERT_TRUE(session.FBaseSmiAnalysis->LoadSmiFileMem(
        QStringLiteral("<SAMI><BODY><SYNC Start=0><P Class=KRCC>kept</BODY></SAMI>"), QStringLiteral("kept.smi"), false,
        QString(), true, 0, false));
  }
  const std::int64_t before = session.GetMediaCurrentTime();
  view.Steps.clear();
  session.ReLoadMovie(false);
  ASSERT_TRUE(serveUntil([&] { return view.Steps.contains(QStringLiteral("open closing")); }, 30000));
  EXPECT_TRUE(session.FMediaControl);
  EXPECT_NEAR(double(session.GetMediaCurrentTime()), double(before), 5000000.0);
  EXPECT_EQ(session.FBaseSmiAnalysis->FSmiFileName, QStringLiteral("kept.smi"));

  view.Steps.clear();
  TOpenTask failed = session.OpenMovieSteps(broken, 0, false, false);
  ASSERT_TRUE(serveUntil([&] { return failed.Done(); }, 30000));
  EXPECT_FALSE(failed.Result());
  EXPECT_EQ(view.Steps, QStringList({"loading", "chosen", "torn down", "loading", "report broken.mp4", "end after failure",
                                     "idle", "ends", "opened", "open ends", "open closing"}));
  EXPECT_FALSE(session.FMediaControl);
  // A file that is not there never reaches the start.
  view.Steps.clear();
  TOpenTask missing = session.OpenMovieSteps(Dir().filePath(QStringLiteral("gone.mp4")), 0, false, false);
  ASSERT_TRUE(missing.Done());
  EXPECT_FALSE(missing.Result());
  EXPECT_EQ(view.Steps, QStringList({"missing 0", "open closing"}));

  session.ClearInterface();
  DestroyWindow(session.FHandle);
  SetGraphWindow(nullptr);
  session.SetView(nullptr);
}

}  // namespace
