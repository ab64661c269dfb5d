#pragma once
// The network addresses the URL reader takes: http, https, ftp and the private zuv2 scheme,
// taken apart without decoding anything.
#include <QString>

struct TUrlAddress {
  enum TKind { Ftp = 1, Http = 3, Zuv2 = 4 };
  QString protocol, user, password, host, path;
  int port = 0;
  int kind = Http;
  bool secure = false;  // https
};

// The zuv2 scheme's port when the address names none.
constexpr int Zuv2DefaultPort = 7878;

// False for a local path, a missing or unknown scheme (compared case-sensitively), and zuv2
// when it is not allowed.
bool ParseUrlAddress(const QString& url, TUrlAddress& out, bool zuv2Allowed = true);
// The ftp path with the escapes the servers' clients write decoded (%25 first, then %20 %2B %3C
// %3E %26 %3D); empty when it would hold a line break or a NUL, which could end the command.
QString UnescapeFtpPath(const QString& path);
