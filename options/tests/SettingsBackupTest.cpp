// The settings back-up: the script's exact bytes for the documented examples, and a reader that
// imports the script again and finds every value, whichever store the settings live in.
#include <QFile>
#include <QRegularExpression>
#include <map>
#include "foundation/settings/tests/SettingsTestSupport.h"
#include "foundation/settings/ZuvRegistry.h"
#include "foundation/options/OptionKeys.h"
#include "options/SettingsBackup.h"

namespace {

class SettingsBackup : public SettingsTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    SettingsTest::SetUp();
    UseIniSettings = GetParam();
    CreateSettingsStore();
  }
  QString Area() const { return SettingsRegistryKey + SettingsIdentityKey + QStringLiteral("\\OptionArea"); }
  // The file's text after its byte-order mark.
  QString Export() {
    const QString file = programFolder() + QStringLiteral("b.reg");
    EXPECT_TRUE(ExportRegistryBranch(file, HKEY_CURRENT_USER, QStringLiteral("Software\\Rerudoza")));
    QFile f(file);
    f.open(QIODevice::ReadOnly);
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.startsWith("\xFF\xFE"));
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2), (bytes.size() - 2) / 2);
  }
};

// A reader of the script as the registry editor reads it: key -> value name -> (type, data text).
std::map<QString, std::map<QString, QString>> Import(const QString& text) {
  std::map<QString, std::map<QString, QString>> keys;
  QString key;
  for (const QString& line : text.split(QStringLiteral("\r\n"))) {
    if (line.startsWith(u'[')) {
      key = line.mid(1, line.size() - 2);
      continue;
    }
    if (line.isEmpty() || key.isEmpty() || line.startsWith(QStringLiteral("Windows Registry"))) continue;
    QString name;
    qsizetype at = 0;
    if (line.startsWith(u'@')) {
      at = 1;
    } else {
      for (at = 1; at < line.size() && line[at] != u'"'; ++at) {
        if (line[at] == u'\\') ++at;
        name += line[at];
      }
      ++at;
    }
    QString data = line.mid(at + 1);
    if (data.startsWith(u'"')) {
      QString s;
      for (qsizetype i = 1; i < data.size() - 1; ++i) {
        if (data[i] == u'\\') ++i;
        s += data[i];
      }
      data = QStringLiteral("sz:") + s;
    }
    keys[key][name] = data;
  }
  return keys;
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(Stores, SettingsBackup, ::testing::Values(false, true));

TEST_P(SettingsBackup, TheDocumentedExamples) {
  EXPECT_EQ(Export(), QStringLiteral("Windows Registry Editor Version 5.00\r\n\r\n\r\n")) << "an empty branch";
  {
    TStoreKeyBlock key(Area(), true);
    ASSERT_TRUE(key.Open());
    SettingsStore->WriteString(QString(), QStringLiteral("x"));
  }
  EXPECT_EQ(Export(), QStringLiteral("Windows Registry Editor Version 5.00\r\n\r\n\r\n"
                                     "[HKEY_CURRENT_USER\\Software\\Rerudoza\\Zuv3.0\\OptionArea]\r\n@=\"x\"\r\n\r\n"));
  {
    TStoreKeyBlock key(Area(), true);
    SettingsStore->DeleteValue(QString());
    SettingsStore->WriteInteger(QStringLiteral("Max"), 255);
    SettingsStore->WriteInteger(QStringLiteral("Zero"), 0);
    const char bytes[] = {char(0x01), char(0xAB), char(0x00)};
    SettingsStore->WriteBinaryData(QStringLiteral("Bytes"), bytes, 3);
    SettingsStore->WriteString(QStringLiteral("A\\B"), QStringLiteral("C:\\Music\\x"));
  }
  const QString text = Export();
  EXPECT_TRUE(text.contains(QStringLiteral("\"Max\"=dword:000000FF\r\n")));
  EXPECT_TRUE(text.contains(QStringLiteral("\"Zero\"=dword:00000000\r\n")));
  EXPECT_TRUE(text.contains(QStringLiteral("\"Bytes\"=hex:01,AB,00\r\n")));
  EXPECT_TRUE(text.contains(QStringLiteral("\"A\\\\B\"=\"C:\\\\Music\\\\x\"\r\n")));
}

// Deepest keys first; quotes, backslashes and every type come back; no password leaves.
TEST_P(SettingsBackup, TheScriptImportsAgainWithoutCredentials) {
  const QString sub = Area() + QStringLiteral("\\Inner\\Deep");
  {
    TStoreKeyBlock key(sub, true);
    ASSERT_TRUE(key.Open());
    SettingsStore->WriteString(QStringLiteral("say \"hi\""), QStringLiteral("a \"quoted\" \\ text"));
  }
  {
    TStoreKeyBlock key(Area(), true);
    SettingsStore->WriteString(QStringLiteral("LastURL"), QStringLiteral("http://me:secret@example.com/a.mp4"));
    SettingsStore->WriteInteger(QStringLiteral("N"), -2);
  }
  const QString text = Export();
  EXPECT_FALSE(text.contains(QStringLiteral("secret")));
  EXPECT_LT(text.indexOf(QStringLiteral("Inner\\Deep]")), text.indexOf(QStringLiteral("OptionArea]")));
  const auto keys = Import(text);
  const QString root = QStringLiteral("HKEY_CURRENT_USER\\Software\\Rerudoza\\Zuv3.0\\OptionArea");
  ASSERT_TRUE(keys.count(root + QStringLiteral("\\Inner\\Deep")));
  EXPECT_EQ(keys.at(root + QStringLiteral("\\Inner\\Deep")).at(QStringLiteral("say \"hi\"")), QStringLiteral("sz:a \"quoted\" \\ text"));
  EXPECT_EQ(keys.at(root).at(QStringLiteral("LastURL")), QStringLiteral("sz:http://example.com/a.mp4"));
  EXPECT_EQ(keys.at(root).at(QStringLiteral("N")), QStringLiteral("dword:FFFFFFFE"));
}

// Types the settings never write themselves still reach the script, as the editor writes them.
class SettingsBackupTypes : public SettingsTest {};

TEST_F(SettingsBackupTypes, OtherRegistryTypesAreKeptAsTheirBytes) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, QStringLiteral("Software\\Rerudoza\\T"), 0, QString(), 0, KEY_ALL_ACCESS,
                           nullptr, &key, nullptr),
            ERROR_SUCCESS);
  const char16_t expand[] = u"%A%";
  const char16_t multi[] = u"a\0b\0";
  const std::uint64_t q = 0x0102030405060708ull;
  RegSetValueEx(key, QStringLiteral("E"), 0, REG_EXPAND_SZ, reinterpret_cast<const BYTE*>(expand), sizeof expand);
  RegSetValueEx(key, QStringLiteral("M"), 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(multi), sizeof multi);
  RegSetValueEx(key, QStringLiteral("Q"), 0, REG_QWORD, reinterpret_cast<const BYTE*>(&q), sizeof q);
  RegCloseKey(key);
  QStringList lines;
  ASSERT_TRUE(ExportRegistryKey(lines, HKEY_CURRENT_USER, QStringLiteral("Software\\Rerudoza\\T")));
  EXPECT_TRUE(lines.contains(QStringLiteral("\"E\"=hex(2):25,00,41,00,25,00,00,00")));
  EXPECT_TRUE(lines.contains(QStringLiteral("\"M\"=hex(7):61,00,00,00,62,00,00,00,00,00")));
  EXPECT_TRUE(lines.contains(QStringLiteral("\"Q\"=hex(b):08,07,06,05,04,03,02,01")));
}
