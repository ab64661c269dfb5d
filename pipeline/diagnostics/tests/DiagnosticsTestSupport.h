/*
 * Gives the diagnostics window tests a fixture with a shared QApplication, a temporary
 * configuration directory and a host that answers from its own fields. The fixture installs the
 * host in the global DiagnosticsHost for the length of one test, and the windows' requests end up
 * in the host's lists, where the test reads them.
 */
#pragma once
// What the window tests share: one application, a registry of their own, the platform's classes
// and a host that records what the windows asked of the player.
#include <gtest/gtest.h>
#include <QApplication>
#include <QTemporaryDir>
#include <cstdlib>
#include "foundation/language/MessageTexts.h"
#include "pipeline/diagnostics/DiagnosticsHost.h"
#include "platform/dshow/system/DirectShowPlatform.h"

class TRecordingDiagnosticsHost : public TDiagnosticsHost {
 public:
  void LoadLanguage(QObject*) override {}
  QStringList PlayListEntries() override { return Entries; }
  int SelectedPlayListEntry() override { return -1; }
  QString CurrentMediaFile() const override { return QString(); }
  QString UrlCacheFile() override { return CacheFile; }
  QStringList PlaybackInfoLines() override { return {QStringLiteral("playback line")}; }
  void OpenEssentialFilesManager() override { Calls << QStringLiteral("essential files"); }
  bool WinampInfoBox(const QString& file) override {
    Calls << QStringLiteral("winamp ") + file;
    return true;
  }
  void DiagnosticsMessage(const QString& text) override { Messages << text; }
  bool DiagnosticsQuestion(const QString& text) override {
    Messages << text;
    return Answer;
  }
  HRESULT ShowPropertyPagesOf(QWidget*, IUnknown* filter) override {
    Calls << QStringLiteral("pages");
    // Kept without a reference: valid only while the test holds the filter.
    PagesOf = filter;
    return S_OK;
  }
  QStringList Entries, Messages, Calls;
  QString CacheFile;
  bool Answer = true;
  IUnknown* PagesOf = nullptr;
};

class DiagnosticsWindowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // QApplication keeps references to argc and argv, so they are static and last as long as the
    // application, which is not deleted.
    static int argc = 1;
    static char name[] = "diagnostics_tests";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) new QApplication(argc, argv);
    InitializeMessageTexts();
  }
  void SetUp() override {
    ASSERT_TRUE(FDir.isValid());
    setenv("ZUV_CONFIG_HOME", FDir.path().toUtf8().constData(), 1);
    RegisterDirectShowPlatform();
    DiagnosticsHost = &Host;
  }
  void TearDown() override {
    // Host dies with the fixture object, so the global must not go on pointing to it.
    DiagnosticsHost = nullptr;
    unsetenv("ZUV_CONFIG_HOME");
  }
  QTemporaryDir FDir;
  TRecordingDiagnosticsHost Host;
};
