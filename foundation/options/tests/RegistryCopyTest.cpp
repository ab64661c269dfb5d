#include "foundation/options/RegistryCopy.h"
#include "foundation/options/tests/OptionTestSupport.h"

namespace {

class RegistryCopyTest : public OptionTest, public ::testing::WithParamInterface<std::pair<bool, bool>> {};

QString Base() { return SettingsRegistryKey + QStringLiteral("CopyTest"); }

TEST_P(RegistryCopyTest, CopiesTheTreeWithTypesAndSkipsDoubleUnderscoreNames) {
  const auto [srcIni, dstIni] = GetParam();
  TZuvRegistry src(srcIni);
  src.SetRootKey(HKEY_CURRENT_USER);
  TZuvRegistry dst(dstIni);
  dst.SetRootKey(HKEY_CURRENT_USER);
  ASSERT_TRUE(src.OpenKey(Base() + QStringLiteral("\\Set"), true));
  src.WriteString(QStringLiteral("Name"), QStringLiteral("값"));
  src.WriteInteger(QStringLiteral("Count"), -5);
  const char bytes[3] = {0x0A, char(0xFF), 0x00};
  src.WriteBinaryData(QStringLiteral("Blob"), bytes, 3);
  src.WriteBool(QStringLiteral("__CopyThenSelect"), true);
  src.WriteBool(QStringLiteral("__ReOpenOptionSelect"), true);
  src.CloseKey();
  ASSERT_TRUE(src.OpenKey(Base() + QStringLiteral("\\Set\\Child"), true));
  src.WriteInteger(QStringLiteral("Deep"), 7);
  src.CloseKey();

  CopyRegistryKey(src, dst, Base() + QStringLiteral("\\Set\\"), Base() + QStringLiteral("\\Copy"));

  ASSERT_TRUE(dst.OpenKey(Base() + QStringLiteral("\\Copy"), false));
  EXPECT_EQ(dst.ReadString(QStringLiteral("Name")), QStringLiteral("값"));
  EXPECT_EQ(dst.ReadInteger(QStringLiteral("Count")), -5);
  EXPECT_EQ(dst.GetDataType(QStringLiteral("Count")), rdInteger);
  char back[3] = {};
  EXPECT_EQ(dst.ReadBinaryData(QStringLiteral("Blob"), back, 3), 3);
  EXPECT_EQ(QByteArray(back, 3), QByteArray(bytes, 3));
  EXPECT_FALSE(dst.ValueExists(QStringLiteral("__CopyThenSelect")));
  EXPECT_FALSE(dst.ValueExists(QStringLiteral("__ReOpenOptionSelect")));
  dst.CloseKey();
  ASSERT_TRUE(dst.OpenKey(Base() + QStringLiteral("\\Copy\\Child"), false));
  EXPECT_EQ(dst.ReadInteger(QStringLiteral("Deep")), 7);
  dst.CloseKey();
}

TEST_P(RegistryCopyTest, MissingSourceCopiesNothing) {
  const auto [srcIni, dstIni] = GetParam();
  TZuvRegistry src(srcIni);
  src.SetRootKey(HKEY_CURRENT_USER);
  TZuvRegistry dst(dstIni);
  dst.SetRootKey(HKEY_CURRENT_USER);
  CopyRegistryKey(src, dst, Base() + QStringLiteral("\\Nothing"), Base() + QStringLiteral("\\Target"));
  EXPECT_FALSE(dst.KeyExists(Base() + QStringLiteral("\\Target")));
}

INSTANTIATE_TEST_SUITE_P(Backends, RegistryCopyTest,
                         ::testing::Values(std::pair{false, false}, std::pair{false, true}, std::pair{true, false},
                                           std::pair{true, true}),
                         [](const auto& info) {
                           return std::string(info.param.first ? "Ini" : "Registry") + "To" +
                                  (info.param.second ? "Ini" : "Registry");
                         });

}  // namespace
