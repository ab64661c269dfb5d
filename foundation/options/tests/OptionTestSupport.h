/*
 * Gives each option test its own temporary folder, program folder and registry, and sets the
 * global option variables to their defaults. SetUp points the configuration at the temporary
 * folder before the registry is initialised, and TearDown undoes the global state so that the next
 * test starts afresh. Derived fixtures call both base methods and create a settings store
 * themselves when they need one.
 */
#pragma once
// A fresh registry database and program folder per test, and the option variables at defaults.
#include <QDir>
#include <QTemporaryDir>
#include <cstdlib>
#include <gtest/gtest.h>
#include "foundation/files/DataFolder.h"
#include "foundation/options/OptionVariables.h"
#include "foundation/settings/SettingsStore.h"
#include "platform/win32/Program.h"

// GoogleTest finds this overload through the argument type and prints the text itself in failure
// messages.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

class OptionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(FDir.isValid());
    setenv("ZUV_CONFIG_HOME", (FDir.path() + "/config").toUtf8().constData(), 1);
    QDir().mkpath(ProgramFolder());
    SetProgramFolder(ProgramFolder());
    FinalizeDataFolder();
    InitializeZuvRegistry();
    InitializeOptionVariables();
  }
  void TearDown() override {
    FinalizeOptionVariables();
    FinalizeSettingsStore();
    DiscardSharedSettingsIni();
    FinalizeDataFolder();
    SetProgramFolder(QString());
    UseIniSettings = false;
    unsetenv("ZUV_CONFIG_HOME");
  }
  QString ProgramFolder() const { return FDir.path() + "/program/"; }
  static QString AreaKey() { return SettingsRegistryKey + SettingsIdentityKey + QStringLiteral("\\") + OptionAreaKey; }

 private:
  // Outlives TearDown, so the folder is deleted only after the stores have been closed.
  QTemporaryDir FDir;
};
