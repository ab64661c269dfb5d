/*
 * Asks logind to power off, unless a handler is set, whose result is then returned instead.
 */
#include "platform/shell/PowerOff.h"

#include <QDBusConnection>
#include <QDBusMessage>

namespace {
// A static inside the function is built on first use, so a handler can be set even during static
// initialisation.
std::function<bool()>& handlerSlot() {
  static std::function<bool()> handler;
  return handler;
}
}  // namespace

void SetPowerOffHandler(std::function<bool()> handler) { handlerSlot() = std::move(handler); }

bool PowerOffSystem() {
  if (handlerSlot()) return handlerSlot()();
  QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
                                                     QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PowerOff"));
  call << true;  // interactive: polkit may ask the user
  // Blocks the caller for up to 10000 ms; an error or no answer by then comes back as an error
  // message and gives false.
  const QDBusMessage reply = QDBusConnection::systemBus().call(call, QDBus::Block, 10000);
  return reply.type() == QDBusMessage::ReplyMessage;
}
