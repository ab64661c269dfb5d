// The builder's questions reach the main thread while the building thread waits.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <thread>
#include "pipeline/builder/CustomGraphBuilder.h"
#include "pipeline/filterinfo/GraphBuilderDialogs.h"
#include "platform/vcl/MessageBox.h"
#include "platform/win32/messages/WindowMessages.h"

namespace {

class GraphBuilderDialogs : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "test";
    static char* argv[] = {name, nullptr};
    App = new QCoreApplication(argc, argv);
  }
  static void TearDownTestSuite() {
    delete App;
    App = nullptr;
  }
  void SetUp() override {
    InstallGraphBuilderDialogs();
    ASSERT_TRUE(CustomGraphAskYesNo);
    ASSERT_TRUE(CustomGraphFilterInfoDialog);
    ASSERT_TRUE(CustomGraphCreateVMRFilter);
    Previous = SetMessageBoxHandler([this](HWND, const QString& text, const QString&, UINT type) {
      AskedOn = QThread::currentThread();
      Asked = text;
      return (type & 0xF) == MB_YESNO ? IDYES : IDOK;
    });
  }
  void TearDown() override {
    SetMessageBoxHandler(Previous);
    CustomGraphAskYesNo = nullptr;
    CustomGraphFilterInfoDialog = nullptr;
    CustomGraphCreateVMRFilter = nullptr;
  }

  static inline QCoreApplication* App = nullptr;
  TMessageBoxHandler Previous;
  QThread* AskedOn = nullptr;
  QString Asked;
};

}  // namespace

TEST_F(GraphBuilderDialogs, TheRepairQuestionIsAskedOnTheMainThread) {
  bool answer = false;
  std::thread builder([&] {
    answer = CustomGraphAskYesNo(QStringLiteral("fix WMV3?"), QStringLiteral("경고!!"));
    QMetaObject::invokeMethod(App, [] { App->quit(); });
  });
  QTimer::singleShot(10000, App, [] { App->quit(); });
  App->exec();
  builder.join();
  EXPECT_TRUE(answer);
  EXPECT_EQ(Asked, QStringLiteral("fix WMV3?"));
  EXPECT_EQ(AskedOn, App->thread());
}

// A main thread waiting for the build answers only what the build sends it: the question is
// asked, and nothing else that waits in its queue runs meanwhile.
TEST_F(GraphBuilderDialogs, AMainThreadWaitingForTheBuildAnswersItsQuestionAndRunsNothingElse) {
  bool otherRan = false;
  QMetaObject::invokeMethod(App, [&] { otherRan = true; }, Qt::QueuedConnection);
  std::atomic<bool> answered{false};
  bool answer = false;
  std::thread builder([&] {
    answer = CustomGraphAskYesNo(QStringLiteral("fix WMV3?"), QStringLiteral("경고!!"));
    answered = true;
  });
  const QDeadlineTimer deadline(10000);
  while (!answered && !deadline.hasExpired()) {
    MSG sent;
    PeekMessage(&sent, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_TRUE(answered.load());
  EXPECT_FALSE(otherRan);
  // A builder still waiting is let go before the test ends.
  while (!answered) QCoreApplication::processEvents();
  builder.join();
  EXPECT_TRUE(answer);
  EXPECT_EQ(AskedOn, App->thread());
  QCoreApplication::processEvents();
  EXPECT_TRUE(otherRan);
}
