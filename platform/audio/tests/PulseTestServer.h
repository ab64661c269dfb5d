#pragma once
// A private PulseAudio server with a null sink for tests, started when the server is installed.
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

class PulseTestServer {
 public:
  PulseTestServer() {
    const QString exe = QStandardPaths::findExecutable("pulseaudio");
    if (exe.isEmpty()) return;
    FSocket = FDir.filePath("pulse.sock");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", FDir.path());
    env.insert("XDG_RUNTIME_DIR", FDir.path());
    env.insert("XDG_CONFIG_HOME", FDir.filePath("config"));
    FProcess.setProcessEnvironment(env);
    FProcess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    FProcess.start(exe, {"--daemonize=no", "--exit-idle-time=-1", "-n", "--disable-shm=yes", "--use-pid-file=no",
                         "--log-level=error", "-L", "module-null-sink",
                         "-L", "module-native-protocol-unix socket=" + FSocket + " auth-anonymous=1"});
    if (!FProcess.waitForStarted(5000)) return;
    for (int i = 0; i < 500 && !QFile::exists(FSocket); ++i) QThread::msleep(10);
    FReady = QFile::exists(FSocket);
  }
  ~PulseTestServer() {
    FProcess.kill();
    FProcess.waitForFinished(5000);
  }
  bool Ready() const { return FReady; }
  QByteArray Address() const { return "unix:" + FSocket.toUtf8(); }

 private:
  QTemporaryDir FDir;
  QString FSocket;
  QProcess FProcess;
  bool FReady = false;
};

