#pragma once
// The origin of an address: its scheme, host and port, lower case, with the scheme's default
// port filled in; empty for an address without a host.
#include <QByteArray>
#include <QUrl>

inline QByteArray UrlOrigin(const QByteArray& address) {
  const QUrl url = QUrl::fromEncoded(address.trimmed());
  if (!url.isValid() || url.host().isEmpty()) return QByteArray();
  const QString scheme = url.scheme().toLower();
  const int port = url.port(scheme == u"https" ? 443 : scheme == u"http" ? 80 : -1);
  return (scheme + QStringLiteral("://") + url.host().toLower() + u':' + QString::number(port)).toUtf8();
}
