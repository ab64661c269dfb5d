#pragma once
// An Xvfb display of the test's own, gone with the object. The server picks a free display
// number itself (-displayfd): numbers chosen by the tests collided when two tests ran at once,
// and a test then talked to the other's server, or to none once that one ended.
#include <QByteArray>
#include <QString>

#include "TestChildProcess.h"

class TPrivateXServer {
 public:
  // False when Xvfb is missing or the display does not come up within 20 s.
  bool Start(const QString& size) {
    FName.clear();
    if (!FServer.Start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                               QStringLiteral("0"), size, QStringLiteral("-nolisten"), QStringLiteral("tcp")},
                       {}, true))
      return false;
    // The number comes once the server listens.
    bool ok = false;
    const int number = FServer.ReadLine(20000).trimmed().toInt(&ok);
    if (!ok) {
      FServer.Kill();
      return false;
    }
    FName = ":" + QByteArray::number(number);
    return true;
  }
  // ":N", empty until started.
  const QByteArray& Name() const { return FName; }

 private:
  TestChildProcess FServer;
  QByteArray FName;
};
