/*
 * Gives policy tests a settings store, a filter graph and a way to ask which candidates a policy
 * call collected. SetUp builds these in order: folders first, then the registry, store and option
 * variables, then the classes the graph is created from. Store writes an option, List runs a call
 * that collects candidates without building a source, and Count looks for one TEntry in the
 * builder that List returned. Options must therefore be stored before the call that should see
 * them.
 */
#pragma once
// A settings store in a temporary folder, the graph classes, and helpers to read what a policy
// call put into its builder.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cstdlib>
#include <optional>
#include "foundation/files/DataFolder.h"
#include "foundation/options/OptionKeys.h"
#include "foundation/options/OptionVariables.h"
#include "foundation/settings/SettingsStore.h"
#include "pipeline/factory/GraphWindow.h"
#include "pipeline/policy/GraphPolicy.h"
#include "platform/com/ClassTable.h"
#include "platform/dshow/MediaGuids.h"
#include "platform/dshow/filters/SystemFilters.h"
#include "platform/dshow/graph/GraphClasses.h"
#include "platform/win32/Program.h"

struct TEntry {
  QString name;  // empty: any name (registered filters are named by the registry)
  GUID clsid;
  LONGLONG merit;
};

inline LONGLONG Forced(LONGLONG n) { return MeritAboveSystem + n; }
inline LONGLONG Reg(DWORD m) { return MakeLongMerit(m); }
// 0x200001 is one above 0x200000, so a low-merit candidate does not compare equal to
// Reg(0x200000).
inline const LONGLONG LowMerit = MakeLongMerit(0x200001);

struct PolicyTest : ::testing::Test {
  QTemporaryDir dir;
  ComPtr<IGraphBuilder> graph;
  TGraphWindow window;

  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    setenv("ZUV_CONFIG_HOME", (dir.path() + "/config").toUtf8().constData(), 1);
    SetProgramFolder(dir.path() + "/program/");
    FinalizeDataFolder();
    InitializeZuvRegistry();
    CreateSettingsStore();
    InitializeOptionVariables();
    RegisterGraphClasses();
    RegisterSystemFilters();
    SetGraphWindow(&window);
    ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IGraphBuilder::iid,
                               reinterpret_cast<void**>(graph.ReleaseAndGetAddressOf())),
              S_OK);
  }
  void TearDown() override {
    // The graph goes before the option variables, the store and the registry are taken down.
    graph.Reset();
    SetGraphWindow(nullptr);
    SetPolicyClock(nullptr);
    FinalizeOptionVariables();
    FinalizeSettingsStore();
    FinalizeZuvRegistry();
    FinalizeDataFolder();
    SetProgramFolder(QString());
    unsetenv("ZUV_CONFIG_HOME");
  }
  // Stored in the option area, as the options dialog stores them.
  void Store(const QString& name, int value) {
    TStoreKeyBlock key(OptionAreaPath());
    ASSERT_TRUE(key.Open());
    SettingsStore->WriteInteger(name, value);
  }
  PCustomGraphBuilder List(int fileType = 0, const QString& file = QString(), bool dvd = false) {
    HRESULT hr = S_OK;
    PCustomGraphBuilder b = BuildMediaGraph(dvd, false, false, graph.Get(), fileType, fileType * 10, file, hr, false);
    // With no source to build, the call reports E_FAIL even when its list is complete, so this is
    // the expected result and not an error.
    EXPECT_EQ(hr, E_FAIL);
    return b;
  }
  static int Count(const TCustomGraphBuilder& b, const TEntry& e) {
    int n = 0;
    for (const TBaseGraphFilter* c : b.Candidates())
      if (c->FClsID == e.clsid && c->FMerit.Val == e.merit && (e.name.isEmpty() || c->FFilterName == e.name)) ++n;
    return n;
  }
};
