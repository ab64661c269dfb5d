// The compressor list and configuration over the Video for Windows manager module.
#include <gtest/gtest.h>
#include <QTemporaryDir>
#include <cstdlib>
#include "outside/vfw/VfwManager.h"
#include "pipeline/acmvcm/MyVCM.h"
#include "platform/win32/Library.h"
#include "platform/win32/registry/Registry.h"

namespace {

QString compressor() { return QStringLiteral(ZUV_BINARY_DIR "/tests/ZuvRgbCompressor.so"); }

// Every test starts with a fresh directory as ZUV_CONFIG_HOME, set before the manager module is
// registered and before a driver is listed.
class VideoCompressorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(FDir.isValid());
    setenv("ZUV_CONFIG_HOME", FDir.path().toUtf8().constData(), 1);
    // The compressor sets this variable inside the test process itself, so a value left by an
    // earlier test could pass for a new one.
    unsetenv("ZUV_TEST_CONFIGURED");
    RegisterVfwModule();
  }
  void TearDown() override { unsetenv("ZUV_CONFIG_HOME"); }
  // Lists drivers under "vidc.<handler>".
  static void install(const std::vector<std::pair<QString, QString>>& drivers) {
    TRegistry reg;
    reg.SetRootKey(HKEY_LOCAL_MACHINE);
    // The second argument lets the key be created when it does not exist yet.
    ASSERT_TRUE(reg.OpenKey(QString::fromLatin1(VfwDriversKey), true));
    for (const auto& [name, path] : drivers) reg.WriteString(QStringLiteral("vidc.") + name, path);
  }
  QTemporaryDir FDir;
};

TEST_F(VideoCompressorTest, ListsTheCompressorsThatTakeTheTestPicture) {
  // Two instances of the one RGB compressor, and a listed driver that does not load.
  install({{QStringLiteral("ZRG1"), compressor()}, {QStringLiteral("NONE"), QStringLiteral("/nonexistent/x.so")},
           {QStringLiteral("ZRG2"), compressor()}});
  // With 2 the test picture is one the compressor accepts, uncompressed 24-bit RGB. The unloadable
  // driver must drop out without ending the search, as ZRG2 is listed beside it.
  TVideoCompressor rgb(2);
  // Each entry is the driver's description followed by its short name in brackets. Neither depends
  // on the handler, so the two entries read the same.
  EXPECT_EQ(rgb.FCompressorList, QStringList({QStringLiteral("Zuv Test RGB Compressor(ZRGB)"),
                                               QStringLiteral("Zuv Test RGB Compressor(ZRGB)")}));
  EXPECT_EQ(rgb.FInfos.size(), 2u);
  TVideoCompressor yv12(0);
  EXPECT_TRUE(yv12.FCompressorList.isEmpty());
  EXPECT_FALSE(yv12.Configure(nullptr, 0));
  // Entries 0 and 1 exist, so 2 is the first index past the end.
  EXPECT_FALSE(rgb.Configure(nullptr, 2));
}

TEST_F(VideoCompressorTest, ConfigureKeepsItsCompressorOpenUntilClosed) {
  install({{QStringLiteral("ZRG1"), compressor()}, {QStringLiteral("ZRG2"), compressor()}});
  TVideoCompressor rgb(2);
  ASSERT_EQ(rgb.FInfos.size(), 2u);
  ASSERT_TRUE(rgb.Configure(nullptr, 0));
  // The compressor returns its handler as the instance id and writes that id out as four
  // characters, so the variable shows which instance was configured.
  EXPECT_EQ(qgetenv("ZUV_TEST_CONFIGURED"), "ZRG1");
  // Entry 1 without CloseIC: the compressor opened for entry 0 again.
  ASSERT_TRUE(rgb.Configure(nullptr, 1));
  EXPECT_EQ(qgetenv("ZUV_TEST_CONFIGURED"), "ZRG1");
  // Closing drops the kept compressor, so the next Configure opens the entry it is asked for.
  rgb.CloseIC();
  ASSERT_TRUE(rgb.Configure(nullptr, 1));
  EXPECT_EQ(qgetenv("ZUV_TEST_CONFIGURED"), "ZRG2");
}

TEST_F(VideoCompressorTest, TheLibraryStaysWhileAnInstanceLives) {
  install({{QStringLiteral("ZRG1"), compressor()}});
  auto first = std::make_unique<TVideoCompressor>(2);
  TVideoCompressor second(2);
  EXPECT_EQ(TVideoCompressor::InstanceCount(), 2);
  first.reset();
  EXPECT_EQ(TVideoCompressor::InstanceCount(), 1);
  // Destroying the first object must not unload the library that the second still uses.
  EXPECT_TRUE(second.Configure(nullptr, 0));
}

TEST_F(VideoCompressorTest, WithoutTheLibraryTheListIsEmpty) {
  // Registration is shared by the whole process, so it is put back at the end of the test. The
  // inner scope destroys the object made without the library before that happens.
  UnregisterVirtualModule(QStringLiteral("MSVFW32.DLL"));
  install({{QStringLiteral("ZRG1"), compressor()}});
  {
    TVideoCompressor rgb(2);
    EXPECT_TRUE(rgb.FCompressorList.isEmpty());
    EXPECT_FALSE(rgb.Configure(nullptr, 0));
  }
  RegisterVfwModule();
}

}  // namespace
