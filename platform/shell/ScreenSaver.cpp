/*
 * Sends the desktop's screen saver service a sign of user activity over the session bus; send only
 * queues the message, so no reply is awaited and a failure goes unreported.
 */
#include "platform/shell/ScreenSaver.h"
#include <QDBusConnection>
#include <QDBusMessage>

void RestartScreenSaverIdleTime() {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return;
  bus.send(QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.ScreenSaver"),
                                          QStringLiteral("/org/freedesktop/ScreenSaver"),
                                          QStringLiteral("org.freedesktop.ScreenSaver"),
                                          QStringLiteral("SimulateUserActivity")));
}
