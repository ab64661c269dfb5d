#pragma once
// What the dialog tests share: one application for the process and, for windows that read and
// write settings, a settings store of their own with the options at their defaults.
#include <gtest/gtest.h>
#include <QApplication>
#include "foundation/language/MessageTexts.h"
#include "foundation/options/OptionVariables.h"
#include "foundation/settings/SettingsStore.h"
#include "foundation/settings/tests/SettingsTestSupport.h"

inline void EnsureDialogApplication() {
  static int argc = 1;
  static char name[] = "dialogs_tests";
  static char* argv[] = {name, nullptr};
  if (!QApplication::instance()) new QApplication(argc, argv);
}

class DialogSettingsTest : public SettingsTest {
 protected:
  static void SetUpTestSuite() {
    EnsureDialogApplication();
    InitializeMessageTexts();
  }
  void SetUp() override {
    SettingsTest::SetUp();
    CreateSettingsStore();
    InitializeOptionVariables();
  }
};
