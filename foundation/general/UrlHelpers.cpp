#include "foundation/general/UrlHelpers.h"
#include <QStringList>
#include "platform/win32/Path.h"

QString ExtractUrlFileName(const QString& pathOrUrl) {
  if (pathOrUrl.isEmpty()) return QString();
  if (!pathOrUrl.contains(QLatin1String("://"))) return ExtractFileName(pathOrUrl);
  QString s = pathOrUrl;
  if (const qsizetype q = s.indexOf(u'?'); q >= 0) s.truncate(q);
  return s.mid(s.lastIndexOf(u'/') + 1);
}

QString NormalizeShoutcastUrl(const QString& url) {
  if (!url.toLower().contains(QLatin1String("stream.nsv"))) return url;
  QString s = url;
  const QString lower = s.toLower();
  if (const qsizetype at = lower.indexOf(QLatin1String(";/stream.nsv")); at >= 0) {
    s[at] = u'/';
    s[at + 1] = u';';
    return s;
  }
  if (const qsizetype at = lower.indexOf(QLatin1String(";stream.nsv")); at >= 0 && (at == 0 || s[at - 1] != u'/'))
    s.insert(at, u'/');
  return s;
}

bool IsWindowsMediaUrl(const QString& urlOrFile) {
  QString s = urlOrFile.toUpper();
  if (s.contains(QLatin1String("?MSWMEXT"))) return true;
  if (const qsizetype q = s.indexOf(u'?'); q >= 0) s.truncate(q);
  if (s.contains(QLatin1String("MMS://")) || s.contains(QLatin1String("MMST://"))) return true;
  const QString ext = ExtractFileExt(s);
  return ext == QLatin1String(".ASF") || ext == QLatin1String(".WMA") || ext == QLatin1String(".WMV") ||
         ext == QLatin1String(".ASX");
}

bool IsNetworkAddress(const QString& name) {
  static const QStringList schemes = {"http", "https", "ftp", "mms", "mmsh", "mmst", "mmsu", "rtsp", "rtmp",
                                      "rtmps", "rtmpt", "pnm", "udp", "rtp", "zuv2"};
  const qsizetype at = name.indexOf(QLatin1String("://"));
  return at > 0 && schemes.contains(name.left(at).trimmed(), Qt::CaseInsensitive);
}

namespace {
// Text after `marker` (empty when absent), cut at the first of the given characters.
QString afterCut(const QString& s, const QString& marker, qsizetype skip, const QString& cuts) {
  const qsizetype at = s.indexOf(marker);
  if (at < 0) return QString();
  QString v = s.mid(at + marker.size() + skip);
  for (QChar c : cuts)
    if (const qsizetype p = v.indexOf(c); p >= 0) v.truncate(p);
  return v;
}
}  // namespace

void DecodeOnlineVideoStreamMap(const QByteArray& data, const QString& preferred, QString& url) {
  url.clear();
  QString fallback;
  QString s = QString::fromLatin1(data);
  if (const qsizetype eq = s.indexOf(u'='); eq >= 0) s = s.mid(eq + 1);
  if (const qsizetype amp = s.indexOf(u'&'); amp >= 0) s.truncate(amp);
  static const char* pairs[][2] = {{"%253A", ":"}, {"%252F", "/"}, {"%253F", "?"},
                                   {"%253D", "="}, {"%2526", "&"}, {"%2525", "%"}};
  for (const auto& p : pairs) s.replace(QLatin1String(p[0]), QLatin1String(p[1]), Qt::CaseInsensitive);

  static const QString qualities = QStringLiteral(" highres,hd1080,hd720,large,medium,small");
  qsizetype preferredPos = 0;
  const QString pref = preferred.toLower();
  if (pref.contains(QLatin1String("quality="))) {
    const QString value = afterCut(pref, QStringLiteral("quality="), 0, QStringLiteral("&"));
    preferredPos = value.isEmpty() ? 0 : std::max<qsizetype>(qualities.indexOf(value) + 1, 0);
  }

  const qsizetype sepEnd = s.indexOf(QLatin1String("%3D"));
  if (sepEnd < 0) return;
  const QString separator = s.left(sepEnd + 3);
  // Every occurrence after the first character starts a new entry.
  QStringList entries;
  qsizetype start = 0;
  for (qsizetype at = s.indexOf(separator, 1); at >= 0; at = s.indexOf(separator, at + separator.size())) {
    entries << s.mid(start, at - start);
    start = at;
  }
  entries << s.mid(start);

  for (const QString& entry : entries) {
    if (entry.isEmpty() || !entry.contains(QLatin1String("id="))) continue;
    QString u = entry;
    if (u.contains(QLatin1String("url%3Dhttp"))) u = u.mid(u.indexOf(QLatin1String("http")));
    if (const qsizetype cut = u.indexOf(QLatin1String("%26")); cut >= 0) u.truncate(cut);
    const QString sig = entry.contains(QLatin1String("sig")) ? afterCut(entry, QStringLiteral("sig"), 3, QStringLiteral("&%")) : QString();
    const QString quality = url.isEmpty() ? afterCut(entry, QStringLiteral("quality%3D"), 0, QStringLiteral("&%")).toLower() : QString();
    u += QStringLiteral("&signature=") + sig;
    u.replace(QLatin1String("%2C&"), QLatin1String("&"));
    const bool playable = entry.contains(QLatin1String("type%3Dvideo/mp4")) || entry.contains(QLatin1String("type%3Dvideo/x-flv"));
    if (playable && url.isEmpty() && !quality.isEmpty() && qualities.indexOf(quality) + 1 >= preferredPos) url = u;
    if (fallback.isEmpty()) fallback = u;
  }
  if (url.isEmpty()) url = fallback;
}

QString StripUrlUserInfo(const QString& source) {
  const int scheme = source.indexOf(QStringLiteral("://"));
  if (scheme <= 0) return source;
  const int hostStart = scheme + 3;
  int hostEnd = source.indexOf(u'/', hostStart);
  if (hostEnd < 0) hostEnd = source.size();
  const int at = source.lastIndexOf(u'@', hostEnd - 1);
  if (at < hostStart) return source;
  return source.left(hostStart) + source.mid(at + 1);
}
