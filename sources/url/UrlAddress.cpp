/*
 * Splits an address into scheme, login, host, port and path by plain searches, and separately
 * decodes the path of an ftp address. The parser fills a local structure and copies it out only at
 * the end, so a refused address leaves the caller's structure as it was. The path comes out as
 * written; a caller that needs the decoded ftp form passes it to the second function.
 */
#include "sources/url/UrlAddress.h"

bool ParseUrlAddress(const QString& url, TUrlAddress& out, bool zuv2Allowed) {
  if (url.contains(QLatin1String(":\\")) || url.contains(QLatin1String("\\\\"))) return false;
  const QString text = url.trimmed();
  const qsizetype sep = text.indexOf(QLatin1String("://"));
  // Also refuses an empty scheme, as in ://host.
  if (sep <= 0) return false;
  TUrlAddress a;
  a.protocol = text.left(sep);
  if (a.protocol == QLatin1String("http")) {
    a.port = 80;
  } else if (a.protocol == QLatin1String("https")) {
    a.port = 443;
    a.secure = true;
  } else if (a.protocol == QLatin1String("ftp")) {
    a.port = 21;
    a.kind = TUrlAddress::Ftp;
  } else if (a.protocol == QLatin1String("zuv2") && zuv2Allowed) {
    a.port = Zuv2DefaultPort;
    a.kind = TUrlAddress::Zuv2;
  } else {
    return false;
  }
  const QString rest = text.mid(sep + 3);
  const qsizetype slash = rest.indexOf(QLatin1Char('/'));
  QString hostPart = slash < 0 ? rest : rest.left(slash);
  a.path = slash < 0 ? QStringLiteral("/") : rest.mid(slash);
  if (const qsizetype at = hostPart.indexOf(QLatin1Char('@')); at >= 0) {
    const QString userPart = hostPart.left(at);
    const qsizetype colon = userPart.indexOf(QLatin1Char(':'));
    a.user = colon < 0 ? userPart : userPart.left(colon);
    if (colon >= 0) a.password = userPart.mid(colon + 1);
    hostPart = hostPart.mid(at + 1);
  }
  if (const qsizetype colon = hostPart.indexOf(QLatin1Char(':')); colon >= 0) {
    bool ok = false;
    const int port = hostPart.mid(colon + 1).toInt(&ok);
    // An empty port, as in host:, keeps the scheme's default; 70000 is taken here and refused by
    // the range check below.
    if (ok) a.port = port;
    hostPart = hostPart.left(colon);
  }
  a.host = hostPart;
  if (a.host.isEmpty() || a.port <= 0 || a.port > 65535) return false;
  out = a;
  return true;
}

QString UnescapeFtpPath(const QString& path) {
  QString p = path;
  // With %25 first, %250D becomes %0D in time for the check below to catch it.
  for (const auto& [from, to] : {std::pair{"%25", "%"}, std::pair{"%20", " "}, std::pair{"%2B", "+"}, std::pair{"%3C", "<"},
                                 std::pair{"%3E", ">"}, std::pair{"%26", "&"}, std::pair{"%3D", "="}})
    p.replace(QLatin1String(from), QLatin1String(to));
  // A decoded CR or LF would let the path add commands of its own.
  if (p.contains(QLatin1String("%0D")) || p.contains(QLatin1String("%0A")) || p.contains(QLatin1String("%00")) ||
      p.contains(QLatin1Char('\r')) || p.contains(QLatin1Char('\n')) || p.contains(QChar(0)))
    return QString();
  return p;
}
