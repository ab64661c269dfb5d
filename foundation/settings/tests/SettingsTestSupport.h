#pragma once
// A fresh registry database and program (data) folder per test, never the user's own.
#include "foundation/files/DataFolder.h"
#include "foundation/settings/SettingsStore.h"
#include "platform/win32/Program.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <mutex>
#include <vector>

class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(FDir.isValid());
    setenv("ZUV_CONFIG_HOME", (FDir.path() + "/config").toUtf8().constData(), 1);
    QDir().mkpath(programFolder());
    SetProgramFolder(programFolder());
    FinalizeDataFolder();
    InitializeZuvRegistry();
  }
  void TearDown() override {
    FinalizeSettingsStore();
    DiscardSharedSettingsIni();
    FinalizeDataFolder();
    SetProgramFolder(QString());
    unsetenv("ZUV_CONFIG_HOME");
  }

  QString programFolder() const { return FDir.path() + "/program/"; }
  QString configIni() const { return programFolder() + "ZuvCfg.ini"; }

  static QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  static void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }

 private:
  QTemporaryDir FDir;
};

// The outcome of a store call as text, raised messages included, so one table fits both backends.
inline QString Outcome(const std::function<QString()>& call) {
  try {
    return call();
  } catch (const ERegistryException& e) {
    return "raise:" + e.Message();
  }
}

// What threads did, in the order they did it.
class EventLog {
 public:
  void note(const QString& event) {
    std::lock_guard guard(FLock);
    FEvents.push_back(event);
  }
  std::vector<QString> events() {
    std::lock_guard guard(FLock);
    return FEvents;
  }

 private:
  std::mutex FLock;
  std::vector<QString> FEvents;
};

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
