// A remote control drives the running program: with WinLIRC switched on in its settings and a
// button mapped in its own key-map file, a button pressed on the server some time after the
// player connected clicks the mapped item.
#include <QThread>
#include <atomic>
#include <csignal>
#include "app/tests/ProgramTestSupport.h"
#include "tests/support/LoopbackTcpServer.h"

using namespace startup_test;

namespace {

class ProgramRemoteControlTest : public ProgramFolderTest {
 protected:
  // The player's play state through the command message; -999 when it does not answer.
  long long PlayState() {
    QByteArray out;
    const int rc = RunTestProgram(QStringLiteral(ZUVMSG_PROGRAM),
                                  {QStringLiteral("--identity"), identity_, QStringLiteral("0x220002"), QStringLiteral("0")}, &out,
                                  15000, nullptr);
    return rc == 0 ? out.trimmed().toLongLong() : -999;
  }
};

// A server that, like WinLIRC, serves the connection it accepted: the player must not drop it
// for another one once it is started.
TEST_F(ProgramRemoteControlTest, AButtonMappedInTheKeyMapFilePausesThePlayingFile) {
  std::atomic<bool> press{false}, done{false}, sent{false};
  TLoopbackTcpServer server([&](int connection) {
    while (!press && !done) QThread::msleep(20);
    if (!done) sent = TLoopbackTcpServer::Send(connection, "0000000000f40bf0 00 PLAY myremote\n");
    while (!done) QThread::msleep(20);
  });
  // The handler holds the server until it is told the test is over, however the test ends.
  struct TRelease {
    std::atomic<bool>& flag;
    ~TRelease() { flag = true; }
  } release{done};
  Options({{QStringLiteral("UseWinLIRC"), QStringLiteral("int:1")},
           {QStringLiteral("WinLIRCUrl"), QStringLiteral("str:127.0.0.1:%1").arg(server.Port())}});
  WriteUtf16File(folder_.path() + QStringLiteral("/ZuvKey.ini"), {QStringLiteral("[ZuvRemoteKey]"), QStringLiteral("N36=PLAY")});
  const QString file = Copy("long.mp4", QStringLiteral("long.mp4"));
  TestChildProcess p;
  ASSERT_TRUE(p.Start(program_, {file}, Env()));
  ASSERT_NE(WaitForFirstInstance(identity_), nullptr);
  WaitUntil([&] { return ShownTimes(Frames() + QStringLiteral("/1.log")).size() >= 10; });
  ASSERT_EQ(PlayState(), 3) << "running";
  ASSERT_GE(server.Connections(), 1) << "the player never connected";
  press = true;
  long long state = 3;
  for (int i = 0; i < 100 && (state = PlayState()) == 3; ++i) QThread::msleep(100);
  done = true;
  EXPECT_TRUE(sent);
  EXPECT_EQ(state, 2) << "the remote's PLAY pauses";
  EXPECT_EQ(server.Connections(), 1) << "one connection for the program's life";
  ::kill(p.Pid(), SIGTERM);
  EXPECT_EQ(p.Wait(15000, nullptr, nullptr), 0);
}

}  // namespace
