// The program started from a portable folder: hand-over to the running copy, a normal close, and
// the portable settings file written at the end.
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <cstring>
#include "foundation/startup/tests/StartupTestSupport.h"
#include "platform/vcl/Encoding.h"
#include "platform/win32/Handle.h"
#include "platform/win32/SharedMemory.h"
#include "platform/win32/messages/WindowMessages.h"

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
  QProcessEnvironment Environment() const {
    QProcessEnvironment env = ProgramEnvironment();
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("rerudoza.*=true"));
    return env;
  }
  // The first instance's application window once it is published and answers.
  HWND WaitForFirstInstance() {
    for (int i = 0; i < 150; ++i) {
      if (HANDLE mapping = OpenFileMappingW(FILE_MAP_READ, FALSE, identity_)) {
        const void* view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 12);
        DWORD slot = 0;
        if (view) std::memcpy(&slot, view, 4);
        if (view) UnmapViewOfFile(view);
        CloseHandle(mapping);
        if (slot && IsWindow(WindowFromValue(slot))) return WindowFromValue(slot);
      }
      QThread::msleep(100);
    }
    return nullptr;
  }
  QTemporaryDir folder_;
  QString identity_;
  QString program_;
};

TEST_F(ProgramTest, SecondStartQueuesInTheFirstAndCloseWritesThePortableSettings) {
  QProcess first;
  first.setProcessEnvironment(Environment());
  first.start(program_, {});
  ASSERT_TRUE(first.waitForStarted());
  ASSERT_NE(WaitForFirstInstance(), nullptr);

  QProcess second;
  second.setProcessEnvironment(Environment());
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
  first.setProcessEnvironment(Environment());
  first.start(program_, {});
  HWND window = WaitForFirstInstance();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(PostMessage(window, WM_CLOSE, 0, 0));
  ASSERT_TRUE(first.waitForFinished(15000));
  EXPECT_EQ(first.exitCode(), 0);
}

}  // namespace
