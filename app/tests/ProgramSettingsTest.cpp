// The program started over settings it cannot use as they are: a database another program holds,
// a damaged database, a settings folder that cannot be written, an unreadable ZuvCfg.ini. Each is
// reported, then the program runs.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <csignal>
#include <sqlite3.h>
#include <unistd.h>
#include "app/tests/ProgramPictureChecks.h"
#include "app/tests/ProgramSoundChecks.h"
#include "app/tests/ProgramTestSupport.h"
#include "tests/support/BrokenSettingsFolder.h"

using namespace startup_test;

namespace {

class ProgramSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SharedTempRoot();
    ASSERT_TRUE(folder_.isValid() && config_.isValid());
    identity_ = UniqueIdentity();
    program_ = folder_.path() + QStringLiteral("/Rerudoza");
    ASSERT_TRUE(QFile::copy(QStringLiteral(RERUDOZA_PROGRAM), program_));
    WriteUtf16File(folder_.path() + QStringLiteral("/Autorun.inf"),
                   {QStringLiteral("[Rerudoza]"), QStringLiteral("IdentfyKey=") + identity_});
    QDir().mkpath(config_.path() + QStringLiteral("/rerudoza"));
    ASSERT_TRUE(InitialiseWindowMessages());
  }
  void TearDown() override {
    FinaliseWindowMessages();
    DeleteSharedMemory(identity_);
  }
  QString Database() const { return config_.path() + QStringLiteral("/rerudoza/registry.db"); }

  // Starts the program over this test's settings.
  void Start(QProcess& p) {
    QProcessEnvironment env = LoggingProgramEnvironment();
    env.insert(QStringLiteral("ZUV_CONFIG_HOME"), config_.path());
    p.setProcessEnvironment(env);
    p.start(program_, {});
    ASSERT_TRUE(p.waitForStarted());
  }
  // Ends a running program as a desktop would: it closes normally.
  static void Close(QProcess& p) {
    ::kill(pid_t(p.processId()), SIGTERM);
    ASSERT_TRUE(p.waitForFinished(15000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0);
  }
  // Runs the program until its window is up, then closes it; its standard error.
  QString RunOnce() {
    QProcess p;
    Start(p);
    EXPECT_NE(WaitForFirstInstance(identity_), nullptr);
    Close(p);
    return QString::fromUtf8(p.readAllStandardError());
  }

  QTemporaryDir folder_, config_;
  QString identity_;
  QString program_;
};

TEST_F(ProgramSettingsTest, ADatabaseHeldByAnotherProgramDelaysTheStartOnlyBriefly) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(QFile::encodeName(Database()).constData(), &db), SQLITE_OK);
  // Held as a program that keeps its lock: readers wait too.
  ASSERT_EQ(sqlite3_exec(db,
                         "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; CREATE TABLE held(a); INSERT INTO held VALUES(1);",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  QElapsedTimer t;
  t.start();
  QProcess p;
  Start(p);
  ASSERT_NE(WaitForFirstInstance(identity_), nullptr);
  EXPECT_LT(t.elapsed(), 10000);
  Close(p);
  sqlite3_close(db);
  const QString log = QString::fromUtf8(p.readAllStandardError());
  EXPECT_TRUE(log.contains(QStringLiteral("is held by another program"))) << log.toStdString();
}

TEST_F(ProgramSettingsTest, ADamagedDatabaseIsMovedAsideAndAFreshOneUsed) {
  RunOnce();
  QFile file(Database());
  ASSERT_TRUE(file.open(QIODevice::ReadWrite));
  const qint64 size = file.size();
  ASSERT_GT(size, 3 * 4096);
  // Pages 2 and 3 overwritten, as a bad disk sector leaves them.
  file.seek(4096);
  file.write(QByteArray(2 * 4096, char(0x5A)));
  file.close();
  const QByteArray damaged = [&] {
    QFile f(Database());
    f.open(QIODevice::ReadOnly);
    return f.readAll();
  }();

  const QString log = RunOnce();
  EXPECT_TRUE(log.contains(QStringLiteral("was damaged"))) << log.toStdString();
  const QStringList aside = QDir(config_.path() + QStringLiteral("/rerudoza"))
                                .entryList({QStringLiteral("registry.db.corrupt-*")}, QDir::Files);
  ASSERT_EQ(aside.size(), 1) << log.toStdString();
  QFile kept(config_.path() + QStringLiteral("/rerudoza/") + aside.first());
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  EXPECT_EQ(kept.readAll(), damaged);  // moved, never changed
  EXPECT_TRUE(log.contains(kept.fileName())) << "the message names where the old file is";
  // The fresh store works: a third start reports nothing.
  EXPECT_FALSE(RunOnce().contains(QStringLiteral("settings:")));
}

TEST_F(ProgramSettingsTest, AnUnreadableSettingsFileIsReportedAndLeftAsItIs) {
  // Too large to be a settings file (sparse: it takes no disk).
  const QString ini = folder_.path() + QStringLiteral("/ZuvCfg.ini");
  QFile file(ini);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("\xFF\xFE");
  ASSERT_TRUE(file.resize(qint64(3) << 30));
  file.close();
  const QDateTime before = QFileInfo(ini).lastModified();
  const QString log = RunOnce();
  EXPECT_TRUE(log.contains(QStringLiteral("cannot be read"))) << log.toStdString();
  EXPECT_EQ(QFileInfo(ini).size(), qint64(3) << 30);
  EXPECT_EQ(QFileInfo(ini).lastModified(), before);
}

// Where nothing can be written, the filter registrations and settings live in memory for the run:
// the file plays with picture and sound, and one message says the settings will not be kept.
class ProgramUnwritableSettingsTest : public ProgramFolderTest {
 protected:
  void SetUp() override {
    ProgramFolderTest::SetUp();
    if (IsSkipped()) return;
    Options({{QStringLiteral("VideoCompOperation"), QStringLiteral("int:3")}});
    file_ = Copy("play-a.mp4", QStringLiteral("A.mp4"));
  }
  // Plays the file to its end over the settings folder home; the program's standard error.
  QByteArray PlayUnder(const QString& home) {
    QDir(Frames()).removeRecursively();
    QFile::remove(folder_.path() + QStringLiteral("/1.wav"));
    QList<QByteArray> env;
    for (const QByteArray& e : Env())
      if (!e.startsWith("ZUV_CONFIG_HOME=")) env << e;
    env << "ZUV_CONFIG_HOME=" + home.toLocal8Bit();
    TestChildProcess p;
    EXPECT_TRUE(p.Start(program_, {file_}, env, false, true));
    QByteArray errors;
    EXPECT_EQ(p.Wait(60000, nullptr, &errors), 0) << errors.right(3000).constData();
    const TFrameLog log = readFrameLog(Frames() + QStringLiteral("/1.log"));
    EXPECT_EQ(log.source, file_);
    EXPECT_GE(double(log.times.size()), 0.9 * probeNumber(file_, QStringLiteral("v:0"), QStringLiteral("nb_read_frames"), true));
    EXPECT_NEAR(measureWav(folder_.path() + QStringLiteral("/1.wav")).seconds,
                probeNumber(file_, QStringLiteral("a:0"), QStringLiteral("duration")), 0.15);
    // Said once, in the message box.
    EXPECT_EQ(errors.count("Rerudoza: The settings database"), 1) << errors.right(3000).constData();
    return errors;
  }
  QString file_;
};

TEST_F(ProgramUnwritableSettingsTest, PlaysAndSaysOnceThatTheSettingsWillNotBeKept) {
  for (const TBrokenSettingsCase& c : kBrokenSettingsCases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir root;
    const QString home = MakeBrokenSettings(c.kind, root.path());
    const QStringList tree = SettingsTree(root.path());
    EXPECT_TRUE(PlayUnder(home).contains("keeps changes to them only until it is closed"));
    EXPECT_EQ(SettingsTree(root.path()), tree);
  }
}

TEST_F(ProgramUnwritableSettingsTest, PlaysWhileAnotherProgramHoldsTheDatabase) {
  QTemporaryDir home;
  ASSERT_TRUE(QDir().mkpath(home.path() + QStringLiteral("/rerudoza")));
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(QFile::encodeName(home.path() + QStringLiteral("/rerudoza/registry.db")).constData(), &db),
            SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; CREATE TABLE held(a);", nullptr, nullptr,
                         nullptr),
            SQLITE_OK);
  EXPECT_TRUE(PlayUnder(home.path()).contains("is held by another program"));
  sqlite3_close(db);
}

TEST_F(ProgramSettingsTest, SigtermDuringTheStartEndsTheProgramNormally) {
  QProcess p;
  Start(p);
  QThread::msleep(300);
  Close(p);
}

}  // namespace
