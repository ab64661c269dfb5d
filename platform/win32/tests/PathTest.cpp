/*
 * Checks the path helpers on Windows and native spellings, going from pure string work to real
 * files. Tables of sample paths drive the classifying, converting and splitting helpers, none of
 * which needs the paths to exist. The last test builds a small tree in a temporary folder and
 * looks names up in it with and without regard to case. The program folder is state shared by the
 * whole process, so the test that sets it also clears it.
 */
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include "platform/win32/Path.h"
#include "platform/win32/Program.h"

TEST(PathTest, ClassifiesWindowsAndNativeForms) {
  struct Case {
    const char* path;
    // The flags are independent: "C:" is local but, lacking a separator, is neither a drive path
    // nor absolute, and a path with a single leading backslash is local without being absolute.
    // The empty string is neither local nor network.
    bool drive, network, local, absolute;
  } cases[] = {
      {"C:\\Movies\\a.avi", true, false, true, true},
      {"c:/movies/a.avi", true, false, true, true},
      {"C:", false, false, true, false},
      {"C:a.avi", false, false, true, false},
      {"\\\\server\\share\\a.avi", false, true, false, true},
      {"//server/share/a.avi", false, true, false, true},
      {"http://host/a.mp3", false, true, false, true},
      {"mms://host/stream", false, true, false, true},
      {"/home/u/a.avi", false, false, true, true},
      {"\\Core\\LAVSplitter.ax", false, false, true, false},
      {"PlayList\\a.m3u", false, false, true, false},
      {"", false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const QString p = QString::fromUtf8(c.path);
    EXPECT_EQ(IsDrivePath(p), c.drive);
    EXPECT_EQ(IsNetworkPath(p), c.network);
    EXPECT_EQ(IsLocalPath(p), c.local);
    EXPECT_EQ(IsAbsolutePath(p), c.absolute);
  }
}

TEST(PathTest, ConvertsToNativeSeparators) {
  struct Case {
    const char* in;
    // Runs of separators shrink to one slash, so a\\b//c becomes a/b/c, but a leading pair
    // survives because it marks a network share. A URL comes back untouched, its backslash
    // included.
    const char* out;
  } cases[] = {
      {"AlbumArt\\Thumbnails\\", "AlbumArt/Thumbnails/"},
      {"/opt/prog/\\Core\\x.ax", "/opt/prog/Core/x.ax"},
      {"\\\\server\\share", "//server/share"},
      {"a\\\\b//c", "a/b/c"},
      {"http://host//a\\b", "http://host//a\\b"},
  };
  for (const Case& c : cases) EXPECT_EQ(ToNativePath(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;

  // ToProgramPath resolves against this folder, so it has to be set first.
  SetProgramFolder(QStringLiteral("/opt/prog"));
  EXPECT_EQ(ToProgramPath(QStringLiteral("\\Core\\x.ax")), QStringLiteral("/opt/prog/Core/x.ax"));
  EXPECT_EQ(ToProgramPath(QStringLiteral("./Skin")), QStringLiteral("/opt/prog/Skin"));
  // A leading forward slash means an already absolute native path, which passes through, while the
  // leading backslash above is taken as relative to the program folder.
  EXPECT_EQ(ToProgramPath(QStringLiteral("/tmp/a")), QStringLiteral("/tmp/a"));
  SetProgramFolder({});
}

TEST(PathTest, SplitsNamesWithBothSeparators) {
  struct Case {
    const char* path;
    const char* name;
    const char* filePath;
    // Drops the separator that filePath keeps, except for "C:\", which without it would no longer
    // name the root.
    const char* dir;
    // Runs from the last dot of the name, dot included and case kept: "a.b.avi" gives ".avi",
    // while the dot in "dir.d\noext" belongs to the folder and gives nothing.
    const char* ext;
  } cases[] = {
      {"C:\\Movies\\a.b.avi", "a.b.avi", "C:\\Movies\\", "C:\\Movies", ".avi"},
      {"/home/u/clip.MKV", "clip.MKV", "/home/u/", "/home/u", ".MKV"},
      {"mixed/dir\\file", "file", "mixed/dir\\", "mixed/dir", ""},
      {"dir.d\\noext", "noext", "dir.d\\", "dir.d", ""},
      {"C:\\", "", "C:\\", "C:\\", ""},
      {"C:x.txt", "C:x.txt", "C:", "C:", ".txt"},
      {"plain", "plain", "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const QString p = QString::fromUtf8(c.path);
    EXPECT_EQ(ExtractFileName(p), QString::fromUtf8(c.name));
    EXPECT_EQ(ExtractFilePath(p), QString::fromUtf8(c.filePath));
    EXPECT_EQ(ExtractFileDir(p), QString::fromUtf8(c.dir));
    EXPECT_EQ(ExtractFileExt(p), QString::fromUtf8(c.ext));
  }
  EXPECT_EQ(ChangeFileExt(QStringLiteral("C:\\a.b\\movie.avi"), QStringLiteral(".smi")), QStringLiteral("C:\\a.b\\movie.smi"));
  // The only dot is in the folder part, so the extension is appended rather than cutting the path
  // at "a".
  EXPECT_EQ(ChangeFileExt(QStringLiteral("a.b\\movie"), QStringLiteral(".smi")), QStringLiteral("a.b\\movie.smi"));
  EXPECT_EQ(ChangeFileExt(QStringLiteral("movie.avi"), QString()), QStringLiteral("movie"));
  // The added delimiter follows the path's own style: a backslash after a drive path, otherwise a
  // slash. An empty path stays empty, since a lone slash would name the root.
  EXPECT_EQ(IncludeTrailingPathDelimiter(QStringLiteral("C:\\Data")), QStringLiteral("C:\\Data\\"));
  EXPECT_EQ(IncludeTrailingPathDelimiter(QStringLiteral("/data")), QStringLiteral("/data/"));
  EXPECT_EQ(IncludeTrailingPathDelimiter(QStringLiteral("data")), QStringLiteral("data/"));
  EXPECT_EQ(IncludeTrailingPathDelimiter(QStringLiteral("data\\")), QStringLiteral("data\\"));
  EXPECT_EQ(IncludeTrailingPathDelimiter(QString()), QString());
  EXPECT_EQ(ExcludeTrailingPathDelimiter(QStringLiteral("/data/")), QStringLiteral("/data"));
  // The root keeps its slash, as removing it would leave an empty path.
  EXPECT_EQ(ExcludeTrailingPathDelimiter(QStringLiteral("/")), QStringLiteral("/"));
}

TEST(PathTest, FindsFilesIgnoringCase) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  QDir(dir.path()).mkpath(QStringLiteral("PlugIns/Sub"));
  // Two of the names differ only in case, which needs a case-sensitive file system and lets the
  // lookup below show which one it prefers.
  for (const char* f : {"PlugIns/Sub/Movie.AVI", "PlugIns/exact.txt", "PlugIns/EXACT.txt"}) {
    QFile file(dir.path() + u'/' + QLatin1String(f));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  const QString root = dir.path() + u'/';
  EXPECT_EQ(FindFileNoCase(root + "plugins", QStringLiteral("x")), QString());
  // The answer carries the spelling on disk, not the one asked for.
  EXPECT_EQ(FindFileNoCase(root, QStringLiteral("plugins")), root + "PlugIns");
  // An exact match wins over "exact.txt", which would also fit when case is ignored.
  EXPECT_EQ(FindFileNoCase(root + "PlugIns", QStringLiteral("EXACT.txt")), root + "PlugIns/EXACT.txt");
  EXPECT_EQ(FindFileNoCase(root + "PlugIns", QStringLiteral("../x")), QString());
  EXPECT_EQ(ResolvePathNoCase(root + "plugins\\SUB\\movie.avi"), root + "PlugIns/Sub/Movie.AVI");
  // One missing component empties the whole result; no partly resolved path comes back.
  EXPECT_EQ(ResolvePathNoCase(root + "plugins\\missing\\movie.avi"), QString());

  EXPECT_TRUE(FileExists(root + "PlugIns\\Sub\\Movie.AVI"));
  EXPECT_FALSE(FileExists(root + "PlugIns\\Sub"));
  EXPECT_FALSE(FileExists(root + "PlugIns\\Sub\\movie.avi"));  // the plain check is exact
  EXPECT_TRUE(DirectoryExists(root + "PlugIns\\Sub\\"));
  EXPECT_FALSE(DirectoryExists(root + "PlugIns\\Sub\\Movie.AVI"));
}
