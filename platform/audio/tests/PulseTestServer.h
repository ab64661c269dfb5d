/*
 * Runs pulseaudio as a child process whose home, configuration and socket lie in a temporary
 * folder, apart from the user's own server. Ready stays false when the program cannot start or its
 * socket does not appear, and tests then skip.
 */
#pragma once
// A private PulseAudio server with a null sink for tests, started when the server is installed.
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include "tests/support/TestChildProcess.h"

class PulseTestServer {
 public:
  PulseTestServer() {
    FSocket = FDir.filePath("pulse.sock");
    const QByteArray dir = FDir.path().toLocal8Bit();
    const QList<QByteArray> env{"HOME=" + dir, "XDG_RUNTIME_DIR=" + dir,
                                "XDG_CONFIG_HOME=" + FDir.filePath("config").toLocal8Bit()};
    if (!FProcess.Start("pulseaudio",
                        {"--daemonize=no", "--exit-idle-time=-1", "-n", "--disable-shm=yes", "--use-pid-file=no",
                         "--log-level=error", "-L", "module-null-sink",
                         "-L", "module-native-protocol-unix socket=" + FSocket + " auth-anonymous=1"},
                        env))
      return;
    // The socket file marks the server as ready to be tried; the wait ends after about 5 s.
    for (int i = 0; i < 500 && !QFile::exists(FSocket); ++i) QThread::msleep(10);
    FReady = QFile::exists(FSocket);
  }
  bool Ready() const { return FReady; }
  QByteArray Address() const { return "unix:" + FSocket.toUtf8(); }
  pid_t Pid() const { return FProcess.Pid(); }

 private:
  // Declared before FProcess and so destroyed after it: the server is gone before its folder is
  // removed.
  QTemporaryDir FDir;
  QString FSocket;
  TestChildProcess FProcess;  // killed with the server object
  bool FReady = false;
};
