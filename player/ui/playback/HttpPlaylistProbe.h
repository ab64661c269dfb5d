#pragma once
// What the first bytes of an http resource that no engine played say it is: a Flash movie, or a
// playlist of one of three kinds; and the host, port and path the probe asks.
#include <QByteArray>
#include <QString>

inline constexpr int kHttpProbeHeadBytes = 254;
// A list is read whole up to this size, as the address probe reads its bodies.
inline constexpr int kHttpProbeMaxBody = 500000;

enum class THttpProbeKind { None, Flash, M3U, IniList, Cue };

struct THttpProbeAddress {
  QString Host;
  QString Path = QStringLiteral("/");
  int Port = 80;
};

// The trimmed address, UTF-8 percent-encoded, without its scheme; ":digits" before the first "/"
// is the port (80 when missing or not a number).
THttpProbeAddress ParseHttpProbeAddress(const QString& url);
// "FWS"/"CWS" first, then the markers "#EXT", "[playlist]" and "PERFORMER" in that order.
THttpProbeKind ClassifyHttpProbe(const QByteArray& head);
// ".M3U", ".VUV" or ".CUE" for a list; empty otherwise.
QString HttpProbeListExtension(THttpProbeKind kind);
