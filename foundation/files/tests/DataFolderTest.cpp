#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include "foundation/files/DataFolder.h"
#include "platform/shell/KnownFolders.h"
#include "platform/win32/Program.h"

namespace {
void writeFile(const QString& path, const QByteArray& data) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(data);
}

class DataFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterShellModule();
    program = root.path() + "/program/";
    QDir().mkpath(program);
    SetProgramFolder(program);
    qputenv("HOME", (root.path() + "/home").toLocal8Bit());
    qputenv("XDG_DATA_HOME", (root.path() + "/home/.local/share").toLocal8Bit());
    qunsetenv("XDG_DOCUMENTS_DIR");
    qunsetenv("ZUV_DATA_HOME");
    FinalizeDataFolder();
  }
  void TearDown() override {
    FinalizeDataFolder();
    SetProgramFolder(QString());
    qunsetenv("ZUV_DATA_HOME");
  }
  // An undeletable "Privilege.dat" (a folder with content) marks the program folder read-only,
  // which a permission change cannot do for a test that runs as root.
  void makeProgramFolderReadOnly() {
    QDir().mkpath(program + "Privilege.dat/keep");
  }
  QTemporaryDir root;
  QString program;
};
}  // namespace

TEST_F(DataFolderTest, WritableProgramFolderIsTheDataFolder) {
  writeFile(program + "ZuvCfg.ini", "x");
  EXPECT_EQ(GetDataFolder(), program);
  EXPECT_EQ(GetConfigIniFile(), program + "ZuvCfg.ini");
  EXPECT_EQ(GetKeyMapFile(), program + "ZuvKey.ini");
  EXPECT_EQ(GetPlayListFolder(), program + "PlayList/");
  EXPECT_EQ(GetAlbumArtThumbnailFolder(), program + "AlbumArt/Thumbnails/");
  EXPECT_EQ(GetAutorunInfFile(), program + "Autorun.inf");
  EXPECT_FALSE(QFile::exists(program + "Privilege.dat"));  // the probe cleans up
  EXPECT_FALSE(QDir(program + "PlayList").exists());       // getters never create folders
}

TEST_F(DataFolderTest, ReadOnlyProgramFolderUsesUserDataAndCopiesShippedFiles) {
  makeProgramFolderReadOnly();
  writeFile(program + "ZuvCfg.ini", "shipped");
  const QString data = root.path() + "/home/.local/share/rerudoza/";
  EXPECT_EQ(GetDataFolder(), data);
  EXPECT_TRUE(QDir(data).exists());
  EXPECT_EQ(GetConfigIniFile(), data + "ZuvCfg.ini");
  QFile copied(data + "ZuvCfg.ini");
  ASSERT_TRUE(copied.open(QIODevice::ReadOnly));
  EXPECT_EQ(copied.readAll(), "shipped");
  EXPECT_EQ(GetMediaLibraryIniFile(), data + "gen_ml.ini");
}

TEST_F(DataFolderTest, DocumentsFolderOfTheProgramWins) {
  makeProgramFolderReadOnly();
  QDir().mkpath(root.path() + "/home/Documents/The Rerudoza");
  EXPECT_EQ(GetDataFolder(), root.path() + "/home/Documents/The Rerudoza/");
}

// A folder named by ZUV_DATA_HOME takes the data before the program folder; a relative name
// would follow the working directory and is ignored.
TEST_F(DataFolderTest, TheEnvironmentNamesAnotherDataFolder) {
  const QString named = root.path() + "/named";
  struct Case { QByteArray value; QString folder; } cases[] = {
      {named.toLocal8Bit(), named + "/"},
      {(named + "/").toLocal8Bit(), named + "/"},
      {"relative/data", program},
  };
  for (const auto& c : cases) {
    qputenv("ZUV_DATA_HOME", c.value);
    FinalizeDataFolder();
    EXPECT_EQ(GetDataFolder(), c.folder) << c.value.constData();
  }
  EXPECT_TRUE(QDir(named).exists());
}

TEST_F(DataFolderTest, ProgramRelativePaths) {
  struct Case { QString in, out; } cases[] = {
      {"./Skin/a.vod", program + "Skin/a.vod"},
      {"Skin\\b.vod", program + "Skin/b.vod"},
      {"C:\\Media\\a.avi", "C:\\Media\\a.avi"},
      {"\\\\server\\share\\a.avi", "\\\\server\\share\\a.avi"},
      {"http://host/a.mp3", "http://host/a.mp3"},
      {"/home/user/a.avi", "/home/user/a.avi"},
  };
  for (const auto& c : cases) EXPECT_EQ(ExpandProgramPath(c.in), c.out) << c.in.toStdString();
  EXPECT_EQ(MakeProgramRelativePath(program.toUpper() + "Core/x.so"), "Core/x.so");
  EXPECT_EQ(MakeProgramRelativePath("/elsewhere/x"), "/elsewhere/x");
}
