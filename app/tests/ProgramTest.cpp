// The program started from a portable folder: hand-over to the running copy, a normal close, and
// the portable settings file written at the end.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <csignal>
#include "app/tests/ProgramTestSupport.h"
#include "platform/vcl/Encoding.h"

using namespace startup_test;

namespace {

class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SharedTempRoot();
    ASSERT_TRUE(folder_.isValid());
    identity_ = UniqueIdentity();
    program_ = folder_.path() + QStringLiteral("/Rerudoza");
    ASSERT_TRUE(QFile::copy(QStringLiteral(RERUDOZA_PROGRAM), program_));
    WriteUtf16File(folder_.path() + QStringLiteral("/Autorun.inf"),
                   {QStringLiteral("[Rerudoza]"), QStringLiteral("IdentfyKey=") + identity_});
    const QString identityKey = QStringLiteral("\\Software\\Rerudoza\\") + identity_;
    WriteUtf16File(folder_.path() + QStringLiteral("/ZuvCfg.ini"),
                   {u'[' + identityKey + u']', QStringLiteral("SelOptionName=str:_*_"), QString(),
                    u'[' + identityKey + QStringLiteral("\\OptionArea]"), QStringLiteral("ConfigUseIni=int:1"),
                    QStringLiteral("SingleInstance=int:1")});
    ASSERT_TRUE(InitialiseWindowMessages());
  }
  void TearDown() override {
    FinaliseWindowMessages();
    DeleteSharedMemory(identity_);
  }
  // Starts the program and waits until its window is up.
  void Start(QProcess& p, const QProcessEnvironment& env = LoggingProgramEnvironment()) {
    p.setProcessEnvironment(env);
    p.start(program_, {});
    ASSERT_TRUE(p.waitForStarted());
    ASSERT_NE(WaitForFirstInstance(identity_), nullptr);
  }
  QTemporaryDir folder_;
  QString identity_;
  QString program_;
};

TEST_F(ProgramTest, SecondStartQueuesInTheFirstAndCloseWritesThePortableSettings) {
  QProcess first;
  first.setProcessEnvironment(LoggingProgramEnvironment());
  first.start(program_, {});
  ASSERT_TRUE(first.waitForStarted());
  ASSERT_NE(WaitForFirstInstance(identity_), nullptr);

  QProcess second;
  second.setProcessEnvironment(LoggingProgramEnvironment());
  second.start(program_, {QStringLiteral("/ADD"), QStringLiteral("/m/a.avi")});
  ASSERT_TRUE(second.waitForFinished(15000));
  EXPECT_EQ(second.exitCode(), 0);
  EXPECT_FALSE(QString::fromUtf8(second.readAllStandardError()).contains(QStringLiteral("ListToList")));

  ::kill(first.processId(), SIGTERM);
  ASSERT_TRUE(first.waitForFinished(15000));
  EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(first.exitCode(), 0);
  const QString log = QString::fromUtf8(first.readAllStandardError());
  EXPECT_TRUE(log.contains(QStringLiteral("ListToList [/m/a.avi] 1"))) << log.toStdString();

  QFile config(folder_.path() + QStringLiteral("/ZuvCfg.ini"));
  ASSERT_TRUE(config.open(QIODevice::ReadOnly));
  const QByteArray bytes = config.readAll();
  ASSERT_TRUE(bytes.startsWith("\xFF\xFE"));
  const QString text = TEncoding::Unicode().GetString(bytes.mid(2));
  EXPECT_TRUE(text.contains(QStringLiteral("SingleInstance=int:1"))) << text.toStdString();
}

// The portable settings file as it stands on disk now.
static QString StoredText(const QString& path) {
  QFile config(path);
  if (!config.open(QIODevice::ReadOnly)) return {};
  const QByteArray bytes = config.readAll();
  return bytes.startsWith("\xFF\xFE") ? TEncoding::Unicode().GetString(bytes.mid(2)) : QString();
}

// The volume moved and the program crashed a little later: the next start finds the new level.
TEST_F(ProgramTest, AVolumeChangeReachesThePortableSettingsBeforeACrash) {
  QProcess first;
  ASSERT_NO_FATAL_FAILURE(Start(first));
  ASSERT_NE(WaitForPlayerWindow(identity_), nullptr);
  QByteArray answer;
  ASSERT_EQ(RunTestProgram(QStringLiteral(ZUVMSG_PROGRAM), {QStringLiteral("--identity"), identity_, QStringLiteral("0x220003"), QStringLiteral("30")},
                           &answer, 15000, nullptr),
            0);
  EXPECT_EQ(answer.trimmed(), "30");
  const QString ini = folder_.path() + QStringLiteral("/ZuvCfg.ini");
  for (int i = 0; i < 200 && !StoredText(ini).contains(QStringLiteral("VolumeLevel=int:30")); ++i) QThread::msleep(100);
  ::kill(first.processId(), SIGKILL);
  ASSERT_TRUE(first.waitForFinished(15000));
  EXPECT_TRUE(StoredText(ini).contains(QStringLiteral("VolumeLevel=int:30"))) << StoredText(ini).toStdString();
}

// An installed program, whose folder it cannot write, keeps its data (the portable settings file
// among them) in the user's data folder, wherever it was started from.
TEST_F(ProgramTest, AnInstalledProgramKeepsItsDataInTheUsersDataFolder) {
  // A probe file that cannot be deleted marks the folder read-only, also for a test run as root.
  ASSERT_TRUE(QDir().mkpath(folder_.path() + QStringLiteral("/Privilege.dat/keep")));
  QTemporaryDir user;
  const QString startedIn = user.path() + QStringLiteral("/started-here"), data = user.path() + QStringLiteral("/share/rerudoza");
  ASSERT_TRUE(QDir().mkpath(startedIn));
  QProcessEnvironment env = LoggingProgramEnvironment();
  env.insert(QStringLiteral("XDG_DATA_HOME"), user.path() + QStringLiteral("/share"));
  env.insert(QStringLiteral("HOME"), user.path() + QStringLiteral("/home"));
  env.remove(QStringLiteral("ZUV_DATA_HOME"));
  QProcess first;
  first.setWorkingDirectory(startedIn);
  ASSERT_NO_FATAL_FAILURE(Start(first, env));
  ::kill(first.processId(), SIGTERM);
  ASSERT_TRUE(first.waitForFinished(15000));
  EXPECT_EQ(first.exitCode(), 0);
  // The shipped file was copied there on first use, read as the portable settings and written at the close.
  EXPECT_TRUE(StoredText(data + QStringLiteral("/ZuvCfg.ini")).contains(QStringLiteral("SingleInstance=int:1")));
  EXPECT_FALSE(QFileInfo::exists(startedIn + QStringLiteral("/rerudoza"))) << "data beside the working directory";
}

TEST_F(ProgramTest, CloseOfTheApplicationWindowEndsTheProgram) {
  QProcess first;
  first.setProcessEnvironment(LoggingProgramEnvironment());
  first.start(program_, {});
  HWND window = WaitForFirstInstance(identity_);
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(PostMessage(window, WM_CLOSE, 0, 0));
  ASSERT_TRUE(first.waitForFinished(15000));
  EXPECT_EQ(first.exitCode(), 0);
}

}  // namespace
