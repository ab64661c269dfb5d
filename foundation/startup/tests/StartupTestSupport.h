#pragma once
// Temporary program folders, a fresh settings identity per test, and the start-up processes.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <memory>
#include <gtest/gtest.h>
#include "platform/vcl/Encoding.h"

// Readable failures.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace startup_test {

// One folder for the registry database and the message sockets of the whole test program, so
// every process of a test sees the same ones.
inline const QString& SharedTempRoot() {
  static QTemporaryDir root(QDir::tempPath() + QStringLiteral("/zuv-startup-XXXXXX"));
  static const bool once = [] {
    QDir().mkpath(root.path() + QStringLiteral("/config"));
    QDir().mkpath(root.path() + QStringLiteral("/run"));
    QFile::setPermissions(root.path() + QStringLiteral("/run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("ZUV_CONFIG_HOME", (root.path() + QStringLiteral("/config")).toUtf8());
    qputenv("XDG_RUNTIME_DIR", (root.path() + QStringLiteral("/run")).toUtf8());
    return true;
  }();
  (void)once;
  static const QString path = root.path();
  return path;
}

// The environment of a started program: the shared settings and sockets, no display.
inline QProcessEnvironment ProgramEnvironment() {
  const QString root = SharedTempRoot();
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("ZUV_CONFIG_HOME"), root + QStringLiteral("/config"));
  env.insert(QStringLiteral("XDG_RUNTIME_DIR"), root + QStringLiteral("/run"));
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  return env;
}

inline void WriteUtf16File(const QString& path, const QStringList& lines) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(TEncoding::Unicode().GetPreamble());
  file.write(TEncoding::Unicode().GetBytes(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
}

inline QString UniqueIdentity() {
  static std::atomic<int> counter{0};
  return QStringLiteral("ZuvTest%1x%2").arg(QCoreApplication::applicationPid()).arg(counter++);
}

// A started process whose standard output is read line by line.
class TPeer {
 public:
  TPeer(const QString& program, const QStringList& args, const QProcessEnvironment& env) {
    process_.setProgram(program);
    process_.setArguments(args);
    process_.setProcessEnvironment(env);
    process_.setProcessChannelMode(QProcess::SeparateChannels);
    process_.start();
  }
  ~TPeer() {
    if (process_.state() != QProcess::NotRunning) {
      process_.kill();
      process_.waitForFinished(5000);
    }
  }
  // The next line that starts with prefix (earlier lines are kept in Lines); empty on time-out
  // or when the process ended without it.
  QString WaitFor(const QString& prefix, int timeoutMs = 15000) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
      while (process_.canReadLine()) {
        const QString line = QString::fromUtf8(process_.readLine()).trimmed();
        Lines << line;
        if (line.startsWith(prefix)) return line;
      }
      if (std::chrono::steady_clock::now() > deadline) return QString();
      if (!process_.waitForReadyRead(200) && process_.state() == QProcess::NotRunning) {
        if (!process_.canReadLine()) return QString();
      }
    }
  }
  // Waits for the end; the exit code, or -1 when it did not end.
  int Finish(int timeoutMs = 15000) {
    if (!process_.waitForFinished(timeoutMs)) return -1;
    while (process_.canReadLine()) Lines << QString::fromUtf8(process_.readLine()).trimmed();
    const QByteArray rest = process_.readAllStandardOutput();
    if (!rest.isEmpty()) Lines << QString::fromUtf8(rest).trimmed();
    return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
  }
  bool Saw(const QString& prefix) const {
    for (const QString& line : Lines)
      if (line.startsWith(prefix)) return true;
    return false;
  }
  QProcess& Process() { return process_; }
  QStringList Lines;

 private:
  QProcess process_;
};

}  // namespace startup_test
