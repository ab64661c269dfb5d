/*
 * Splits a web address into the host, port and path to ask, then judges the first bytes of the
 * answer by their markers. The kind found gives the extension for a list, which is empty for Flash
 * and for unknown content. The functions share no state.
 */
#include "player/ui/playback/HttpPlaylistProbe.h"

#include "foundation/general/TextHelpers.h"

THttpProbeAddress ParseHttpProbeAddress(const QString& url) {
  THttpProbeAddress a;
  QString rest = UrlEncode(url.trimmed().toUtf8());
  if (const int scheme = rest.indexOf(QStringLiteral("://")); scheme >= 0) rest.remove(0, scheme + 3);
  const int slash = rest.indexOf(u'/');
  const int colon = rest.indexOf(u':');
  // A colon after the first slash belongs to the path. In "host:8080/a" the digits between colon
  // and slash give 8080, and cutting them out with the colon leaves "host/a".
  if (colon >= 0 && (slash < 0 || colon < slash)) {
    const int end = slash < 0 ? int(rest.size()) : slash;
    bool ok = false;
    const int port = rest.mid(colon + 1, end - colon - 1).toInt(&ok);
    a.Port = ok ? port : 80;
    rest.remove(colon, end - colon);
  }
  const int path = rest.indexOf(u'/');
  a.Host = path < 0 ? rest : rest.left(path);
  a.Path = path < 0 ? QStringLiteral("/") : rest.mid(path);
  return a;
}

THttpProbeKind ClassifyHttpProbe(const QByteArray& head) {
  // Read as text up to its first zero byte, as a terminated buffer is.
  const QByteArray text = head.left(int(qstrnlen(head.constData(), std::size_t(head.size()))));
  if (text.size() >= 3 && (text[0] == 'C' || text[0] == 'F') && text[1] == 'W' && text[2] == 'S') return THttpProbeKind::Flash;
  // The markers count anywhere in the text, so their order decides when a head holds several.
  if (text.contains("#EXT")) return THttpProbeKind::M3U;
  if (text.contains("[playlist]")) return THttpProbeKind::IniList;
  if (text.contains("PERFORMER")) return THttpProbeKind::Cue;
  return THttpProbeKind::None;
}

QString HttpProbeListExtension(THttpProbeKind kind) {
  switch (kind) {
    case THttpProbeKind::M3U: return QStringLiteral(".M3U");
    case THttpProbeKind::IniList: return QStringLiteral(".VUV");
    case THttpProbeKind::Cue: return QStringLiteral(".CUE");
    default: return QString();
  }
}
