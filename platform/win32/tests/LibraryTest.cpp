/*
 * Checks how Windows module names are mapped to shared objects, loaded and reference counted, and
 * how virtual modules made of a function table answer the same calls. The fixture builds a
 * temporary program folder, and tests copy prebuilt modules into it under the names they need.
 * Those modules export ModuleId, whose number tells which one was really loaded. The program
 * folder and the current directory belong to the whole process, so the fixture resets both after
 * each test.
 */
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>
#include <unistd.h>
#include "platform/win32/Library.h"

namespace {
using ModuleIdFn = int (*)();

int fakeAddFont() { return 77; }

// Gives -1 when the export is absent, which differs from the 1 and 2 that the test modules return.
int moduleId(HMODULE h) {
  auto fn = reinterpret_cast<ModuleIdFn>(GetProcAddress(h, "ModuleId"));
  return fn ? fn() : -1;
}

// A program folder with Core and PlugIns, and a separate "current directory".
class LibraryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(root_.isValid());
    // The trailing slash matters: tests append file names to these strings directly.
    program_ = root_.path() + QStringLiteral("/prog/");
    cwd_ = root_.path() + QStringLiteral("/cwd/");
    for (const char* d : {"prog/Core", "prog/PlugIns", "cwd"}) QDir(root_.path()).mkpath(QLatin1String(d));
    SetProgramFolder(program_);
    oldCwd_ = QDir::currentPath();
  }
  void TearDown() override {
    // The temporary tree is removed when the fixture is destroyed, so the process has to leave it
    // first.
    QDir::setCurrent(oldCwd_);
    // An empty folder brings back the default, the folder of the running executable.
    SetProgramFolder({});
  }
  void install(const char* module, const QString& path) {
    // QFile::copy does not overwrite, so each target path can be installed once per test.
    ASSERT_TRUE(QFile::copy(QString::fromLocal8Bit(module), path)) << path.toStdString();
  }

  QTemporaryDir root_;
  QString program_, cwd_, oldCwd_;
};
}  // namespace

TEST_F(LibraryTest, WindowsNamesMapToOurFilesInTheProgramFolders) {
  const QString p = program_;
  // A bare name is tried in the program folder, Core and PlugIns, in lower case with .so and with
  // the lib prefix first. A name with a folder is tried in that folder alone. A leading backslash
  // still means the program folder, while a leading slash is a real absolute path. A .so name is
  // kept unchanged, and a network path or an empty name yields no candidates.
  struct Case {
    const char* name;
    QStringList expected;
  } cases[] = {
      {"bass.dll",
       {p + "libbass.so", p + "bass.so", p + "Core/libbass.so", p + "Core/bass.so", p + "PlugIns/libbass.so",
        p + "PlugIns/bass.so"}},
      {"PlugIns\\X.DLL", {p + "PlugIns/libx.so", p + "PlugIns/x.so"}},
      {"\\Core\\LAVSplitter.ax", {p + "Core/liblavsplitter.so", p + "Core/lavsplitter.so"}},
      {"/Core/utils.dll", {"/Core/utils.dll", "/Core/libutils.so", "/Core/utils.so"}},
      {"libcodec.so", {p + "libcodec.so", p + "Core/libcodec.so", p + "PlugIns/libcodec.so"}},
      {"\\\\server\\share\\x.dll", {}},
      {"", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ModuleCandidatePaths(QString::fromUtf8(c.name)), c.expected);
  }
  // A program-folder path built the Windows way is absolute: tried as given, then as our names.
  EXPECT_EQ(ModuleCandidatePaths(p + "\\Core\\LAVVideo.ax"),
            QStringList({p + "Core/LAVVideo.ax", p + "Core/liblavvideo.so", p + "Core/lavvideo.so"}));
}

TEST_F(LibraryTest, LoadsFromPlugInsByWindowsName) {
  install(WIN32_TEST_MODULE_1, program_ + "PlugIns/libin_test.so");
  HMODULE h = LoadLibraryW(QStringLiteral("in_test.dll"));
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(moduleId(h), 1);
  // The reported path has symbolic links resolved, so the expected one must be made canonical as
  // well.
  EXPECT_EQ(GetModuleFileName(h), QFileInfo(program_ + "PlugIns/libin_test.so").canonicalFilePath());
  // Other spellings of the same module give the same handle and count a reference.
  EXPECT_EQ(LoadLibraryW(QStringLiteral("plugins\\IN_TEST.DLL")), h);
  EXPECT_EQ(LoadLibraryExW(program_ + "PlugIns\\in_test.dll", nullptr, LOAD_WITH_ALTERED_SEARCH_PATH), h);
  // Looking up a handle adds no reference: three loads were made, so three frees are needed.
  EXPECT_EQ(GetModuleHandleW(QStringLiteral("in_test.dll")), h);
  EXPECT_TRUE(FreeLibrary(h));
  EXPECT_TRUE(FreeLibrary(h));
  EXPECT_EQ(moduleId(h), 1);  // one reference left
  EXPECT_TRUE(FreeLibrary(h));
  // The last free unloads the module, after which the name is unknown and the old handle is
  // rejected.
  EXPECT_EQ(GetModuleHandleW(QStringLiteral("in_test.dll")), nullptr);
  EXPECT_FALSE(FreeLibrary(h));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST_F(LibraryTest, NeverLoadsFromTheCurrentDirectoryOrLibraryPath) {
  // One module exists solely in the current directory; the other exists there and in Core with
  // different ids, so the id shows which copy was chosen.
  install(WIN32_TEST_MODULE_2, cwd_ + "libcwd_only.so");
  install(WIN32_TEST_MODULE_2, cwd_ + "libboth.so");
  // Installed without the lib prefix, so the second candidate name is the one that matches.
  install(WIN32_TEST_MODULE_1, program_ + "Core/both.so");
  ASSERT_TRUE(QDir::setCurrent(cwd_));
  const QByteArray oldPath = qgetenv("LD_LIBRARY_PATH");
  qputenv("LD_LIBRARY_PATH", QFile::encodeName(cwd_));

  EXPECT_EQ(LoadLibraryW(QStringLiteral("cwd_only.dll")), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
  EXPECT_EQ(LoadLibraryW(QStringLiteral("libcwd_only.so")), nullptr);
  EXPECT_EQ(LoadLibraryW(QStringLiteral(".\\cwd_only.dll")), nullptr);
  HMODULE both = LoadLibraryW(QStringLiteral("Both.dll"));
  ASSERT_NE(both, nullptr);
  EXPECT_EQ(moduleId(both), 1);
  FreeLibrary(both);

  // A null array means the variable was not set at all, which differs from being set to nothing.
  if (oldPath.isNull()) qunsetenv("LD_LIBRARY_PATH");
  else qputenv("LD_LIBRARY_PATH", oldPath);
}

TEST_F(LibraryTest, AbsolutePathLoadsAsGiven) {
  // This path lies outside the program folder and is used without any search.
  HMODULE h = LoadLibraryW(QString::fromLocal8Bit(WIN32_TEST_MODULE_2));
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(moduleId(h), 2);
  FreeLibrary(h);
  // A drive path has no meaning here and fails like a missing file.
  EXPECT_EQ(LoadLibraryW(QStringLiteral("C:\\Windows\\System32\\quartz.dll")), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
}

TEST_F(LibraryTest, FailuresGiveNullAndAnError) {
  EXPECT_EQ(LoadLibraryW(QStringLiteral("missing.dll")), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
  EXPECT_EQ(SafeLoadLibrary(QStringLiteral("missing.ax")), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
  // No name at all is a parameter error, unlike a name that is not found.
  EXPECT_EQ(LoadLibraryW(QString()), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);

  // A file that exists but cannot be loaded has its own error. It is closed first so that its
  // content is on disk before the load.
  QFile junk(program_ + "libbroken.so");
  ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
  junk.write("not an ELF file");
  junk.close();
  EXPECT_EQ(LoadLibraryW(QStringLiteral("broken.dll")), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_BAD_EXE_FORMAT);

  install(WIN32_TEST_MODULE_1, program_ + "Core/libm1.so");
  HMODULE h = LoadLibraryW(QStringLiteral("m1.dll"));
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(GetProcAddress(h, "NoSuchExport"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
  EXPECT_EQ(GetProcAddress(h, nullptr), nullptr);
  // This value was never handed out as a handle and must be recognised as such.
  EXPECT_EQ(GetProcAddress(reinterpret_cast<HMODULE>(0x1234), "ModuleId"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  FreeLibrary(h);
}

TEST_F(LibraryTest, VirtualModulesResolveByFileName) {
  install(WIN32_TEST_MODULE_1, program_ + "libgdi32.so");  // a registered module wins over a file
  RegisterVirtualModule(QStringLiteral("gdi32.dll"), {{"AddFontMemResourceEx", ExportAddress(&fakeAddFont)}});
  HMODULE h = GetModuleHandleW(QStringLiteral("GDI32.DLL"));
  ASSERT_NE(h, nullptr);
  // For a virtual module the directory is ignored, so even a drive path finds it.
  EXPECT_EQ(LoadLibraryW(QStringLiteral("C:\\Windows\\System32\\gdi32.dll")), h);
  auto fn = reinterpret_cast<int (*)()>(GetProcAddress(h, "AddFontMemResourceEx"));
  ASSERT_NE(fn, nullptr);
  EXPECT_EQ(fn(), 77);
  EXPECT_EQ(GetProcAddress(h, "RemoveFontMemResourceEx"), nullptr);
  // The installed file does export ModuleId, so null proves that the table answers and not the
  // file.
  EXPECT_EQ(GetProcAddress(h, "ModuleId"), nullptr);
  // The upper-case name is reported without a folder, although it was registered in lower case.
  EXPECT_EQ(GetModuleFileName(h), QStringLiteral("GDI32.DLL"));
  EXPECT_TRUE(FreeLibrary(h));
  EXPECT_TRUE(FreeLibrary(h));  // never unloaded
  EXPECT_EQ(GetProcAddress(h, "AddFontMemResourceEx"), ExportAddress(&fakeAddFont));

  // With the registration gone the same name reaches the installed file, which gives a different
  // handle and id 1.
  UnregisterVirtualModule(QStringLiteral("gdi32.dll"));
  HMODULE real = LoadLibraryW(QStringLiteral("gdi32.dll"));
  ASSERT_NE(real, nullptr);
  EXPECT_NE(real, h);
  EXPECT_EQ(moduleId(real), 1);
  FreeLibrary(real);
}

TEST_F(LibraryTest, ProgramModuleAndRecordedSettings) {
  // A null module means the program itself: the executable's own file name, placed in the
  // configured program folder instead of its real one.
  EXPECT_EQ(GetModuleFileName(nullptr), program_ + QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget().section(u'/', -1));
  EXPECT_NE(GetModuleHandleW(QString()), nullptr);
  EXPECT_TRUE(SetDllDirectoryW(QString()));
  EXPECT_EQ(GetDllDirectory(), QString());
  const UINT old = SetErrorMode(SEM_NOOPENFILEERRORBOX);
  // SetErrorMode returns the previous mode, so this call checks the recorded value and restores
  // the old one together.
  EXPECT_EQ(SetErrorMode(old), SEM_NOOPENFILEERRORBOX);
  SetProgramFolder({});
  // Takes everything before the last slash of the executable's path and puts the slash back.
  EXPECT_EQ(GetProgramFolder(), QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget().section(u'/', 0, -2) + u'/');
}
