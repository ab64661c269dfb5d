// A hurried user: keys, stops and closes that arrive while an open waits for its build wait for
// it and then run in their turn; a close during a slow network build asks, and "Yes"
// really stops the build.
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <QTimer>
#include <QtEndian>
#include "pipeline/builder/FilterGraphBuilder.h"
#include "player/session/DirectShowOpen.h"
#include "player/session/OpenFileThread.h"
#include "player/ui/playback/tests/PlaybackTestSupport.h"
#include "tests/support/RangeHttpServer.h"

namespace {

// (The application and the program's modules come from the environment PlaybackTest.cpp sets.)
bool Building() {
  auto thread = CurrentOpenFileThread();
  return thread && !thread->Opened();
}

// Runs what is asked each time the open pumps, as often as it says (true: once more); with
// afterBuild, only once the graph is built and being completed.
class TDuringOpen {
 public:
  explicit TDuringOpen(std::function<bool()> step, bool afterBuild = false) : FStep(std::move(step)) {
    FTimer.setInterval(0);
    QObject::connect(&FTimer, &QTimer::timeout, [this, afterBuild] {
      if (MainForm->MediaBusy() && !FDone && !(afterBuild && Building())) FDone = !FStep();
    });
    FTimer.start();
  }

 private:
  std::function<bool()> FStep;
  bool FDone = false;
  QTimer FTimer;
};

bool Settled() { return !MainForm->MediaBusy() && MainForm->PendingOpenFile().isEmpty(); }

}  // namespace

class OpenGateTest : public PlaybackTest {
 protected:
  // Copies of one file under other names: a list to step through.
  QStringList Copies(int n) {
    QStringList files;
    for (int i = 0; i < n; ++i) {
      files << FDir.filePath(QStringLiteral("%1.mp4").arg(i));
      EXPECT_TRUE(QFile::copy(Fixture("h264-aac.mp4"), files.back()));
    }
    return files;
  }
  QTemporaryDir FDir;
};

TEST_F(OpenGateTest, NextPressedDuringAnOpenStepsOnFromTheFileItWillPlay) {
  const QStringList files = Copies(6);
  Play(files);
  ASSERT_TRUE(WaitFor([&] { return MainForm->FSession.FCurrentMediaFile == files[0] && Running(); }, 5000));
  int presses = 0;
  TDuringOpen during([&] {
    PlayListForm->PlayNextFile(true, false);
    return ++presses < 3;
  });
  PlayListForm->PlayNextFile(true, false);
  ASSERT_TRUE(WaitFor([&] { return presses == 3; }, 5000));
  // The three waiting opens merge into the last one's.
  ASSERT_TRUE(WaitFor([&] { return Settled() && MainForm->FSession.FCurrentMediaFile == files[4] && Running(); }, 8000))
      << MainForm->FSession.FCurrentMediaFile.toStdString();
  EXPECT_EQ(PlayListForm->GetPlayingIndex(), 4);
}

TEST_F(OpenGateTest, PlayPauseStopAndCloseDuringAnOpenRunAfterIt) {
  const QStringList files = Copies(2);
  Play(files);
  ASSERT_TRUE(WaitFor([&] { return MainForm->FSession.FCurrentMediaFile == files[0] && Running(); }, 5000));
  {
    // Space: the medium being opened is paused once it plays.
    TDuringOpen during([&] {
      MainForm->BtmMenuProcess(1, nullptr);
      return false;
    });
    // The open goes on after the call returns: the key stays ready while it runs.
    PlayListForm->PlayNextFile(true, false);
    ASSERT_TRUE(WaitFor([&] { return Settled() && MainForm->FSession.IsPausedMedia(); }, 5000));
  }
  EXPECT_EQ(MainForm->FSession.FCurrentMediaFile, files[1]);
  {
    // Stop, then a teardown of its own: the open completes, then both run.
    TDuringOpen during(
        [&] {
          MainForm->BtmMenuProcess(3, nullptr);
          MainForm->ClearInterface();
          return false;
        },
        true);
    bool graphAtTheEnd = false;
    EXPECT_TRUE(OpenAndWait(files[0], 0, false, false, [&] { graphAtTheEnd = bool(MainForm->FSession.FMediaGraphBuilder); }));
    EXPECT_TRUE(graphAtTheEnd);
  }
  ASSERT_TRUE(WaitFor([&] { return Settled() && !MainForm->FSession.FMediaGraphBuilder; }, 5000));
  EXPECT_TRUE(MainForm->FSession.FCurrentMediaFile.isEmpty());
  EXPECT_TRUE(MainForm->isVisible());
  {
    // Closing: the window goes once the open is over, not in the middle of it.
    TDuringOpen during(
        [&] {
          MainForm->close();
          return false;
        },
        true);
    bool visibleAtTheEnd = false;
    EXPECT_TRUE(OpenAndWait(files[1], 0, false, false, [&] { visibleAtTheEnd = MainForm->isVisible(); }));
    EXPECT_TRUE(visibleAtTheEnd);
  }
  ASSERT_TRUE(WaitFor([&] { return !MainForm->isVisible(); }, 5000));
  EXPECT_FALSE(MainForm->FSession.FMediaGraphBuilder);
  EXPECT_TRUE(Boxes.isEmpty()) << Boxes.join(u'\n').toStdString();
}

// The open has no loop of its own: its caller gets control back while the build runs, and the open
// goes on from the window's own loop when the build is over.
TEST_F(OpenGateTest, TheOpenReturnsWhileItsBuildRunsAndGoesOnFromTheWindowsLoop) {
  const QString file = Fixture("h264-aac.mp4"), other = Copies(1)[0];
  std::optional<bool> opened;
  bool waitingAtTheEnd = true;
  EXPECT_TRUE(MainForm->OpenMovie(file, 0, false, false, [&](bool r) {
    opened = r;
    waitingAtTheEnd = MainForm->FSession.OpenWaits();
  }));
  EXPECT_FALSE(opened.has_value());
  EXPECT_TRUE(MainForm->MediaBusy());
  EXPECT_TRUE(MainForm->FSession.OpenWaits());
  // A second open meanwhile waits for this one and is not lost.
  EXPECT_FALSE(MainForm->OpenMovie(other, 0, false, false));
  ASSERT_TRUE(WaitFor([&] { return opened.has_value(); }, 10000));
  EXPECT_TRUE(*opened);
  EXPECT_FALSE(waitingAtTheEnd);
  ASSERT_TRUE(WaitFor([&] { return Settled() && Running(); }, 10000));
  EXPECT_EQ(MainForm->FSession.FCurrentMediaFile, other);
}

// A file still being written is looked at again every half second from the window's loop, and
// passes once its streams show.
TEST_F(OpenGateTest, AFileStillBeingWrittenIsLookedAtAgainUntilItsStreamsShow) {
  const QString file = FDir.filePath(QStringLiteral("growing.mp4"));
  {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(64, 'x'));
  }
  int ticks = 0;
  QTimer tick;
  QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
  tick.start(50);
  QTimer::singleShot(1200, [&] {
    QFile::remove(file);
    QFile::copy(Fixture("h264-aac.mp4"), file);
  });
  std::optional<bool> unknown;
  QElapsedTimer clock;
  clock.start();
  MainForm->FSession.RunOpen(MainForm->FSession.CheckGrowingFileMediaInfo(file), [&](bool r) { unknown = r; });
  EXPECT_FALSE(unknown.has_value()) << "the caller has control back while the file grows";
  ASSERT_TRUE(WaitFor([&] { return unknown.has_value(); }, 10000));
  EXPECT_FALSE(*unknown);
  EXPECT_GE(clock.elapsed(), 1200);
  EXPECT_GE(ticks, 15) << "the window's timers ran between the looks";
}

// Only a window deleted outright meets an open under way (a close waits for it): the open ends
// unfinished with it, and its thread is stopped and collected, with no question asked.
TEST_F(OpenGateTest, AWindowDeletedWhileAnOpenWaitsForItsBuildEndsTheOpenAndItsThread) {
  bool over = false;
  EXPECT_TRUE(MainForm->OpenMovie(Fixture("h264-aac.mp4"), 0, false, false, [&](bool) { over = true; }));
  ASSERT_TRUE(MainForm->FSession.OpenWaits());
  delete MainForm;
  MainForm = nullptr;
  EXPECT_FALSE(over);
  EXPECT_FALSE(CurrentOpenFileThread());
  EXPECT_TRUE(Boxes.isEmpty()) << Boxes.join(u'\n').toStdString();
}

// The open goes on while the user is asked whether to stop it: a Yes that comes after it ended
// closes the window at once (nothing is left to wait for) and stops nothing.
TEST_F(OpenGateTest, AYesGivenAfterTheOpenEndedClosesTheWindowAtOnce) {
  SetMessageBoxHandler([&](HWND, const QString& text, const QString& caption, UINT) {
    Boxes << caption + QStringLiteral(": ") + text;
    if (!text.contains(QStringLiteral("강제 종료"))) return IDOK;
    WaitFor([] { return !MainForm->MediaBusy(); }, 10000);
    return IDYES;
  });
  std::optional<bool> opened;
  // A medium far longer than the wait below: nothing but the answer ends the window.
  EXPECT_TRUE(MainForm->OpenMovie(Fixture("long.mp4"), 0, false, false, [&](bool r) { opened = r; }));
  MainForm->close();
  ASSERT_TRUE(WaitFor([] { return !MainForm->isVisible(); }, 5000));
  EXPECT_TRUE(opened.value_or(false));
  EXPECT_EQ(Boxes.size(), 1) << Boxes.join(u'\n').toStdString();
}

TEST_F(OpenGateTest, ClosingDuringASlowNetworkBuildAsksAndYesStopsIt) {
  // A valid file whose index lies behind a megabyte of filler, sent at 64 KiB a second.
  QFile in(Fixture("h264-aac.mp4"));
  ASSERT_TRUE(in.open(QIODevice::ReadOnly));
  QByteArray bytes = in.readAll();
  const int ftyp = qFromBigEndian<quint32>(bytes.constData());
  QByteArray filler(1 << 20, '\0');
  qToBigEndian<quint32>(quint32(filler.size()), filler.data());
  filler.replace(4, 4, "free");
  bytes.insert(ftyp, filler);
  TRangeHttpServer http{bytes};
  http.slowPieces = 250;
  http.slowEvery = true;
  TLoopbackTcpServer server([&](int c) { http(c); });
  const QString url = QStringLiteral("http://127.0.0.1:%1/slow.mp4").arg(server.Port());

  QList<int> answers{IDNO, IDYES};
  QElapsedTimer sinceYes;
  bool buildingAfterNo = false;
  SetMessageBoxHandler([&](HWND, const QString& text, const QString& caption, UINT) {
    Boxes << caption + QStringLiteral(": ") + text;
    if (!text.contains(QStringLiteral("강제 종료")) || answers.isEmpty()) return IDOK;
    const int answer = answers.takeFirst();
    if (answer == IDYES) sinceYes.start();
    return answer;
  });
  QTimer::singleShot(300, [] { MainForm->close(); });
  QTimer::singleShot(900, [&] {
    buildingAfterNo = MainForm->isVisible() && Building();
    MainForm->close();
  });
  EXPECT_FALSE(OpenAndWait(url, 0, false, false));
  ASSERT_TRUE(sinceYes.isValid());
  EXPECT_LT(sinceYes.elapsed(), 2000);
  EXPECT_TRUE(buildingAfterNo);
  ASSERT_TRUE(WaitFor([] { return !MainForm->isVisible(); }, 3000));
  EXPECT_FALSE(CurrentOpenFileThread());
  EXPECT_FALSE(ActiveOpenFileThread.load());
  // Two questions, and nothing said of a failure the user asked for.
  EXPECT_EQ(Boxes.size(), 2) << Boxes.join(u'\n').toStdString();
  http.stop = true;
}

TEST_F(OpenGateTest, ARemoteListThatAnswersLateLetsTheWindowWorkMeanwhileThenPlays) {
  QFile in(Fixture("h264-aac.mp4"));
  ASSERT_TRUE(in.open(QIODevice::ReadOnly));
  TRangeHttpServer media{in.readAll()};
  TLoopbackTcpServer mediaServer([&](int c) { media(c); });
  const std::string list = "#EXTM3U\nhttp://127.0.0.1:" + std::to_string(mediaServer.Port()) + "/a.mp4\n";
  TLoopbackTcpServer listServer([&](int c) {
    if (TLoopbackTcpServer::ReceiveHttpHeader(c).empty()) return;
    QThread::msleep(3000);
    TLoopbackTcpServer::Send(c, "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(list.size()) +
                                    "\r\nConnection: close\r\n\r\n" + list);
  });
  int ticks = 0;
  QTimer tick;
  QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
  tick.start(100);
  QElapsedTimer took;
  took.start();
  // The caller has the window back while the list's server is silent; the open goes on when the
  // probe has the answer.
  std::optional<bool> opened;
  MainForm->OpenMovie(QStringLiteral("http://localhost:%1/list.m3u").arg(listServer.Port()), 0, false, false,
                      [&](bool r) { opened = r; });
  EXPECT_LT(took.elapsed(), 1000);
  EXPECT_TRUE(MainForm->FSession.OpenWaits());
  ASSERT_TRUE(WaitFor([&] { return opened.has_value(); }, 10000));
  EXPECT_GE(took.elapsed(), 3000);
  // The window's own heartbeat: a tick every tenth of a second all along.
  EXPECT_GE(ticks, 20);
  ASSERT_EQ(PlayListForm->FPlayList->GetCount(), 1);
  EXPECT_TRUE(WaitFor([&] { return Settled() && Running(); }, 8000)) << MainForm->FSession.FCurrentMediaFile.toStdString();
  media.stop = true;
}

// The builder holds interfaces of the graph's filters and a reference to the graph: it goes when
// the graph lets it go, on this thread, while the open's thread still waits in its loop.
TEST_F(OpenGateTest, TheOpenThreadLeavesTheBuilderToItsGraph) {
  ComPtr<IGraphBuilder> graph = CreateFilterGraphBuilder(false);
  ASSERT_TRUE(graph);
  auto thread = TOpenFileThread::Create(Fixture("h264-aac.mp4"), false, 0, 0, graph.Get(), nullptr, nullptr);
  ASSERT_TRUE(WaitFor([&] { return thread->Opened(); }, 20000));
  auto facade = QueryAs<IGetCustomGraphBuilder>(graph.Get());
  ASSERT_TRUE(facade);
  ASSERT_TRUE(facade->GetCustomGraphBuilder());
  facade.Reset();
  QueryAs<IGetCustomGraphBuilder>(graph.Get())->FreeGraphBuilder();
  graph->AddRef();
  EXPECT_EQ(graph->Release(), 1u) << "a builder still holds the graph";
  EXPECT_FALSE(thread->TakeBuilder());
  EXPECT_TRUE(thread->Quit(5000));
  thread->Release();
}
