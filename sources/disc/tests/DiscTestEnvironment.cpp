// The readers consult the registry's check bytes: keep it in a temporary folder.
#include <gtest/gtest.h>
#include <QTemporaryDir>
#include <cstdlib>

namespace {
class TDiscEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { setenv("ZUV_CONFIG_HOME", FDir.path().toUtf8().constData(), 1); }

 private:
  QTemporaryDir FDir;
};
const auto* const registered = ::testing::AddGlobalTestEnvironment(new TDiscEnvironment);
}  // namespace
