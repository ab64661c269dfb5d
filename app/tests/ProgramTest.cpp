// The program started from a portable folder: hand-over to the running copy, a normal close, and
// the portable settings file written at the end.
#include <QFile>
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
