// The command road's costs. The command-message round trip of another program to the running
// player (the volume query through WM_COPYDATA 22000, as zuvmsg sends it) beside mpv's JSON IPC
// "get_property volume" on its local socket, 200 times each in the same run, both clients
// connected once; also zuvmsg itself, a process per query. Then the heartbeat tick of a main
// window with a full skin (60 panels, 40 labels, 20 sliders and trackbars), at its 100 ms and
// its 500 ms rates. Targets: round trip at most 1x mpv's; tick p99 under 5 ms and under 20 ms.
//
//   zuv_bench_commands
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>
#include "bench/ChildRun.h"
#include "bench/PlayerCommand.h"
#include "bench/PortablePlayer.h"
#include "foundation/language/LocaleLanguage.h"
#include "platform/win32/Program.h"
#include "platform/win32/messages/WindowMessages.h"
#include "player/MainForm.h"
#include "player/ProgramModules.h"
#include "playlist/PlayListForm.h"

namespace {

// Times a volume query to the player in a process of its own, then the same kind of query to mpv,
// and last the idle handler of a main window built in this process. The player is killed before
// mpv starts, so neither runs during the other's measurement. The message layer has to be up
// before the player's window is looked up or sent to, and the program folder and modules are set
// before the forms are made. Each part collects raw samples, which Percentile reduces for
// printing.
double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  // Truncates to an index: 400 samples at 0.99 give 396, the 397th smallest. The min keeps p = 1
  // inside the vector.
  return v[std::min(v.size() - 1, std::size_t(double(v.size()) * p))];
}

// Microseconds of each volume query to the running player.
std::vector<double> PlayerRoundTrips(HWND target, int n) {
  std::vector<double> us;
  for (int i = 0; i < n; ++i) {
    // Filled anew for each query, so that nothing an earlier pass left in the array is sent again.
    // main passes the same pair to zuvmsg.
    std::int32_t values[2] = {0x220003, -1};
    COPYDATASTRUCT data{22000, sizeof values, values};
    QElapsedTimer t;
    t.start();
    // SendMessage returns only once the receiver has handled the message, so the time covers both
    // directions and the local buffer outlives its use.
    SendMessage(target, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
    us.push_back(double(t.nsecsElapsed()) / 1e3);
  }
  return us;
}

std::vector<double> MpvRoundTrips(const QString& socketPath, int n) {
  std::vector<double> us;
  QLocalSocket socket;
  // mpv may not have made its socket yet, so up to 50 attempts are made, with a 100 ms pause after
  // each failure.
  for (int i = 0; i < 50 && socket.state() != QLocalSocket::ConnectedState; ++i) {
    socket.connectToServer(socketPath);
    if (!socket.waitForConnected(200)) QThread::msleep(100);
  }
  // An empty result tells main that mpv did not answer.
  if (socket.state() != QLocalSocket::ConnectedState) return us;
  for (int i = 0; i < n; ++i) {
    QElapsedTimer t;
    t.start();
    socket.write("{\"command\":[\"get_property\",\"volume\"]}\n");
    // Sends the request at once; no event loop is running here to push it out.
    socket.flush();
    QByteArray line;
    // mpv also sends event lines on this socket, so lines are read until one looks like the reply.
    while (!line.contains("\"request_id\"") && !line.contains("\"data\"")) {
      // Looks for a buffered line first, since several may arrive together and waiting would then
      // block for data that need not come. Two seconds of silence ends the series with the samples
      // taken so far.
      if (!socket.canReadLine() && !socket.waitForReadyRead(2000)) return us;
      line = socket.readLine();
    }
    us.push_back(double(t.nsecsElapsed()) / 1e3);
  }
  return us;
}

void WriteFullSkin(const QString& folder) {
  QDir().mkpath(folder);
  QByteArray ini = "[Info]\r\nType=INFO\r\nTitle=Full\r\n";
  const char* const aligns[] = {"TOP", "BOTTOM", "LEFT", "RIGHT"};
  // The panels cycle through the four sides, 15 on each.
  for (int i = 0; i < 60; ++i)
    ini += "[P" + QByteArray::number(i) + "]\r\nType=PANEL\r\nAlign=" + aligns[i % 4] + "\r\nHeight=12\r\nWidth=12\r\n";
  const char* const labels[] = {"LabelTitle", "LabelTime", "LabelLeftTime", "LabelTotalTime", "LabelPlayTime",
                                "LabelPercentTime", "LabelAudioType", "LabelAudioBitRate", "StatusMessage", "LabelCaption"};
  // With only 40 labels, i % 60 is i itself, so each label has a panel of its own, and each of the
  // ten commands appears four times.
  for (int i = 0; i < 40; ++i)
    ini += "[L" + QByteArray::number(i) + "]\r\nType=LABEL\r\nParent=P" + QByteArray::number(i % 60) + "\r\nCommand=" +
           labels[i % 10] + "\r\nLeft=0\r\nTop=0\r\nWidth=60\r\nHeight=10\r\n";
  const char* const sliders[] = {"SLIDER|SliderTrack", "SLIDER|SliderVolume", "TRACKBAR|TrackBarEQ1", "TRACKBAR|TrackBarHWBri",
                                 "TRACKBAR|TrackBarPreAmp"};
  for (int i = 0; i < 20; ++i) {
    // Splits a pair into type and command: "SLIDER|SliderTrack" gives SLIDER and SliderTrack.
    // Twenty passes over five pairs make 8 sliders and 12 trackbars.
    const QList<QByteArray> kind = QByteArray(sliders[i % 5]).split('|');
    ini += "[S" + QByteArray::number(i) + "]\r\nType=" + kind[0] + "\r\nParent=P" + QByteArray::number(i % 60) +
           "\r\nCommand=" + kind[1] + "\r\nLeft=0\r\nTop=0\r\nWidth=60\r\nHeight=10\r\n";
  }
  QFile f(folder + QStringLiteral("/Skin.ini"));
  f.open(QIODevice::WriteOnly);
  // The file is flushed and closed when f goes out of scope, so the skin is complete before main
  // loads it.
  f.write(ini);
}

}  // namespace

int main(int argc, char** argv) {
  QTemporaryDir dir, home;
  const QString identity = QStringLiteral("benchcommands");
  const benchplayer::TPortablePlayer player = benchplayer::MakePortablePlayer(dir, identity, {});
  qputenv("ZUV_CONFIG_HOME", home.path().toUtf8());
  QApplication app(argc, argv);
  if (!InitialiseWindowMessages()) {
    std::fprintf(stderr, "the message layer cannot start\n");
    return 1;
  }
  constexpr int kQueries = 200;

  // The player, idle, and the same query 200 times.
  qputenv("ZUV_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toUtf8());
  QProcess rerudoza;
  rerudoza.start(player.program, {});
  HWND target = nullptr;
  // Waits up to about ten seconds for the player's window, looking it up again each time.
  for (int i = 0; i < 100 && !(target && IsWindow(target)); ++i) {
    QThread::msleep(100);
    target = benchplayer::PlayerWindow(identity);
  }
  std::vector<double> ours, tool;
  if (target && IsWindow(target)) {
    PlayerRoundTrips(target, 20);  // warm-up
    ours = PlayerRoundTrips(target, kQueries);
    for (int i = 0; i < 20; ++i) {
      // The wall time includes starting and ending the process, unlike the queries above; a failed
      // run adds no sample.
      const auto r = benchchild::runProcess({BENCH_BIN_DIR "/zuvmsg", "--identity", identity.toStdString(), "0x220003", "-1"}, true);
      if (r.ok) tool.push_back(r.wall * 1e6);
    }
  }
  rerudoza.kill();
  rerudoza.waitForFinished(3000);

  const QString socketPath = dir.filePath(QStringLiteral("mpv.sock"));
  QProcess mpv;
  // Without --idle=yes mpv would exit at once, as it is given no file to play.
  mpv.start(QStringLiteral("mpv"), {QStringLiteral("--idle=yes"), QStringLiteral("--no-video"), QStringLiteral("--ao=null"),
                                    QStringLiteral("--no-config"), QStringLiteral("--input-ipc-server=") + socketPath});
  std::vector<double> theirs;
  if (mpv.waitForStarted(5000)) {
    // This warm-up also absorbs the wait for the socket; its samples are dropped.
    MpvRoundTrips(socketPath, 20);
    theirs = MpvRoundTrips(socketPath, kQueries);
  }
  mpv.kill();
  mpv.waitForFinished(3000);

  // Percentile gives 0 for no samples, so the branches below test for empty vectors before
  // dividing by b.
  const double a = Percentile(ours, 0.5), b = Percentile(theirs, 0.5);
  if (ours.empty()) std::printf("command round trip: the player did not start\n");
  else if (theirs.empty()) std::printf("command round trip: median %.1f us; mpv did not answer\n", a);
  else std::printf("command round trip, %d queries: median %.1f us, mpv IPC %.1f us, ratio %.2fx (target: at most 1x)\n",
                   kQueries, a, b, a / b);
  if (!tool.empty()) std::printf("zuvmsg, a process per query: median %.1f ms\n", Percentile(tool, 0.5) / 1e3);

  // The heartbeat with a full skin, in this process.
  const QString folder = dir.filePath(QStringLiteral("inproc")) + u'/';
  WriteFullSkin(folder + QStringLiteral("Skins/full"));
  SetProgramFolder(folder);
  SetUserLocaleLanguage(LangKorean);
  InitialiseProgramModules();
  MainForm = new TMainForm();
  PlayListForm = new TPlayListForm(MainForm);
  MainForm->show();
  MainForm->FillSkinList();
  MainForm->LoadMenuBitmapList(QStringLiteral("*full"));
  QCoreApplication::processEvents();
  // Stops the timer so that ticks come only from the loop below and nothing else changes the
  // counter between samples.
  MainForm->IdleTimer.stop();
  auto ticks = [&](bool slowRate) {
    std::vector<double> ms;
    for (int r = 0; r < 400; ++r) {
      // The slow series sets 20, 40, 60 and so on, multiples of 20 that meet every rate dividing
      // 20 together. The fast series sets 21, 41, 61, each one past such a multiple.
      MainForm->IdleTimerCount = slowRate ? 20 * (r + 1) : 20 * (r + 1) + 1;
      QElapsedTimer t;
      t.start();
      MainForm->IdleTimerTimer();
      ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    return ms;
  };
  const auto fast = ticks(false), slow = ticks(true);
  std::printf("heartbeat, %zu panels, %zu labels, %zu sliders and trackbars:\n", MainForm->FSkinPanelList.size(),
              MainForm->FSkinLabelList.size(), MainForm->FSkinSliderList.size() + MainForm->FSkinTrackBarList.size());
  std::printf("  100 ms tick: p50 %.3f ms, p99 %.3f ms (target: p99 under 5 ms)\n", Percentile(fast, 0.5), Percentile(fast, 0.99));
  std::printf("  500 ms tick (every rate at once): p50 %.3f ms, p99 %.3f ms (target: p99 under 20 ms)\n", Percentile(slow, 0.5),
              Percentile(slow, 0.99));
  // Goes in reverse order of creation: the playlist form was built on the main form, and both are
  // gone before the modules are shut down.
  delete PlayListForm;
  delete MainForm;
  FinaliseProgramModules();
  FinaliseWindowMessages();
  return 0;
}
