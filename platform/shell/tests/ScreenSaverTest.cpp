// The screen saver's idle time restarts over the session bus: a bus of the test's own with a
// stand-in of the desktop's screen-saver service that counts the calls.
#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QDBusConnection>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>
#include "platform/shell/ScreenSaver.h"

namespace {

// Counts the matching calls; any other message is reported as handled too, but leaves the count
// alone.
class TScreenSaverService : public QDBusVirtualObject {
 public:
  int calls = 0;
  QString introspect(const QString&) const override { return {}; }
  bool handleMessage(const QDBusMessage& message, const QDBusConnection&) override {
    if (message.interface() == QStringLiteral("org.freedesktop.ScreenSaver") &&
        message.member() == QStringLiteral("SimulateUserActivity"))
      ++calls;
    return true;
  }
};

}  // namespace

TEST(ScreenSaver, TheIdleTimeRestartsOverTheSessionBus) {
  if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty()) GTEST_SKIP() << "no dbus-daemon";
  QProcess daemon;
  // With --nofork the daemon stays the process that QProcess started, so the kill at the end
  // reaches it. The printed address is how the test learns where to connect.
  daemon.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address")});
  ASSERT_TRUE(daemon.waitForReadyRead(5000));
  const QByteArray address = daemon.readLine().trimmed();
  // Must be set before the first use of sessionBus(), which connects to the address found in the
  // environment and keeps that connection for later calls.
  qputenv("DBUS_SESSION_BUS_ADDRESS", address);
  int argc = 1;
  char name[] = "shell_tests";
  char* argv[] = {name, nullptr};
  QCoreApplication app(argc, argv);
  TScreenSaverService service;
  QDBusConnection bus = QDBusConnection::sessionBus();
  ASSERT_TRUE(bus.isConnected());
  // Owning the well-known name on this connection routes the calls under test to the service
  // object.
  ASSERT_TRUE(bus.registerService(QStringLiteral("org.freedesktop.ScreenSaver")));
  ASSERT_TRUE(bus.registerVirtualObject(QStringLiteral("/org/freedesktop/ScreenSaver"), &service));
  RestartScreenSaverIdleTime();
  RestartScreenSaverIdleTime();
  // RestartScreenSaverIdleTime does not wait for delivery, so events are processed until both
  // calls are counted or 5 seconds have passed.
  QElapsedTimer t;
  t.start();
  while (service.calls < 2 && t.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  EXPECT_EQ(service.calls, 2);
  daemon.kill();
  daemon.waitForFinished();
}
