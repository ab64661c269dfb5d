#pragma once
// A blocking HTTP client for the online services (the part of the Indy client they use): GET
// and a multipart form POST, with a user agent, connect and read time-outs and redirects
// followed. Secure only: an address that is not https is refused before anything is sent,
// certificates are verified (ZUV_CA_FILE adds trusted ones, a test hook) and a redirect must
// stay on the same origin. Answers above the size cap fail.
#include <QByteArray>
#include <QString>
#include <vector>

struct TFormPart {
  QByteArray name;
  QByteArray data;
  QByteArray fileName;     // set: a file field
  QByteArray contentType;  // "text/plain; charset=utf-8" for text, "application/octet-stream" for files
  QByteArray transferEncoding;  // "8bit" or empty
};

struct THttpAnswer {
  bool ok = false;  // a 2xx answer arrived whole
  long status = 0;
  QByteArray body;
  QString error;  // why it failed
};

class THttpClient {
 public:
  QByteArray UserAgent;
  int ConnectTimeoutMs = 5000, ReadTimeoutMs = 5000;
  qint64 MaxAnswerBytes = 64 << 20;
  THttpAnswer Get(const QString& url) const;
  THttpAnswer Post(const QString& url, const std::vector<TFormPart>& parts) const;
  // Writes the answer's body to a file as it arrives; false (the file may hold a part) on failure.
  THttpAnswer GetToFile(const QString& url, const QString& file) const;
};
