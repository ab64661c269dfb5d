// The options across two runs of the program, portable (one INI file) and in the registry:
// what the first start and close leave in the store, values changed between runs coming back,
// corrections written back, and a selected option set used instead of the default area.
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <csignal>
#include "app/tests/ProgramTestSupport.h"
#include "platform/vcl/IniFiles.h"
#include "platform/win32/registry/Registry.h"

using namespace startup_test;

namespace {

// Runs a private copy of the program against a store that is either an INI file beside it or the
// registry, and compares what the store holds before and after. SetUp makes the folder and a
// unique identity, and the test parameter picks the store. A test seeds values, runs the program
// to its close, then reads them back. Values travel as typed text such as "int:35" in both modes,
// so one set of expectations serves both. Seeding has to come between runs, because the program
// reads and saves the same store.
class ProgramOptionsTest : public ::testing::TestWithParam<bool> {
 protected:
  bool Portable() const { return GetParam(); }
  void SetUp() override {
    SharedTempRoot();
    ASSERT_TRUE(folder_.isValid());
    identity_ = UniqueIdentity();
    program_ = folder_.path() + QStringLiteral("/Rerudoza");
    // The program is copied so that Autorun.inf and ZuvCfg.ini can lie beside it in this test's
    // own folder. The copy's path is also what the first test expects back as InstallPath.
    ASSERT_TRUE(QFile::copy(QStringLiteral(RERUDOZA_PROGRAM), program_));
    WriteUtf16File(folder_.path() + QStringLiteral("/Autorun.inf"),
                   {QStringLiteral("[Rerudoza]"), QStringLiteral("IdentfyKey=") + identity_});
    // Only the portable variant gets an INI file here, holding nothing but the switch. The
    // registry variant starts without one.
    if (Portable())
      WriteUtf16File(Ini(), {u'[' + Identity() + QStringLiteral("\\OptionArea]"), QStringLiteral("ConfigUseIni=int:1")});
    ASSERT_TRUE(InitialiseWindowMessages());
  }
  void TearDown() override {
    FinaliseWindowMessages();
    DeleteSharedMemory(identity_);
  }
  QString Ini() const { return folder_.path() + QStringLiteral("/ZuvCfg.ini"); }
  QString Identity() const { return QStringLiteral("\\Software\\Rerudoza\\") + identity_; }
  QString Area() const { return Identity() + QStringLiteral("\\OptionArea"); }

  // Starts the program, waits until it runs, and ends it as the system would.
  void RunOnce() {
    QProcess p;
    p.setProcessEnvironment(LoggingProgramEnvironment());
    p.start(program_, {});
    ASSERT_TRUE(p.waitForStarted());
    // The signal goes out only once the instance is found, so that the run covers both a completed
    // start and a close. An assertion that fails here leaves only this helper, and the calling
    // test goes on.
    ASSERT_NE(WaitForFirstInstance(identity_), nullptr);
    ::kill(p.processId(), SIGTERM);
    ASSERT_TRUE(p.waitForFinished(15000));
    EXPECT_EQ(p.exitCode(), 0);
    // Read after the process has ended, so the text is complete. Each run replaces the log of the
    // run before.
    Log = QString::fromUtf8(p.readAllStandardError());
  }

  // A stored value as text with its type, "int:5" or "str:x"; empty when missing.
  QString Get(const QString& key, const QString& name) {
    if (Portable()) {
      // The file is loaded anew on each call, so a read after a run sees what the program wrote
      // rather than an older copy in memory.
      TMemIniFile ini(Ini());
      return ini.ReadString(key, name, QString());
    }
    TRegistry reg;
    reg.SetRootKey(HKEY_CURRENT_USER);
    QString value;
    if (reg.OpenKey(key, false) && reg.ValueExists(name)) {
      // The registry keeps real types, so the prefix that the INI file stores as text is rebuilt
      // here: an integer 5 reads as "int:5". Other types give just "bin:" without their bytes,
      // which lets a test check that such a value exists but not what it holds.
      switch (reg.GetDataType(name)) {
        case rdInteger: value = QStringLiteral("int:%1").arg(reg.ReadInteger(name)); break;
        case rdString: value = QStringLiteral("str:") + reg.ReadString(name); break;
        default: value = QStringLiteral("bin:"); break;
      }
    }
    reg.CloseKey();
    return value;
  }
  void Set(const QString& key, const QString& name, const QString& typed) {
    if (Portable()) {
      TMemIniFile ini(Ini());
      ini.WriteString(key, name, typed);
      // WriteString changes only the copy in memory; without this call the next run would not see
      // the value.
      ini.UpdateFile();
      return;
    }
    TRegistry reg;
    reg.SetRootKey(HKEY_CURRENT_USER);
    ASSERT_TRUE(reg.OpenKey(key, true));
    // Both prefixes are four characters long, so mid(4) leaves the bare value: "int:35" is written
    // as the integer 35. Text without "int:" is stored as a string.
    if (typed.startsWith(QStringLiteral("int:")))
      reg.WriteInteger(name, typed.mid(4).toInt());
    else
      reg.WriteString(name, typed.mid(4));
    reg.CloseKey();
  }
  int SubkeyCount(const QString& key) {
    if (Portable()) {
      TMemIniFile ini(Ini());
      QStringList sections;
      ini.ReadSections(sections);
      // An INI file has no key tree, so direct children are found by section name: the key, one
      // backslash, then a name without a backslash. For key \K, the section \K\A counts, while \K
      // itself and \K\A\B do not. The key is escaped because its backslashes would otherwise act
      // as pattern syntax.
      return int(sections.filter(QRegularExpression(u'^' + QRegularExpression::escape(key + u'\\') + QStringLiteral("[^\\\\]+$"))).size());
    }
    TRegistry reg;
    reg.SetRootKey(HKEY_CURRENT_USER);
    const int n = reg.OpenKey(key, false) ? int(reg.GetKeyNames().size()) : 0;
    reg.CloseKey();
    return n;
  }

  // Removes the program copy and the INI file when the fixture is destroyed.
  QTemporaryDir folder_;
  QString identity_;
  QString program_;
  QString Log;
};

TEST_P(ProgramOptionsTest, FirstCloseLeavesTheStateAndChangedValuesComeBack) {
  RunOnce();
  EXPECT_EQ(Get(Identity(), QStringLiteral("AudioHeight")), QStringLiteral("int:152"));
  EXPECT_EQ(Get(Area(), QStringLiteral("InstallPath")), QStringLiteral("str:") + program_);
  EXPECT_TRUE(Get(Area(), QStringLiteral("ImageExtXScale")).startsWith(QStringLiteral("bin:")));
  EXPECT_TRUE(Get(Area(), QStringLiteral("ImageExtYScale")).startsWith(QStringLiteral("bin:")));
  EXPECT_EQ(SubkeyCount(Identity() + QStringLiteral("\\EqulizerList")), 19);
  EXPECT_EQ(Get(QStringLiteral("\\Software\\Rerudoza\\LAV\\Video\\HWAccel"), QStringLiteral("HWAccel")), QStringLiteral("int:4"));
  EXPECT_EQ(Get(Area(), QStringLiteral("VolumeLevel")), QStringLiteral("int:100"));  // the saved state
  EXPECT_EQ(Get(Area(), QStringLiteral("CurrentKeyName")), QStringLiteral("str:ZuvKey"));
  EXPECT_EQ(Get(Area(), QStringLiteral("PlayListFontName")).isEmpty(), false);

  // These values differ from what the first run left or would save by itself, so finding them
  // after the second run shows that the program loaded them and did not write its defaults over
  // them.
  Set(Area(), QStringLiteral("VolumeLevel"), QStringLiteral("int:35"));
  Set(Area(), QStringLiteral("AudioBalance"), QStringLiteral("int:20"));
  Set(Area(), QStringLiteral("UserDefPosLeft0"), QStringLiteral("int:300"));
  Set(Area(), QStringLiteral("CurrentKeyName"), QStringLiteral("str:XMine"));
  Set(Area(), QStringLiteral("PlayListFontSize"), QStringLiteral("int:14"));
  Set(Area(), QStringLiteral("VideoPlayNextMode"), QStringLiteral("int:5"));
  RunOnce();
  EXPECT_EQ(Get(Area(), QStringLiteral("VolumeLevel")), QStringLiteral("int:35"));
  EXPECT_EQ(Get(Area(), QStringLiteral("AudioBalance")), QStringLiteral("int:20"));
  EXPECT_EQ(Get(Area(), QStringLiteral("UserDefPosLeft0")), QStringLiteral("int:300"));
  EXPECT_EQ(Get(Area(), QStringLiteral("CurrentKeyName")), QStringLiteral("str:XMine"));
  EXPECT_EQ(Get(Area(), QStringLiteral("PlayListFontSize")), QStringLiteral("int:14"));
  // The one seeded value that does not survive: 5 went in, and the program wrote 0 back in its
  // place.
  EXPECT_EQ(Get(Area(), QStringLiteral("VideoPlayNextMode")), QStringLiteral("int:0"));
  // No argument, start operation 0: the idle screen.
  EXPECT_TRUE(Log.contains(QStringLiteral("Post 2134 1 0"))) << Log.toStdString();
}

TEST_P(ProgramOptionsTest, SelectedSetIsLoadedAndSavedInsteadOfTheArea) {
  Set(Identity(), QStringLiteral("SelOptionName"), QStringLiteral("str:Night"));
  const QString night = Identity() + QStringLiteral("\\OptionList\\Night");
  // SetUp puts the portable switch in the default area only, so the selected set gets its own.
  if (Portable()) Set(night, QStringLiteral("ConfigUseIni"), QStringLiteral("int:1"));
  Set(night, QStringLiteral("VolumeLevel"), QStringLiteral("int:60"));
  // The two levels differ on purpose. Had the program loaded the area and saved into the set,
  // Night would end at 10; had it saved into the area, the 10 there could change.
  Set(Area(), QStringLiteral("VolumeLevel"), QStringLiteral("int:10"));
  RunOnce();
  EXPECT_EQ(Get(night, QStringLiteral("VolumeLevel")), QStringLiteral("int:60"));
  // The test never seeds AudioBalance, so 50 in the set can only come from the program's save, and
  // its absence from the area shows that nothing was saved there.
  EXPECT_EQ(Get(night, QStringLiteral("AudioBalance")), QStringLiteral("int:50"));
  EXPECT_EQ(Get(Area(), QStringLiteral("VolumeLevel")), QStringLiteral("int:10"));
  EXPECT_TRUE(Get(Area(), QStringLiteral("AudioBalance")).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Stores, ProgramOptionsTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Portable" : "Registry"; });

}  // namespace
