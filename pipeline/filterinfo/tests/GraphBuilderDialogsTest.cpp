// The builder's questions reach the main thread while the building thread waits.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>
#include <QTimer>
#include <thread>
#include "pipeline/builder/CustomGraphBuilder.h"
#include "pipeline/filterinfo/GraphBuilderDialogs.h"
#include "platform/vcl/MessageBox.h"

TEST(GraphBuilderDialogs, TheRepairQuestionIsAskedOnTheMainThread) {
  int argc = 1;
  char name[] = "test";
  char* argv[] = {name, nullptr};
  QCoreApplication app(argc, argv);
  InstallGraphBuilderDialogs();
  ASSERT_TRUE(CustomGraphAskYesNo);
  ASSERT_TRUE(CustomGraphFilterInfoDialog);
  ASSERT_TRUE(CustomGraphCreateVMRFilter);
  QThread* askedOn = nullptr;
  QString asked;
  auto previous = SetMessageBoxHandler([&](HWND, const QString& text, const QString&, UINT type) {
    askedOn = QThread::currentThread();
    asked = text;
    return (type & 0xF) == MB_YESNO ? IDYES : IDOK;
  });
  bool answer = false;
  std::thread builder([&] {
    answer = CustomGraphAskYesNo(QStringLiteral("fix WMV3?"), QStringLiteral("경고!!"));
    QMetaObject::invokeMethod(&app, [&] { app.quit(); });
  });
  QTimer::singleShot(10000, &app, [&] { app.quit(); });
  app.exec();
  builder.join();
  SetMessageBoxHandler(previous);
  EXPECT_TRUE(answer);
  EXPECT_EQ(asked, QStringLiteral("fix WMV3?"));
  EXPECT_EQ(askedOn, app.thread());
  CustomGraphAskYesNo = nullptr;
  CustomGraphFilterInfoDialog = nullptr;
  CustomGraphCreateVMRFilter = nullptr;
}
