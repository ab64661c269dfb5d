#pragma once
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <cstdlib>

// The registry lives in a temporary folder for the whole test program.
class TempRegistryEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { setenv("ZUV_CONFIG_HOME", FDir.path().toUtf8().constData(), 1); }
  void TearDown() override { unsetenv("ZUV_CONFIG_HOME"); }

 private:
  QTemporaryDir FDir;
};
